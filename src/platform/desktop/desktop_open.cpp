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

#include <sys/socket.h>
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
    QLocalServer server;
    PathHandler handler;
    bool listening = false;

    void serve(QLocalSocket* socket)
    {
        if (!sameUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        auto received = std::make_shared<QByteArray>();
        QTimer::singleShot(kConnectionMs, socket, [socket] { socket->abort(); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype end = received->indexOf('\0');
            if (end < 0) {
                if (received->size() > static_cast<qsizetype>(kMaxHandedPathBytes)) socket->abort();
                return;
            }
            std::string path = received->left(end).toStdString();
            if (!acceptablePath(path)) {
                socket->abort();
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
    const QString path = QString::fromStdString(socketPathOf(name));
    impl_->server.setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so whatever is at the path was left by a run that is gone.
    QLocalServer::removeServer(path);
    impl_->listening = impl_->server.listen(path);
    QObject::connect(&impl_->server, &QLocalServer::newConnection, [impl = impl_.get()] {
        while (QLocalSocket* socket = impl->server.nextPendingConnection()) impl->serve(socket);
    });
}

PathReceiver::~PathReceiver() = default;

bool PathReceiver::listening() const { return impl_->listening; }

std::string PathReceiver::socketPath() const { return impl_->server.fullServerName().toStdString(); }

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

// The main window takes every drop: the tool windows and their controls accept none, so
// the window system hands a drop on any of them up to it.
class DropTaker final : public QObject {
public:
    DropTaker(QObject* parent, PathHandler handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (firstLocalFile(drag->mimeData())) drag->acceptProposedAction();
            else drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<std::string> path = firstLocalFile(drop->mimeData());
            if (!path) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            handLater(handler_, *path);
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

bool dropFiles(Hwnd window, Point point, const std::vector<std::string>& paths)
{
    detail::WindowRecord* record = detail::findWindow(window);
    if (!record || !record->clientHost) return false;
    QWidget* top = record->clientHost->window();
    QWindow* screenWindow = top ? top->windowHandle() : nullptr;
    if (!screenWindow) return false;
    const QPointF at =
        record->clientHost->mapTo(top, detail::clientOrigin(*record) + QPoint(point.x, point.y));

    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screenWindow, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(screenWindow, &leave);
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(screenWindow, &drop);
    return drop.isAccepted();
}

}  // namespace ardeko::platform
