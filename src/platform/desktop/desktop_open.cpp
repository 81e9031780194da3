#include "platform/desktop/desktop_open.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <filesystem>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/windows/qt_internal.h"
#include "platform/files/system.h"
#include "platform/desktop/testing.h"

namespace ardeko::platform {

namespace {

// What the receiver answers once it holds a whole path.
const QByteArray kTaken = QByteArrayLiteral("taken\n");
// A sender gets this long to finish, so a stuck one cannot hold a connection open.
constexpr int kConnectionMs = 5000;
constexpr int kSenderWaitMs = 5000;
// Senders served at once; as many more are accepted and wait their turn.
constexpr int kServedConnections = 8;
constexpr int kSocketWatchMs = 1000;

std::string socketPathOf(const std::string& name)
{
    return runtimeDirectory() + "/" + name + ".socket";
}

bool sameUser(const QLocalSocket& socket)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == geteuid();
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

}  // namespace

struct PathReceiver::Impl {
    QString path;
    QLocalServer server;
    PathHandler handler;
    int served = 0;
    ino_t socketInode = 0;
    QTimer watch;

    // The lock is ours, so whatever is at the path was left by a run that is gone.
    void listen()
    {
        server.close();
        QLocalServer::removeServer(path);
        struct stat info {};
        socketInode = server.listen(path) && lstat(path.toLocal8Bit().constData(), &info) == 0
                          ? info.st_ino
                          : 0;
    }

    // Qt closes the server for good when an accept fails, and the socket file may be
    // removed under it; either way later starts would find nobody.
    bool socketLost() const
    {
        struct stat info {};
        return !server.isListening() || lstat(path.toLocal8Bit().constData(), &info) != 0 ||
               !S_ISSOCK(info.st_mode) || info.st_ino != socketInode;
    }

    // Beyond kServedConnections, senders wait in the kernel's queue rather than each
    // holding a descriptor here.
    void takeWaitingConnections()
    {
        while (served < kServedConnections) {
            QLocalSocket* socket = server.nextPendingConnection();
            if (!socket) return;
            ++served;
            QObject::connect(socket, &QObject::destroyed, &server, [this] {
                --served;
                takeWaitingConnections();
            });
            serve(socket);
        }
    }

    void serve(QLocalSocket* socket)
    {
        const auto hangUp = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        if (!sameUser(*socket)) {
            hangUp();
            return;
        }
        auto received = std::make_shared<QByteArray>();
        QTimer::singleShot(kConnectionMs, socket, hangUp);
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, received, hangUp] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf('\0');
            if (end < 0) {
                if (received->size() > static_cast<qsizetype>(kMaxHandedPathBytes)) hangUp();
                return;
            }
            std::string path = received->left(end).toStdString();
            if (!acceptablePath(path)) {
                hangUp();
                return;
            }
            socket->write(kTaken);
            socket->flush();
            socket->disconnectFromServer();
            // The user just asked for the program from elsewhere: show where it is.
            if (QWidget* main = detail::mainWindowWidget()) {
                main->raise();
                main->activateWindow();
            }
            handLater(handler, std::move(path));
        });
    }
};

PathReceiver::PathReceiver(const std::string& name, PathHandler handler)
    : impl_(std::make_unique<Impl>())
{
    impl_->handler = std::move(handler);
    impl_->path = QString::fromStdString(socketPathOf(name));
    impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
    impl_->server.setMaxPendingConnections(kServedConnections);
    QObject::connect(&impl_->server, &QLocalServer::newConnection,
                     [impl = impl_.get()] { impl->takeWaitingConnections(); });
    impl_->listen();
    QObject::connect(&impl_->watch, &QTimer::timeout, [impl = impl_.get()] {
        if (impl->socketLost()) impl->listen();
    });
    impl_->watch.start(kSocketWatchMs);
}

PathReceiver::~PathReceiver() = default;

bool PathReceiver::listening() const { return !impl_->socketLost(); }

std::string PathReceiver::socketPath() const { return impl_->path.toStdString(); }

bool handPathToRunningInstance(const std::string& name, const std::string& path)
{
    if (!acceptablePath(path)) return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPathOf(name)));
    if (!socket.waitForConnected(kSenderWaitMs)) return false;
    QByteArray message = QByteArray::fromStdString(path);
    message.append('\0');
    socket.write(message);
    if (!socket.waitForBytesWritten(kSenderWaitMs)) return false;
    QByteArray answer;
    while (answer.size() < kTaken.size() && socket.waitForReadyRead(kSenderWaitMs))
        answer.append(socket.readAll());
    return answer.startsWith(kTaken);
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
