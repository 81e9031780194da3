#include "platform/desktop/desktop_open.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/windows/qt_internal.h"
#include "platform/files/system.h"
#include "platform/desktop/testing.h"

namespace ardeko::platform {

namespace {

// What the receiver answers once it holds a whole path.
constexpr std::string_view kTaken = "taken\n";
// A sender gets this long to finish, so a stuck one cannot hold a connection open.
constexpr int kConnectionMs = 5000;
constexpr int kSenderWaitMs = 5000;
// Senders served at once; as many more wait their turn in the kernel's queue.
constexpr int kServedConnections = 8;
constexpr int kSocketWatchMs = 1000;

std::string socketPathOf(const std::string& name)
{
    return runtimeDirectory() + "/" + name + ".socket";
}

// False when the path does not fit in a socket address.
bool addressOf(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    return true;
}

bool sameUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// A path as it comes over the socket or from the command line: absolute, of a sane
// length, no NUL inside.
bool acceptablePath(const std::string& path)
{
    return !path.empty() && path.front() == '/' && path.size() <= kMaxHandedPathBytes &&
           path.find('\0') == std::string::npos;
}

void handLater(const PathHandler& handler, std::string path)
{
    // Opening a file may show boxes; the socket or the drag source must not wait for them.
    QMetaObject::invokeMethod(
        qApp, [handler, path = std::move(path)] { handler(path); }, Qt::QueuedConnection);
}

// One sender's connection: it reads a path ended by a NUL, answers once it has a sane
// one, and hangs up on anything else, on the sender's hang-up, or when the time is up.
class Connection final : public QObject {
public:
    Connection(QObject* parent, int fd, PathHandler handler)
        : QObject(parent), fd_(fd), handler_(std::move(handler)),
          readable_(fd, QSocketNotifier::Read, this)
    {
        if (!sameUser(fd_)) {
            hangUp();
            return;
        }
        QObject::connect(&readable_, &QSocketNotifier::activated, this, [this] { readSome(); });
        QTimer::singleShot(kConnectionMs, this, [this] { hangUp(); });
    }
    ~Connection() override { ::close(fd_); }

private:
    void hangUp()
    {
        readable_.setEnabled(false);
        deleteLater();
    }

    void readSome()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (got <= 0) {
                hangUp();  // the sender left, or the connection failed, before a whole path
                return;
            }
            received_.append(chunk, static_cast<std::size_t>(got));
            const std::size_t end = received_.find('\0');
            if (end != std::string::npos) {
                take(received_.substr(0, end));
                return;
            }
            if (received_.size() > kMaxHandedPathBytes) {
                hangUp();
                return;
            }
        }
    }

    void take(std::string path)
    {
        hangUp();
        if (!acceptablePath(path)) return;
        // An empty socket has room for the answer; a sender that has gone misses nothing.
        (void)::send(fd_, kTaken.data(), kTaken.size(), MSG_NOSIGNAL);
        // The user just asked for the program from elsewhere: show where it is.
        if (QWidget* main = detail::mainWindowWidget()) {
            main->raise();
            main->activateWindow();
        }
        handLater(handler_, std::move(path));
    }

    int fd_;
    PathHandler handler_;
    QSocketNotifier readable_;
    std::string received_;
};

}  // namespace

struct PathReceiver::Impl {
    std::string path;
    PathHandler handler;
    int listener = -1;
    ino_t socketInode = 0;
    int served = 0;
    QObject connections;  // the Connections being served
    QSocketNotifier incoming{QSocketNotifier::Read};
    QTimer watch;

    ~Impl()
    {
        if (listener >= 0 && !socketLost()) ::unlink(path.c_str());
        stopListening();
    }

    void stopListening()
    {
        incoming.setEnabled(false);
        if (listener >= 0) ::close(listener);
        listener = -1;
        socketInode = 0;
    }

    // The lock is ours, so whatever is at the path was left by a run that is gone. The
    // socket is not listened on before it is the user's alone.
    void listen()
    {
        stopListening();
        ::unlink(path.c_str());
        sockaddr_un address{};
        if (!addressOf(path, address)) return;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        struct stat info {};
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, kServedConnections) != 0 ||
            ::lstat(path.c_str(), &info) != 0) {
            ::close(fd);
            return;
        }
        listener = fd;
        socketInode = info.st_ino;
        incoming.setSocket(fd);
        takeWaitingConnections();
    }

    // A failed accept closes the listener, and the socket file may be removed under it;
    // either way later starts would find nobody.
    bool socketLost() const
    {
        struct stat info {};
        return listener < 0 || ::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
               info.st_ino != socketInode;
    }

    // Beyond kServedConnections, senders wait in the kernel's queue rather than each
    // holding a descriptor here.
    void takeWaitingConnections()
    {
        while (listener >= 0 && served < kServedConnections) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                // Out of descriptors or worse: the watch listens anew rather than spin here.
                if (errno != EAGAIN && errno != EWOULDBLOCK) stopListening();
                break;
            }
            ++served;
            auto* connection = new Connection(&connections, fd, handler);
            QObject::connect(connection, &QObject::destroyed, &connections, [this] {
                --served;
                takeWaitingConnections();
            });
        }
        incoming.setEnabled(listener >= 0 && served < kServedConnections);
    }
};

PathReceiver::PathReceiver(const std::string& name, PathHandler handler)
    : impl_(std::make_unique<Impl>())
{
    impl_->handler = std::move(handler);
    impl_->path = socketPathOf(name);
    QObject::connect(&impl_->incoming, &QSocketNotifier::activated,
                     [impl = impl_.get()] { impl->takeWaitingConnections(); });
    impl_->listen();
    QObject::connect(&impl_->watch, &QTimer::timeout, [impl = impl_.get()] {
        if (impl->socketLost()) impl->listen();
    });
    impl_->watch.start(kSocketWatchMs);
}

PathReceiver::~PathReceiver() = default;

bool PathReceiver::listening() const { return !impl_->socketLost(); }

std::string PathReceiver::socketPath() const { return impl_->path; }

bool handPathToRunningInstance(const std::string& name, const std::string& path)
{
    sockaddr_un address{};
    if (!acceptablePath(path) || !addressOf(socketPathOf(name), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Each step, the connect too while the receiver's queue is full, waits this long at most.
    const timeval wait{kSenderWaitMs / 1000, (kSenderWaitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const auto finish = [fd](bool taken) {
        ::close(fd);
        return taken;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return finish(false);
    const std::string message = path + '\0';
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return finish(false);
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char chunk[16];
    while (answer.size() < kTaken.size()) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    return finish(answer.starts_with(kTaken));
}

namespace {

std::optional<std::string> firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile().toStdString();
    return std::nullopt;
}

// The file a drop would open: its first local file, when that is one (a folder or a
// vanished file would only end in a box), and only when the source lets it be copied.
std::optional<std::string> fileToOpen(const QDropEvent& drop)
{
    if (!(drop.possibleActions() & Qt::CopyAction)) return std::nullopt;
    std::optional<std::string> path = firstLocalFile(drop.mimeData());
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) return std::nullopt;
    return path;
}

// The main window takes every drop: the tool windows and their controls accept none, so
// the window system hands a drop on any of them up to it. A drop is always taken as a
// copy: a source told "moved" deletes the user's file.
class DropTaker final : public QObject {
public:
    DropTaker(QObject* parent, PathHandler handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> path = fileToOpen(*drop);
            if (!path) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop) handLater(handler_, *path);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    PathHandler handler_;
};

}  // namespace

void acceptDroppedFiles(Hwnd mainWindow, PathHandler handler)
{
    detail::WindowRecord* record = detail::findWindow(mainWindow);
    if (!record || !record->widget) return;
    QWidget* widget = record->widget.get();
    widget->setAcceptDrops(true);
    widget->installEventFilter(new DropTaker(widget, std::move(handler)));
}

DropAction dropFiles(Hwnd window, Point point, const std::vector<std::string>& paths,
                     DropAction proposed)
{
    detail::WindowRecord* record = detail::findWindow(window);
    if (!record || !record->clientHost) return DropAction::Refused;
    QWidget* top = record->clientHost->window();
    QWindow* screenWindow = top ? top->windowHandle() : nullptr;
    if (!screenWindow) return DropAction::Refused;
    const QPointF at =
        record->clientHost->mapTo(top, detail::clientOrigin(*record) + QPoint(point.x, point.y));

    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    // Qt derives the proposal from the keys held, as for a drag between applications.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const Qt::KeyboardModifiers keys = proposed == DropAction::Move   ? Qt::ShiftModifier
                                       : proposed == DropAction::Link ? Qt::AltModifier
                                                                      : Qt::ControlModifier;
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(screenWindow, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(screenWindow, &leave);
        return DropAction::Refused;
    }
    QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(screenWindow, &drop);
    if (!drop.isAccepted()) return DropAction::Refused;
    switch (drop.dropAction()) {
    case Qt::CopyAction: return DropAction::Copy;
    case Qt::MoveAction: return DropAction::Move;
    case Qt::LinkAction: return DropAction::Link;
    default: return DropAction::Refused;
    }
}

}  // namespace ardeko::platform
