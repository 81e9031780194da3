// Private to the platform layer: the window table behind the handles and the Qt pieces
// that the window, canvas, control and menu modules share.
#pragma once

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/windows/canvas.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

// The state of one paint: the painter on the surface and the selected drawing objects.
// The surface is asked for at the first drawing, so that a paint that draws nothing
// makes none (a window never drawn on shows its background without one).
struct Canvas::Impl {
    Impl(std::function<QImage&()> surface, const QRegion& clip);

    QPainter& painter();

    QRect bounds;
    std::optional<QColor> pen = QColor(Qt::black);  // nullopt: the null pen
    int penWidth = 1;
    std::optional<QColor> brush = QColor(Qt::white);  // nullopt: the null brush
    QColor textColor = Qt::black;
    QColor textBackground = Qt::white;
    bool opaqueText = false;
    Font font = Font::System;
    QPoint current;

private:
    std::function<QImage&()> surface_;
    QRegion clip_;
    QPainter painter_;
};

namespace detail {

// Owns a Qt object and lets the event loop delete it: the object may be the very one whose
// event or signal is running when its window is destroyed. Timers stop at once.
template <class T>
class LaterDeleted {
public:
    LaterDeleted() = default;
    explicit LaterDeleted(T* object) : object_(object) {}
    ~LaterDeleted() { dispose(); }
    LaterDeleted(LaterDeleted&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    LaterDeleted& operator=(LaterDeleted&& other) noexcept
    {
        if (this != &other) {
            dispose();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    LaterDeleted(const LaterDeleted&) = delete;
    LaterDeleted& operator=(const LaterDeleted&) = delete;

    T* get() const { return object_.data(); }
    T* operator->() const { return object_.data(); }
    explicit operator bool() const { return !object_.isNull(); }

private:
    void dispose()
    {
        if (!object_) return;
        if constexpr (std::is_base_of_v<QTimer, T>) object_->stop();
        object_->deleteLater();
    }

    QPointer<T> object_;
};

// Minimised, maximised or normal, as the program sees the main window.
enum class Placement { Normal, Minimized, Maximized };

struct WindowRecord {
    Hwnd handle = 0;
    WindowClass windowClass;  // controls: only the name ("BUTTON", "SCROLLBAR", ...)
    WindowKind kind = WindowKind::Child;
    std::optional<ControlKind> control;
    Hwnd parent = 0;
    std::vector<Hwnd> children;  // creation order
    int id = 0;
    Rect frame;
    std::string text;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool captionFlashed = false;  // tool windows: the caption strip drawn inverted

    LaterDeleted<QWidget> widget;  // the whole window (main: the QMainWindow)
    QPointer<QWidget> clientHost;  // where the client area and the children live

    // Painted windows only: the client size (invalid for a control), and the retained
    // surface of that size, made when first shown, painted or drawn on (surfaceOf): most
    // tool windows stay hidden until they are used. Shared so that a paint survives the
    // window's destruction; held at the screen's device pixel ratio and addressed in
    // client coordinates.
    QSize clientSize;
    std::shared_ptr<QImage> surface;
    QRegion updateRegion;
    bool erasePending = false;
    bool painting = false;

    std::map<int, LaterDeleted<QTimer>> timers;

    // Main window only.
    Placement placement = Placement::Normal;
    bool restoreToMaximized = false;
    std::vector<MenuPopup> menu;
    std::map<int, QPointer<QAction>> menuActions;
};

// nullptr for 0 or a dead handle.
// A retained surface of the client size, filled, with one pixel of it per device pixel
// of the screen (two by two on a screen at twice the density).
std::shared_ptr<QImage> makeSurface(QSize clientSize, const QColor& fill);
bool isPainted(const WindowRecord& record);
// A painted window's client rectangle, whether its surface is made yet or not.
QRect clientArea(const WindowRecord& record);
// The painted window's surface, made filled with the class background on first use.
const std::shared_ptr<QImage>& surfaceOf(WindowRecord& record);

WindowRecord* findWindow(Hwnd window);
// Enters a new record in the table, linked to its parent; returns its handle.
Hwnd addWindow(std::unique_ptr<WindowRecord> record);
// The handle of the window a widget belongs to (the widget or its nearest ancestor).
Hwnd handleOfWidget(const QWidget* widget);
void tagWidget(QWidget& widget, Hwnd handle);

// Where the client area starts inside the window's widget: (1, 20) for tool windows.
QPoint clientOrigin(const WindowRecord& record);
// The geometry of a child or control, given in its parent's client coordinates.
QRect placeInParent(const WindowRecord& parent, const Rect& frame);

// The live main window's widget: owner of dialogs and message boxes.
QWidget* mainWindowWidget();

// Set up and taken down with the Application.
void startWindowSystem();
void destroyAllWindows();

// Posted messages not yet delivered: the idle paint waits for them.
int pendingPostedMessages();
// The idle paint is queued.
bool paintPending();

QCursor qtCursor(CursorId cursor);
// What the platform does as the mouse moves over a window: its class cursor becomes
// current (kNoCursor: the window sets its own).
void applyClassCursor(CursorId classCursor);

inline QColor toQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
inline Rgb toRgb(QRgb c) { return {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c))}; }
inline QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

QFont qtFont(Font font);
// A null image for a bitmap without pixels.
QImage toQImage(const Bitmap& bitmap);

// The real prompter's file dialog (file_dialog.cpp).
std::optional<FileDialogResult> runFileDialog(const FileDialogRequest& request);

// Set on a list box's widget whose entries are kept in order, ignoring case.
inline constexpr const char* kSortedListProperty = "ardekoSortedList";

// Controls keep their text in the Qt widget (the user edits it).
void setControlText(WindowRecord& record, const std::string& text);
std::string controlText(const WindowRecord& record);

}  // namespace detail
}  // namespace ardeko::platform
