// The application object, sending and posting messages, the message loop and timers.
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include <optional>
#include <stdexcept>

#include "platform/windows/qt_internal.h"
#include "platform/files/system.h"
#include "platform/windows/window.h"
#include "platform/windows/testing.h"

namespace ardeko::platform {

namespace {

// QApplication keeps references to these for its whole life.
int appArgc = 1;
char appName[] = "ardeko";
char* appArgv[] = {appName, nullptr};

std::unique_ptr<QApplication>& application()
{
    static std::unique_ptr<QApplication> app;
    return app;
}

// Qt's file dialog keeps its own view state in the user's settings; the program keeps no
// settings between runs, so Qt's go to the run's own directory, which goes with the run.
// Without one they go nowhere: nothing can be made below /dev/null.
void keepToolkitSettingsForThisRun()
{
    const std::string run = tempDirectory();
    const QString path = run.empty() ? QStringLiteral("/dev/null/ardeko")
                                     : QString::fromStdString(run + "/toolkit");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, path);
}

int postedPending = 0;
std::optional<int> quitCode;  // posted and not yet taken
int loopDepth = 0;

}  // namespace

int detail::pendingPostedMessages() { return postedPending; }

namespace {
// The offscreen platform warns on every maximised window that it cannot pass size hints
// on; that says nothing about the program, so it is not repeated.
QtMessageHandler standardQtMessages = nullptr;

void filterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("does not support propagateSizeHints"))) return;
    if (standardQtMessages) standardQtMessages(type, context, text);
}
}  // namespace

Application::Application()
{
    if (QCoreApplication::instance()) throw std::logic_error("one Application per process");
    standardQtMessages = qInstallMessageHandler(filterQtMessages);
    // The platform plug-in comes from QT_QPA_PLATFORM when set (offscreen in tests).
    application() = std::make_unique<QApplication>(appArgc, appArgv);
    keepToolkitSettingsForThisRun();
    QApplication::setStyle("Fusion");
    QApplication::setFont(detail::qtFont(Font::VariablePitch));
    // The program ends when the main window's procedure posts the quit message, never
    // because a dialog closed while the main window was hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    detail::startWindowSystem();
}

Application::~Application()
{
    detail::destroyAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application().reset();
    endRun();
}

long sendMessage(Hwnd window, const Message& message)
{
    const detail::WindowRecord* record = detail::findWindow(window);
    if (!record || !record->windowClass.procedure) return 0;
    return record->windowClass.procedure(window, message);
}

void postMessage(Hwnd window, const Message& message)
{
    if (!detail::findWindow(window)) return;
    Message posted = message;
    posted.canvas = nullptr;
    ++postedPending;
    QMetaObject::invokeMethod(
        qApp,
        [window, posted] {
            --postedPending;
            sendMessage(window, posted);  // nothing happens if the window died meanwhile
        },
        Qt::QueuedConnection);
}

void runWhenIdle(std::function<void()> work)
{
    QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection);
}

// The quit message waits in the queue like any other: the message loop that reaches it
// ends with its code; one reached by processPendingMessages is spent there.
void postQuitMessage(int exitCode)
{
    quitCode = exitCode;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (!quitCode) return;
            if (loopDepth > 0)
                QCoreApplication::exit(*quitCode);
            else
                quitCode.reset();
        },
        Qt::QueuedConnection);
}

int runMessageLoop()
{
    if (!quitCode) {
        ++loopDepth;
        QApplication::exec();
        --loopDepth;
    }
    return std::exchange(quitCode, std::nullopt).value_or(0);
}

void processPendingMessages()
{
    // Each pass delivers what was queued before it; what those deliveries post (and the
    // idle paint) comes in the next. A message that keeps posting itself cannot hang us.
    constexpr int kMaxPasses = 1000;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool quitWaiting = quitCode && loopDepth == 0;
        if (postedPending == 0 && !detail::paintPending() && !quitWaiting) break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done()) QThread::msleep(1);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

bool setTimer(Hwnd window, int id, int intervalMs)
{
    detail::WindowRecord* record = detail::findWindow(window);
    if (!record) return false;
    auto& timer = record->timers[id];
    if (!timer) {
        timer = detail::LaterDeleted<QTimer>(new QTimer);
        timer->setTimerType(Qt::PreciseTimer);
        // A timer that falls behind fires once when the loop is free, never a backlog.
        QObject::connect(timer.get(), &QTimer::timeout, [window, id] {
            sendMessage(window, Message::of(MessageKind::Timer, id));
        });
    }
    timer->start(std::max(1, intervalMs));
    return true;
}

void killTimer(Hwnd window, int id)
{
    if (detail::WindowRecord* record = detail::findWindow(window)) record->timers.erase(id);
}

bool isTimerRunning(Hwnd window, int id)
{
    const detail::WindowRecord* record = detail::findWindow(window);
    if (!record) return false;
    const auto it = record->timers.find(id);
    return it != record->timers.end() && it->second->isActive();
}

}  // namespace ardeko::platform
