// The window table, window classes, the main window and the captioned tool windows,
// showing and hiding, and the retained surfaces with their update regions.
#include "platform/windows/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QMainWindow>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QSaveFile>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/windows/qt_internal.h"
#include "platform/windows/testing.h"

namespace ardeko::platform {

using detail::Placement;
using detail::WindowRecord;

namespace {

// The desktop area below the menu bar, and where screen row 0 lies above it.
constexpr int kDesktopWidth = 640;
// Together with kDesktopWidth this fixes the main window's client size: clientSizeOf returns 640
// by 441 for it whatever frame the program asks for, and WindowWidget fills whatever lies beyond.
constexpr int kDesktopHeight = 441;
constexpr int kDesktopTop = 39;
// The tool windows' caption strip: frame, 18 caption rows, the line under them.
constexpr int kCaptionRows = 18;
// Widget row 0 is the frame, rows 1 to 18 the caption and row 19 the line under it, so the client
// area starts at row 2 + 18 = 20, one column in from the left edge.
const QPoint kToolClientOrigin(1, 2 + kCaptionRows);
const QColor kCaptionColor(0, 0, 128);

std::map<std::string, WindowClass>& classes()
{
    static std::map<std::string, WindowClass> registered;
    return registered;
}

// The records sit behind unique_ptr, so a WindowRecord pointer stays valid while other windows
// come and go, until its own entry is erased. A window procedure can destroy its window, so look
// the record up again by handle after sendMessage.
std::map<Hwnd, std::unique_ptr<WindowRecord>>& table()
{
    static std::map<Hwnd, std::unique_ptr<WindowRecord>> windows;
    return windows;
}

Hwnd nextHandle = 1;  // never reused, so a stale handle can never reach a new window
// The last window known to have the keyboard focus. It keeps its value while the application
// itself has no focus widget, so read it through focusWindow, which also checks that the handle is
// alive.
Hwnd focused = 0;
// True from the moment schedulePaint queues the call until paintInvalidWindows starts to paint, so
// that many invalidations share one queued call.
bool paintQueued = false;

const char* const kHandleProperty = "ardekoHandle";

// The white fallback serves new surfaces and windows shown without one. The erase in updateWindow
// is stricter: it fills only when the class names a background.
QColor backgroundOf(const WindowRecord& record)
{
    return record.windowClass.background ? detail::toQColor(*record.windowClass.background)
                                         : QColor(Qt::white);
}

// ---- invalidation --------------------------------------------------------------------

void schedulePaint();

// Adds to the region that updateWindow later takes and paints. The area is in client coordinates
// and is clipped to the client area; controls and parts that fall wholly outside are dropped
// without queueing a paint.
void invalidate(WindowRecord& record, const QRect& area, bool erase)
{
    if (!detail::isPainted(record)) return;
    const QRect part = area & detail::clientArea(record);
    if (part.isEmpty()) return;
    record.updateRegion += part;
    // Set but not cleared here: a later call without erase must not cancel an erase asked for
    // earlier. The flag is kept per window, not per rectangle, until updateWindow takes it with
    // the region.
    if (erase) record.erasePending = true;
    schedulePaint();
}

// The window and its plain child windows, whole, as when they appear.
void invalidateShown(WindowRecord& record)
{
    if (detail::isPainted(record)) invalidate(record, detail::clientArea(record), true);
    for (Hwnd child : record.children) {
        WindowRecord* c = detail::findWindow(child);
        // A hidden child is left out with its whole subtree, as showWindow invalidates it when it
        // appears. Tool windows are left out because they show and hide on their own.
        if (c && c->kind == WindowKind::Child && c->visible) invalidateShown(*c);
    }
}

// What a window covered, once it goes: its parent's client area and the windows below it.
void exposeCovered(const WindowRecord& record)
{
    QWidget* widget = record.widget.get();
    // The geometry below is relative to this host widget, so a window without one, such as the
    // main window, has no covered siblings to work out here.
    QWidget* host = widget ? widget->parentWidget() : nullptr;
    if (!host) return;
    const QRect area = widget->geometry();
    if (WindowRecord* parent = detail::findWindow(detail::handleOfWidget(host)))
        invalidate(*parent, area.translated(-detail::clientOrigin(*parent)), true);
    const QObjectList& stack = host->children();  // bottom to top
    for (QObject* object : stack) {
        if (object == widget) break;
        auto* below = qobject_cast<QWidget*>(object);
        WindowRecord* other = below ? detail::findWindow(detail::handleOfWidget(below)) : nullptr;
        // handleOfWidget climbs to the nearest tagged ancestor, so an untagged helper widget would
        // be taken for the window around it. Comparing with the record's own widget lets through
        // just the widgets that are windows themselves.
        if (!other || other->widget.get() != below || !other->visible) continue;
        const QRect part = area & below->geometry();
        if (!part.isEmpty())
            invalidate(*other, part.translated(-below->pos() - detail::clientOrigin(*other)), true);
    }
}

void paintInvalidWindows();

// One queued call paints every invalid window, after the messages already posted.
void schedulePaint()
{
    // Without an application there is no event loop to queue on; the update region is kept all the
    // same.
    if (paintQueued || !qApp) return;
    paintQueued = true;
    QMetaObject::invokeMethod(qApp, &paintInvalidWindows, Qt::QueuedConnection);
}

void paintInvalidWindows()
{
    // Goes to the back of the queue again while posted messages wait. paintQueued stays true
    // meanwhile, so schedulePaint adds no second call.
    if (detail::pendingPostedMessages() > 0) {
        QMetaObject::invokeMethod(qApp, &paintInvalidWindows, Qt::QueuedConnection);
        return;
    }
    // Cleared before the painting starts, so that an invalidation made by a procedure while it
    // paints queues a new call instead of being lost.
    paintQueued = false;
    // The handles are collected first because painting sends messages, and a procedure may create
    // or destroy windows and so change the table under a running loop. updateWindow ignores a
    // handle that has died since.
    std::vector<Hwnd> invalid;
    for (const auto& [handle, record] : table())
        if (!record->updateRegion.isEmpty()) invalid.push_back(handle);
    for (Hwnd handle : invalid) updateWindow(handle);
}

// ---- widgets ---------------------------------------------------------------------------

void drawToolFrame(QPainter& painter, const QSize& size, const std::string& caption, bool flashed)
{
    const int w = size.width();
    const int h = size.height();
    // For a tool window of 100 by 60, rows 0 and 59 and columns 0 and 99 are black, the caption
    // fills rows 1 to 18 and row 19 is the dividing line. That leaves columns 1 to 98 and rows 20
    // to 58 for the client, the 98 by 39 that clientSizeOf computes.
    painter.fillRect(0, 0, w, 1, Qt::black);
    painter.fillRect(0, h - 1, w, 1, Qt::black);
    painter.fillRect(0, 0, 1, h, Qt::black);
    painter.fillRect(w - 1, 0, 1, h, Qt::black);
    painter.fillRect(1, 1, w - 2, kCaptionRows, flashed ? QColor(Qt::white) : kCaptionColor);
    painter.fillRect(1, 1 + kCaptionRows, w - 2, 1, Qt::black);
    painter.setPen(flashed ? kCaptionColor : QColor(Qt::white));
    painter.setFont(detail::qtFont(Font::System));
    painter.drawText(QRect(1, 1, w - 2, kCaptionRows), Qt::AlignCenter,
                     QString::fromStdString(caption));
}

// The main window's desktop area, a tool window or a child window: shows the surface and
// turns mouse input into messages.
class WindowWidget final : public QWidget {
public:
    WindowWidget(Hwnd handle, QWidget* parent) : QWidget(parent), handle_(handle)
    {
        // Without tracking Qt reports moves only while a button is down, and the class cursor and
        // MouseMove messages are needed without one too.
        setMouseTracking(true);
        // Tells Qt not to clear the widget before paintEvent, which covers the frame and the
        // client area itself; clearing first could flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        detail::tagWidget(*this, handle);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        WindowRecord* record = detail::findWindow(handle_);
        if (!record) return;
        if (record->kind == WindowKind::Tool) drawToolFrame(painter, size(), record->text, record->captionFlashed);
        // From here on the client rectangle is in widget coordinates: for a tool window it is
        // shifted by (1, 20), for the other kinds not at all.
        const QRect client = detail::clientArea(*record).translated(detail::clientOrigin(*record));
        // While painting is set, a canvas may hold an active painter on the surface and the
        // picture is half done, so the client area is left alone. updateWindow and drawInWindow
        // clear the flag and then repaint.
        if (!record->painting) {
            // A window that has not been drawn on has no surface; filling with the background
            // gives the same picture without allocating one.
            if (record->surface)
                showSurface(painter, *record->surface, client, event->region());
            else
                painter.fillRect(client, backgroundOf(*record));
        }
        if (record->kind == WindowKind::Main) {
            // Beyond the desktop area, on a screen larger than the layout's.
            for (const QRect& rest : QRegion(rect()) - client)
                painter.fillRect(rest, backgroundOf(*record));
        }
    }

    void mousePressEvent(QMouseEvent* event) override { press(*event, false); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { press(*event, true); }

    // The press captured the mouse: its release comes back here wherever the pointer is.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release without a press in the client area, such as one after a press on the caption,
        // is dropped. The button is tested first, so releasing another button does not end the
        // capture.
        if (event->button() != Qt::LeftButton || !std::exchange(pressed_, false)) return;
        deliver(MessageKind::LButtonUp, rawClientPoint(*event));
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const WindowRecord* record = detail::findWindow(handle_);
        if (!record || !record->enabled) return;
        // A release that a message box took meanwhile ends the capture too.
        if (!(event->buttons() & Qt::LeftButton)) pressed_ = false;
        // Empty when the pointer is outside the client area, for instance over a tool window's
        // caption.
        const auto point = clientPoint(*event);
        // As the platform does on every move: the class cursor, the arrow over the caption.
        if (!pressed_) detail::applyClassCursor(point ? record->windowClass.cursor : kArrowCursor);
        // During a capture moves are reported outside the client area too, with coordinates that
        // may be negative or past its size. Without a capture, moves over the caption stay silent.
        if (point || pressed_) deliver(MessageKind::MouseMove, rawClientPoint(*event));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        deliver(Message::of(MessageKind::KeyDown, static_cast<int>(keyOf(event->key()))));
    }

private:
    // Rectangle by rectangle: under a clip of one rectangle the toolkit copies the lines,
    // under the region a window's children leave it blends them on a pool of threads.
    static void showSurface(QPainter& painter, const QImage& surface, const QRect& client,
                            const QRegion& exposed)
    {
        // The source rectangle is in device pixels, the target in widget coordinates. With the
        // client at (1, 20) and a ratio of 2, the part at (10, 20) sized 30 by 40 is client point
        // (9, 0), so it is read from (18, 0) sized 60 by 80.
        const qreal ratio = surface.devicePixelRatio();
        for (const QRect& part : exposed & client) {
            painter.setClipRect(part);
            const QRectF source = QRectF(part.translated(-client.topLeft()));
            painter.drawImage(QRectF(part), surface,
                              QRectF(source.topLeft() * ratio, source.size() * ratio));
        }
    }

    // The point in client coordinates without a range check. In a tool window widget point (50, 5)
    // lies on the caption and becomes (49, -15).
    Point rawClientPoint(const QMouseEvent& event) const
    {
        const WindowRecord* record = detail::findWindow(handle_);
        const QPoint p = event.position().toPoint() - (record ? detail::clientOrigin(*record) : QPoint());
        return {p.x(), p.y()};
    }

    // The same point, but empty when it is outside the client area or the window is gone. Callers
    // use that to tell the client area from the caption.
    std::optional<Point> clientPoint(const QMouseEvent& event) const
    {
        const WindowRecord* record = detail::findWindow(handle_);
        const Point p = rawClientPoint(event);
        if (!record || !detail::clientArea(*record).contains(QPoint(p.x, p.y)))
            return std::nullopt;
        return p;
    }

    // Keys without a case of their own still reach the procedure, as Key::Other; the main Return
    // key and the keypad's Enter are one key to it.
    static Key keyOf(int qtKey)
    {
        switch (qtKey) {
        case Qt::Key_Left: return Key::Left;
        case Qt::Key_Right: return Key::Right;
        case Qt::Key_Home: return Key::Home;
        case Qt::Key_End: return Key::End;
        case Qt::Key_PageUp: return Key::PageUp;
        case Qt::Key_PageDown: return Key::PageDown;
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::Return;
        case Qt::Key_Escape: return Key::Escape;
        default: return Key::Other;
        }
    }

    void press(const QMouseEvent& event, bool doubleClick)
    {
        const WindowRecord* record = detail::findWindow(handle_);
        if (!record || !record->enabled || event.button() != Qt::LeftButton) return;
        if (auto point = clientPoint(event)) {
            // The classes take no double-clicks: a second press is a press.
            pressed_ = true;
            deliver(MessageKind::LButtonDown, *point);
        } else if (record->kind == WindowKind::Tool) {
            // Outside the client area only tool windows report a press, as their caption and frame
            // are drawn and handled here. pressed_ stays false, so no LButtonUp follows.
            sendMessage(handle_, Message::of(doubleClick ? MessageKind::NcLButtonDblClk
                                                         : MessageKind::NcLButtonDown));
        }
    }

    void deliver(MessageKind kind, Point point) { deliver(Message::mouse(kind, point)); }
    void deliver(const Message& message)
    {
        // Input to a disabled window stops here. For the main window this check does the work,
        // because enableWindow leaves its widget enabled and turns off just the menu bar.
        const WindowRecord* record = detail::findWindow(handle_);
        if (record && record->enabled) sendMessage(handle_, message);
    }

    Hwnd handle_;
    bool pressed_ = false;  // a left press in the client area awaits its release
};

// Minimised is tested first because Qt can report it together with maximised, which is how
// applyPlacement marks a window minimised from the maximised state.
Placement placementOf(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized) return Placement::Minimized;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) return Placement::Maximized;
    return Placement::Normal;
}

SysCommand requestFor(Placement placement)
{
    switch (placement) {
    case Placement::Minimized: return SysCommand::Minimize;
    case Placement::Maximized: return SysCommand::Maximize;
    case Placement::Normal: break;
    }
    return SysCommand::Restore;
}

// The window manager's close, minimise, maximise and restore become system commands for
// the procedure; a change the procedure does not pass on is taken back.
class MainWindow final : public QMainWindow {
public:
    explicit MainWindow(Hwnd handle) : handle_(handle) { detail::tagWidget(*this, handle); }

    void applyPlacement(const WindowRecord& record)
    {
        // Translates the recorded placement into Qt's state bits. Minimised from maximised gives
        // both bits; when the window manager clears the minimised one, placementOf reads Maximized
        // and requestFor turns that into SysCommand::Maximize.
        Qt::WindowStates states = Qt::WindowNoState;
        if (record.placement == Placement::Maximized) states = Qt::WindowMaximized;
        // Minimised from maximised: the window manager's un-minimise then asks to maximise.
        if (record.placement == Placement::Minimized)
            states = Qt::WindowMinimized | (record.restoreToMaximized ? Qt::WindowMaximized
                                                                      : Qt::WindowNoState);
        if (windowState() == states) return;
        // setWindowState leads to changeEvent during the call. The flag keeps the program's own
        // change from being taken for a request of the window manager.
        applying_ = true;
        setWindowState(states);
        applying_ = false;
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Qt must not close the widget on its own: the procedure decides. The Close command is
        // posted, and the window goes only if the procedure passes it on to defWindowProc.
        event->ignore();
        const WindowRecord* record = detail::findWindow(handle_);
        if (record && record->enabled)
            postMessage(handle_, Message::sysCommand(SysCommand::Close));
    }

    void changeEvent(QEvent* event) override
    {
        QMainWindow::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange || applying_) return;
        const Placement requested = placementOf(windowState());
        // The answer is queued so that Qt finishes its state change first. The lambda carries the
        // handle rather than the widget, and with this as its context the call is dropped if the
        // widget is deleted before it runs.
        const Hwnd handle = handle_;
        QMetaObject::invokeMethod(
            this, [handle, requested] { answerPlacementRequest(handle, requested); },
            Qt::QueuedConnection);
    }

private:
    static void answerPlacementRequest(Hwnd handle, Placement requested)
    {
        const WindowRecord* record = detail::findWindow(handle);
        if (!record) return;
        // When the placement already matches, the state change came from the program, or was
        // answered before, and the procedure need not hear of it.
        if (record->enabled && record->placement != requested)
            sendMessage(handle, Message::sysCommand(requestFor(requested)));
        // The procedure may have destroyed the window, so the record is fetched again. If it
        // accepted the command, placement has changed and applyPlacement finds nothing to do; if
        // it refused, applyPlacement puts the old state back.
        record = detail::findWindow(handle);
        if (record) static_cast<MainWindow*>(record->widget.get())->applyPlacement(*record);
    }

    Hwnd handle_;
    bool applying_ = false;
};

// The static_cast relies on buildWidgets, which gives a MainWindow to records of kind Main. Other
// kinds get nullptr.
MainWindow* mainWidgetOf(const WindowRecord& record)
{
    return record.kind == WindowKind::Main ? static_cast<MainWindow*>(record.widget.get())
                                           : nullptr;
}

// Records the new placement before applying it, because applyPlacement works from the record. The
// record must be a main window's, since the result of mainWidgetOf is used without a test.
void setPlacement(WindowRecord& record, Show how)
{
    const Placement before = record.placement;
    switch (how) {
    case Show::Minimize:
        // Minimising a window that is minimised already must keep what was remembered the first
        // time; otherwise a maximised window would forget that it was maximised.
        if (before != Placement::Minimized)
            record.restoreToMaximized = before == Placement::Maximized;
        record.placement = Placement::Minimized;
        break;
    case Show::Maximize: record.placement = Placement::Maximized; break;
    case Show::Restore: record.placement = Placement::Normal; break;
    // A plain show or hide changes visibility alone and leaves the placement as it was.
    case Show::Show:
    case Show::Hide: return;
    }
    mainWidgetOf(record)->applyPlacement(record);
}

QSize clientSizeOf(const WindowSpec& spec)
{
    const int w = spec.frame.width();
    const int h = spec.frame.height();
    switch (spec.kind) {
    case WindowKind::Main: return {kDesktopWidth, kDesktopHeight};
    // Two columns of frame, and 21 rows: the 20 above the client area and the bottom frame line.
    // The lower bound of 0 matters because a QSize with a negative side is invalid, and isPainted
    // would then take the window for a control.
    case WindowKind::Tool: return {std::max(0, w - 2), std::max(0, h - 21)};
    case WindowKind::Child:
    case WindowKind::Dialog: break;
    }
    return {std::max(0, w), std::max(0, h)};
}

// Makes the Qt widgets for a record that is already in the table, since the widgets find their
// record by its handle. The parent may be null for main and tool windows; a child window needs
// one.
void buildWidgets(WindowRecord& record, const WindowRecord* parent)
{
    const Hwnd handle = record.handle;
    const Rect& f = record.frame;
    QWidget* host = parent ? parent->clientHost.get() : nullptr;
    switch (record.kind) {
    case WindowKind::Main: {
        auto* main = new MainWindow(handle);
        main->setWindowTitle(QString::fromStdString(record.text));
        main->resize(f.width(), f.height());
        main->move(f.left, f.top);
        auto* desktop = new WindowWidget(handle, main);
        main->setCentralWidget(desktop);
        record.widget = detail::LaterDeleted<QWidget>(main);
        record.clientHost = desktop;
        break;
    }
    case WindowKind::Tool: {
        auto* tool = new WindowWidget(handle, host);
        // A tool window's frame is given in screen coordinates. Inside a host it becomes a child
        // widget of the desktop area, whose row 0 is screen row 39: a frame top of 139 lands on
        // row 100.
        const QPoint at = host ? QPoint(f.left, f.top - kDesktopTop) + detail::clientOrigin(*parent)
                               : QPoint(f.left, f.top);
        // Without a parent the tool window is a top-level window of its own. It is frameless
        // because drawToolFrame draws the caption and border.
        if (!host) tool->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        tool->setGeometry(QRect(at, QSize(f.width(), f.height())));
        record.widget = detail::LaterDeleted<QWidget>(tool);
        record.clientHost = tool;
        break;
    }
    case WindowKind::Child: {
        auto* child = new WindowWidget(handle, host);
        child->setGeometry(detail::placeInParent(*parent, f));
        record.widget = detail::LaterDeleted<QWidget>(child);
        record.clientHost = child;
        break;
    }
    case WindowKind::Dialog: break;  // runDialog builds its own
    }
    if (record.windowClass.cursor != kNoCursor)
        record.clientHost->setCursor(detail::qtCursor(record.windowClass.cursor));
    // Hidden explicitly: Qt shows child widgets along with their parent unless they were hidden by
    // a call. Visibility is thus left to showWindow, which also sends Show and invalidates.
    record.widget->setVisible(false);
}

// Children first, then the window itself; each gets Destroy while its parent still exists.
void destroyTree(Hwnd handle)
{
    WindowRecord* record = detail::findWindow(handle);
    if (!record) return;
    // Set before any message goes out, so that a destroyWindow call for this window from its own
    // Destroy handler returns at once.
    record->destroying = true;
    // Walks a copy, because each child's destruction erases its handle from this very list.
    for (Hwnd child : std::vector<Hwnd>(record->children)) destroyTree(child);
    sendMessage(handle, Message::of(MessageKind::Destroy));
    record = detail::findWindow(handle);
    if (WindowRecord* parent = detail::findWindow(record->parent))
        std::erase(parent->children, handle);
    // Cleared before the record goes, so that the focus does not stay on a dead handle.
    if (focused == handle) focused = 0;
    // Ends the record's life: its LaterDeleted members stop the timers and leave the widget to the
    // event loop, which matters when this runs inside one of that widget's events.
    table().erase(handle);
}

}  // namespace

// ---- shared with the other platform modules -------------------------------------------

namespace detail {

WindowRecord* findWindow(Hwnd window)
{
    auto it = table().find(window);
    return it == table().end() ? nullptr : it->second.get();
}

Hwnd addWindow(std::unique_ptr<WindowRecord> record)
{
    const Hwnd handle = nextHandle++;
    record->handle = handle;
    // Children are appended, which keeps the parent's list in creation order. A parent handle that
    // is 0 or dead simply leaves the window unlinked.
    if (WindowRecord* parent = findWindow(record->parent)) parent->children.push_back(handle);
    table()[handle] = std::move(record);
    return handle;
}

void tagWidget(QWidget& widget, Hwnd handle)
{
    widget.setProperty(kHandleProperty, QVariant::fromValue(handle));
}

Hwnd handleOfWidget(const QWidget* widget)
{
    // The inner widgets of a control carry no tag, so the search moves up until it meets one.
    // Null, or a chain without a tag, gives 0.
    for (; widget; widget = widget->parentWidget()) {
        const QVariant tag = widget->property(kHandleProperty);
        if (tag.isValid()) return tag.value<Hwnd>();
    }
    return 0;
}

QPoint clientOrigin(const WindowRecord& record)
{
    return record.kind == WindowKind::Tool ? kToolClientOrigin : QPoint(0, 0);
}

std::shared_ptr<QImage> makeSurface(QSize clientSize, const QColor& fill)
{
    // The image has clientSize times the ratio in pixels, for example 1280 by 882 for the 640 by
    // 441 desktop at 2. Setting the ratio on the image lets a painter go on using client
    // coordinates.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    auto surface = std::make_shared<QImage>(clientSize * ratio, QImage::Format_RGB32);
    surface->setDevicePixelRatio(ratio);
    surface->fill(fill);
    return surface;
}

// A default QSize is invalid, which is how a record that is given no client size counts as a
// control. A size of 0 by 0 is valid, so a window with an empty client area still counts as
// painted.
bool isPainted(const WindowRecord& record) { return record.clientSize.isValid(); }

QRect clientArea(const WindowRecord& record) { return QRect(QPoint(0, 0), record.clientSize); }

const std::shared_ptr<QImage>& surfaceOf(WindowRecord& record)
{
    // The fill with the class background is why updateWindow may skip the erase for a window that
    // had no surface.
    if (!record.surface) record.surface = makeSurface(record.clientSize, backgroundOf(record));
    return record.surface;
}

QRect placeInParent(const WindowRecord& parent, const Rect& frame)
{
    return toQRect(frame).translated(clientOrigin(parent));
}

QWidget* mainWindowWidget()
{
    for (const auto& [handle, record] : table())
        if (record->kind == WindowKind::Main && !record->destroying) return record->widget.get();
    return nullptr;
}

void startWindowSystem()
{
    QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
        // A change to no widget, as when the application loses the focus, yields handle 0 and
        // leaves the remembered window in place.
        if (const Hwnd handle = handleOfWidget(now)) focused = handle;
    });
}

bool paintPending() { return paintQueued; }

void destroyAllWindows()
{
    // Drops the records directly: unlike destroyWindow, this sends no Destroy messages to the
    // procedures.
    table().clear();
    focused = 0;
}

}  // namespace detail

// ---- classes ---------------------------------------------------------------------------

bool registerClass(const WindowClass& windowClass)
{
    if (windowClass.name.empty() || !windowClass.procedure) return false;
    // emplace does not overwrite, so registering a name a second time returns false and the first
    // class stays.
    return classes().emplace(windowClass.name, windowClass).second;
}

bool isClassRegistered(const std::string& name) { return classes().contains(name); }

void unregisterAllClasses() { classes().clear(); }

// ---- creation and destruction ----------------------------------------------------------

Hwnd createWindow(const WindowSpec& spec)
{
    const auto cls = classes().find(spec.className);
    if (cls == classes().end() || spec.kind == WindowKind::Dialog) return 0;
    // This pointer is still good after addWindow below, because inserting into the table does not
    // move existing records.
    const WindowRecord* parent = detail::findWindow(spec.parent);
    if (spec.kind == WindowKind::Child && !parent) return 0;

    auto record = std::make_unique<WindowRecord>();
    // The record keeps its own copy of the class, so unregisterAllClasses does not affect windows
    // that exist already.
    record->windowClass = cls->second;
    record->kind = spec.kind;
    // A tool or main window whose parent handle is dead is created without an owner, whereas a
    // child window was refused above.
    record->parent = parent ? spec.parent : 0;
    record->id = spec.id;
    record->frame = spec.frame;
    record->text = spec.caption;
    record->clientSize = clientSizeOf(spec);
    const Hwnd handle = detail::addWindow(std::move(record));
    // The widgets must exist before Create is sent, because the procedure may create children
    // there, and these are placed in this window's clientHost.
    buildWidgets(*detail::findWindow(handle), parent);

    // The procedure refuses the window by returning -1. It has been entered in the table by then,
    // so it is taken down the normal way and its procedure receives Destroy as well.
    if (sendMessage(handle, Message::of(MessageKind::Create)) == -1) {
        destroyWindow(handle);
        return 0;
    }
    // The procedure may also have destroyed the window during Create without returning -1.
    if (!isWindow(handle)) return 0;
    if (spec.visible) showWindow(handle, Show::Show);
    return handle;
}

void destroyWindow(Hwnd window)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record || record->destroying) return;
    // Done while the widget still has its geometry and its place in the stack, from which the
    // uncovered parts are worked out.
    if (record->visible) exposeCovered(*record);
    if (record->widget) record->widget->hide();
    destroyTree(window);
}

bool isWindow(Hwnd window) { return detail::findWindow(window) != nullptr; }

// ---- showing and state -----------------------------------------------------------------

void showWindow(Hwnd window, Show how)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record) return;
    const bool show = how != Show::Hide;
    if (show != record->visible) {
        // The procedure hears of the change before it happens, with 1 for showing and 0 for
        // hiding. Showing a window that is visible already sends nothing but still applies a new
        // placement below.
        sendMessage(window, Message::of(MessageKind::Show, 0, show ? 1 : 0));
        record = detail::findWindow(window);
        // The procedure may have destroyed the window or shown or hidden it itself through a
        // nested call; in both cases nothing is left to do here.
        if (!record || show == record->visible) return;
    }
    if (!show) {
        exposeCovered(*record);
        record->visible = false;
        record->widget->hide();
        return;
    }
    // Noted before the flag changes: a window that was visible already, for instance when it is
    // just maximised, is not invalidated as a whole.
    const bool appearing = !record->visible;
    record->visible = true;
    if (record->kind == WindowKind::Main) setPlacement(*record, how);
    record->widget->show();
    // Showing a tool window brings it above its siblings, even when it was visible before.
    if (record->kind == WindowKind::Tool) record->widget->raise();
    if (appearing) invalidateShown(*record);
}

bool isWindowVisible(Hwnd window)
{
    // A tool window is an owned popup: its visibility does not depend on the main window's.
    for (const WindowRecord* r = detail::findWindow(window); r; r = detail::findWindow(r->parent)) {
        // A child is visible only if it and each window above it, up to the first that is not a
        // child, are marked visible. A child whose chain ends without such a window counts as
        // hidden.
        if (!r->visible) return false;
        if (r->kind != WindowKind::Child) return true;
    }
    return false;
}

bool isMinimized(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record && record->placement == Placement::Minimized;
}

bool isMaximized(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record && record->placement == Placement::Maximized;
}

bool enableWindow(Hwnd window, bool enable)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record) return false;
    // The result is the state before the call, true if the window was disabled, so that a caller
    // can put it back later. An unknown handle gives false.
    const bool wasDisabled = !record->enabled;
    record->enabled = enable;
    if (MainWindow* main = mainWidgetOf(*record)) {
        // Only the main window's own input: its tool windows are owned, not contained.
        main->menuBar()->setEnabled(enable);
    } else {
        record->widget->setEnabled(enable);
    }
    return wasDisabled;
}

bool isWindowEnabled(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record && record->enabled;
}

void setWindowText(Hwnd window, const std::string& text)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record) return;
    record->text = text;
    if (record->control) {
        detail::setControlText(*record, text);
    } else if (record->kind == WindowKind::Main) {
        record->widget->setWindowTitle(QString::fromStdString(text));
    } else if (record->kind == WindowKind::Tool) {
        // Only the caption strip changes, so the client area is not redrawn. This is a queued
        // update, and paintEvent reads the new text from the record.
        record->widget->update(QRect(1, 1, record->widget->width() - 2, kCaptionRows));
    }
}

std::string windowText(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    if (!record) return {};
    // What the user typed lives in the Qt widget, so for a control record->text may be out of
    // date.
    return record->control ? detail::controlText(*record) : record->text;
}

std::string windowClassName(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record ? record->windowClass.name : std::string();
}

Rect windowFrame(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record ? record->frame : Rect{};
}

Rect clientRect(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    if (!record) return {};
    // A control has no client size of its own and reports its whole frame, moved to start at (0,
    // 0).
    if (!detail::isPainted(*record)) return {0, 0, record->frame.width(), record->frame.height()};
    const QRect client = detail::clientArea(*record);
    return {0, 0, client.width(), client.height()};
}

Hwnd parentWindow(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record ? record->parent : 0;
}

std::vector<Hwnd> childWindows(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    // Returns a copy, so a caller may destroy the children while going through it.
    return record ? record->children : std::vector<Hwnd>{};
}

int controlId(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    return record ? record->id : 0;
}

void requestFromWindowManager(Hwnd mainWindow, SysCommand command)
{
    const WindowRecord* record = detail::findWindow(mainWindow);
    if (record && record->kind == WindowKind::Dialog && command == SysCommand::Close) {
        record->widget->close();  // a dialog's title-bar close
        return;
    }
    MainWindow* main = record ? mainWidgetOf(*record) : nullptr;
    if (!main) return;
    switch (command) {
    case SysCommand::Close: main->close(); break;
    // Keeps a maximised bit that is already set, so the window can come back maximised. The change
    // then reaches the procedure through changeEvent, like one made by the user.
    case SysCommand::Minimize: main->setWindowState(main->windowState() | Qt::WindowMinimized); break;
    case SysCommand::Maximize: main->setWindowState(Qt::WindowMaximized); break;
    case SysCommand::Restore: main->setWindowState(Qt::WindowNoState); break;
    default: break;
    }
}

// Where a procedure sends what it does not handle. Close destroys the window, and the system
// commands change the main window's placement; a procedure that keeps these messages to itself
// thereby refuses them. The result is 0 in each case.
long defWindowProc(Hwnd window, const Message& message)
{
    if (message.kind == MessageKind::Close) {
        destroyWindow(window);
    } else if (message.kind == MessageKind::SysCommand) {
        const WindowRecord* record = detail::findWindow(window);
        const bool main = record && record->kind == WindowKind::Main;
        switch (static_cast<SysCommand>(message.id)) {
        case SysCommand::Minimize: if (main) showWindow(window, Show::Minimize); break;
        case SysCommand::Maximize: if (main) showWindow(window, Show::Maximize); break;
        case SysCommand::Restore: if (main) showWindow(window, Show::Restore); break;
        // Turned into a Close message rather than destroying at once, which gives the procedure a
        // second place to ask or refuse.
        case SysCommand::Close: sendMessage(window, Message::of(MessageKind::Close)); break;
        default: break;
        }
    }
    return 0;
}

// ---- focus -----------------------------------------------------------------------------

void setFocus(Hwnd window)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record) return;
    // Recorded directly, as Qt may report no focus change, for example while the window is not
    // active.
    focused = window;
    record->clientHost->setFocus(Qt::OtherFocusReason);
}

Hwnd focusWindow() { return isWindow(focused) ? focused : 0; }

// ---- painting --------------------------------------------------------------------------

void invalidateRect(Hwnd window, std::optional<Rect> rect, bool erase)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record || !detail::isPainted(*record)) return;
    invalidate(*record, rect ? detail::toQRect(*rect) : detail::clientArea(*record), erase);
}

namespace {

// The window's surface for a canvas, made at its first drawing and held in `held` for the
// rest of the paint, which may outlast the window.
std::function<QImage&()> surfaceFor(Hwnd window, std::shared_ptr<QImage>& held)
{
    // held is captured by reference, so the caller's pointer must outlive the returned function.
    // Both callers declare it before the block that contains the Canvas::Impl.
    return [window, &held]() -> QImage& {
        if (!held) {
            WindowRecord* record = detail::findWindow(window);
            // If the window is gone before its first drawing, the canvas gets a throwaway image of
            // one pixel, so that the rest of the paint still has something to draw on.
            held = record ? detail::surfaceOf(*record) : std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
        }
        return *held;
    };
}

}  // namespace

void updateWindow(Hwnd window)
{
    WindowRecord* record = detail::findWindow(window);
    // A hidden window keeps its update region for later. The painting test stops a procedure that
    // calls updateWindow while handling Paint from starting a second painter on the same surface.
    if (!record || record->painting || record->updateRegion.isEmpty() || !isWindowVisible(window))
        return;
    // Taken now, as painting begins: what the procedure invalidates meanwhile waits its turn.
    const QRegion region = std::exchange(record->updateRegion, QRegion());
    // A window without a surface yet is all background: there is nothing to erase.
    const bool erase = std::exchange(record->erasePending, false) && record->surface;
    // Outside the block, so that the image outlives the painter in impl even if the procedure
    // destroys the window while painting.
    std::shared_ptr<QImage> surface;
    record->painting = true;
    {
        Canvas::Impl impl(surfaceFor(window, surface), region);
        // The painter is asked for only when there is something to erase, since the first request
        // creates the surface.
        if (erase && record->windowClass.background)
            impl.painter().fillRect(impl.bounds, backgroundOf(*record));
        Canvas canvas(impl);
        Message paint = Message::of(MessageKind::Paint);
        paint.canvas = &canvas;
        sendMessage(window, paint);
    }
    record = detail::findWindow(window);
    if (!record) return;
    // The block above has ended the painter by now. The flag must be cleared before the repaint,
    // or paintEvent would skip the client area.
    record->painting = false;
    // At once, not when the loop next runs: long operations paint and then block.
    record->clientHost->repaint(region.translated(detail::clientOrigin(*record)));
}

void drawInWindow(Hwnd window, const std::function<void(Canvas&)>& draw)
{
    WindowRecord* record = detail::findWindow(window);
    // A surface takes one painter at a time; a paint under way has the window's canvas.
    if (!record || !detail::isPainted(*record) || record->painting) return;
    std::shared_ptr<QImage> surface;
    const QRect whole = detail::clientArea(*record);
    record->painting = true;
    {
        Canvas::Impl impl(surfaceFor(window, surface), QRegion(whole));
        Canvas canvas(impl);
        draw(canvas);
    }
    record = detail::findWindow(window);
    if (!record) return;
    record->painting = false;
    // Drawing on a hidden window is kept in its surface and appears when the window is shown. The
    // update region is untouched, so a pending paint still follows.
    if (isWindowVisible(window))
        record->clientHost->repaint(whole.translated(detail::clientOrigin(*record)));
}

namespace {

// Draws each size at its first use; a size between two is the next larger one scaled down.
class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(std::vector<int> sizes, std::function<Bitmap(int)> draw)
        : sizes_(std::move(sizes)), draw_(std::move(draw))
    {
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int wanted = std::max(size.width(), size.height());
        // The sizes must be in ascending order for this search, and there must be at least one.
        // With 16, 32 and 48, a request for 24 draws 32 and scales it down, while one for 64 finds
        // none large enough and scales 48 up.
        const auto fit = std::lower_bound(sizes_.begin(), sizes_.end(), wanted);
        const int drawn = fit == sizes_.end() ? sizes_.back() : *fit;
        // try_emplace tells whether the size is new, so the draw function runs once per drawn size
        // in this engine and later requests reuse the pixmap.
        auto [at, added] = drawn_.try_emplace(drawn);
        if (added) at->second = QPixmap::fromImage(detail::toQImage(draw_(drawn)));
        if (drawn == wanted) return at->second;
        return at->second.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> list;
        for (int size : sizes_) list.append(QSize(size, size));
        return list;
    }
    // The copy takes over the pixmaps drawn so far; the caller owns it, as Qt expects of clone.
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
    std::vector<int> sizes_;
    std::function<Bitmap(int)> draw_;
    std::map<int, QPixmap> drawn_;
};

}  // namespace

void setProgramIcon(const std::vector<int>& sizes, std::function<Bitmap(int size)> draw)
{
    // DrawnIconEngine takes the last size when none is large enough, so an empty list must not
    // reach it.
    if (sizes.empty()) return;
    QApplication::setWindowIcon(QIcon(new DrawnIconEngine(sizes, std::move(draw))));
}

void flashWindow(Hwnd window)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record || !record->widget) return;
    if (record->kind != WindowKind::Tool) {
        // The window manager draws that caption: ask it for the attention hint instead.
        QApplication::alert(record->widget->window(), 250);
        return;
    }
    constexpr int kFlashMs = 250;
    QWidget* widget = record->widget.get();
    const QRect caption(1, 1, widget->width() - 2, kCaptionRows);
    record->captionFlashed = true;
    // Repaints at once, so the inverted caption shows even if the caller goes on working without
    // returning to the event loop.
    widget->repaint(caption);
    // Tied to the widget: a window destroyed meanwhile is simply not drawn again.
    QTimer::singleShot(kFlashMs, widget, [window, caption] {
        WindowRecord* flashed = detail::findWindow(window);
        if (!flashed || !flashed->widget) return;
        flashed->captionFlashed = false;
        flashed->widget->repaint(caption);
    });
}

// ---- test support ----------------------------------------------------------------------

void mouseInput(Hwnd window, MouseAction action, Point point)
{
    const WindowRecord* record = detail::findWindow(window);
    if (!record || !record->clientHost) return;
    QWidget* widget = record->clientHost.get();
    // Converts the client point to widget coordinates, the reverse of rawClientPoint: (10, 10) in
    // a tool window becomes (11, 30).
    const QPointF local = QPointF(point.x, point.y) + detail::clientOrigin(*record);
    const QPointF global = widget->mapToGlobal(local);
    const QEvent::Type type = action == MouseAction::Press     ? QEvent::MouseButtonPress
                              : action == MouseAction::Release ? QEvent::MouseButtonRelease
                                                               : QEvent::MouseMove;
    const Qt::MouseButton button = action == MouseAction::Move ? Qt::NoButton : Qt::LeftButton;
    // Moves are sent with the left button held, so they act as drags and do not end a capture
    // begun by an earlier press.
    const Qt::MouseButtons held = action == MouseAction::Release ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void keyInput(Key key)
{
    // Indexed by the value of Key, so the entries must follow the order of its enumerators. Key_A
    // stands for Key::Other, because keyOf has no case for it.
    static constexpr int kQtKeys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Home,
                                      Qt::Key_End,    Qt::Key_PageUp,   Qt::Key_PageDown,
                                      Qt::Key_Return, Qt::Key_Escape,   Qt::Key_A};
    const WindowRecord* record = detail::findWindow(focusWindow());
    if (!record || !record->clientHost) return;
    QKeyEvent press(QEvent::KeyPress, kQtKeys[static_cast<int>(key)], Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, kQtKeys[static_cast<int>(key)], Qt::NoModifier);
    QApplication::sendEvent(record->clientHost.get(), &press);
    QApplication::sendEvent(record->clientHost.get(), &release);
}

Rgb surfacePixel(Hwnd window, int x, int y)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record || !detail::isPainted(*record) || !detail::clientArea(*record).contains(x, y)) return {};
    // Asking for a pixel makes the surface if the window has none yet, so an undrawn window
    // answers with its background.
    const QImage& surface = *detail::surfaceOf(*record);
    // The first device pixel of the client pixel.
    const qreal ratio = surface.devicePixelRatio();
    return detail::toRgb(surface.pixel(int(x * ratio), int(y * ratio)));
}

Rect surfaceDeviceRect(Hwnd window)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record || !detail::isPainted(*record)) return {};
    const QImage& surface = *detail::surfaceOf(*record);
    return {0, 0, surface.width(), surface.height()};
}

Rgb surfaceDevicePixel(Hwnd window, int x, int y)
{
    WindowRecord* record = detail::findWindow(window);
    if (!record || !detail::isPainted(*record)) return {};
    const QImage& surface = *detail::surfaceOf(*record);
    if (!surface.valid(x, y)) return {};
    return detail::toRgb(surface.pixel(x, y));
}

Rgb shownPixel(Hwnd window, int x, int y)
{
    const WindowRecord* record = detail::findWindow(window);
    if (!record || !record->widget) return {};
    const QImage shown = record->widget->grab().toImage();
    const QPoint at = QPoint(x, y) + detail::clientOrigin(*record);
    if (!shown.valid(at)) return {};
    return detail::toRgb(shown.pixel(at));
}

Point clientScreenOrigin(Hwnd window)
{
    const WindowRecord* record = detail::findWindow(window);
    if (!record || !record->clientHost) return {};
    const QPoint origin = record->clientHost->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y()};
}

bool saveScreenshot(Hwnd mainWindow, const std::string& pngPath)
{
    const WindowRecord* record = detail::findWindow(mainWindow);
    if (!record) return false;
    const QImage image = record->widget->grab().toImage();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an earlier screenshot at that path as it was.
    QSaveFile file(QString::fromStdString(pngPath));
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace ardeko::platform
