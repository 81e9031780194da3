// Windows, window classes, messages and the message loop.
//
// The program is written as window procedures that receive messages. A window has a
// handle, a class (name, procedure, background, cursor), a caption, a place, visibility
// and an enabled state. The main window holds a menu bar and, right below it, a fixed
// 640 x 441 desktop area; every tool window is a frameless child of that area drawn with a
// one-pixel frame and an 18-pixel caption strip, so its client area starts at (1, 20)
// inside the window and measures (width - 2) x (height - 21). Tool windows are placed in
// screen coordinates of a 640 x 480 screen: screen (x, y) is desktop (x, y - 39).
//
// Every painted window owns a retained surface of its client size. Invalidating adds to
// its update region; updating sends the procedure a Paint message at once, with a canvas
// clipped to the region and already erased with the class background where erase was
// asked, and then shows the surface on screen immediately. Pixels outside the region keep
// what they had. Windows left invalid are painted when the message loop is next idle.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/types.h"

namespace ardeko::platform {

class Canvas;
struct Bitmap;

enum class MessageKind {
    Create,         // sent by createWindow before it returns
    Destroy,        // sent by destroyWindow, children first
    Close,          // the user or the program asks the window to close
    Paint,          // canvas is set; paint the update region
    Show,           // code: 1 being shown, 0 being hidden
    Command,        // id: menu or control id; code: control notification; source: the control
    SysCommand,     // id: a SysCommand value
    HScroll,        // id: a ScrollCode value; code: thumb position; source: the scroll bar
    LButtonDown,    // point: client coordinates
    LButtonUp,      // point: client coordinates, outside the client area after a press there
    MouseMove,      // point: client coordinates, outside the client area while pressed
    KeyDown,        // id: a Key value; to the window with the keyboard focus
    NcLButtonDown,  // a press on the caption strip or frame
    NcLButtonDblClk,
    Timer,          // id: the timer id
    MciNotify,      // id: the device id; code: an MciNotifyCode value
    WaveOutDone,    // id: the waveform-output handle
    InitDialog,     // sent to a dialog procedure before the dialog shows
};

enum class SysCommand { Minimize, Maximize, Restore, Close, TaskList, ScreenSave, Other };

enum class ScrollCode {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    ThumbPosition,  // the thumb was released at code
    ThumbTrack,     // the thumb is being dragged, at code
    Top,
    Bottom,
    EndScroll,
};

// The keys a window procedure tells apart; Other stands for every other key.
enum class Key { Left, Right, Home, End, PageUp, PageDown, Return, Escape, Other };

// Notification codes of the controls, carried in Message::code with a Command message.
enum class ControlNotify { Clicked = 0, SelChange = 1, DblClk = 2, EditChange = 3 };

struct Message {
    MessageKind kind = MessageKind::Command;
    int id = 0;
    int code = 0;
    Hwnd source = 0;
    Point point{};
    Canvas* canvas = nullptr;  // Paint only

    static Message command(int id, int code = 0, Hwnd source = 0)
    {
        return {MessageKind::Command, id, code, source, {}, nullptr};
    }
    static Message sysCommand(SysCommand c) { return {MessageKind::SysCommand, static_cast<int>(c)}; }
    static Message scroll(ScrollCode c, Hwnd scrollBar, int position = 0)
    {
        return {MessageKind::HScroll, static_cast<int>(c), position, scrollBar, {}, nullptr};
    }
    static Message mouse(MessageKind kind, Point p) { return {kind, 0, 0, 0, p, nullptr}; }
    static Message of(MessageKind kind, int id = 0, int code = 0) { return {kind, id, code}; }
};

using WndProc = long (*)(Hwnd, const Message&);

// The platform's own handling: Close destroys the window; SysCommand minimises,
// maximises, restores or closes the main window; everything else does nothing.
long defWindowProc(Hwnd window, const Message& message);

// Cursors: the stock arrow and hourglass, and cursors made from a resource picture.
using CursorId = int;
inline constexpr CursorId kNoCursor = 0;
inline constexpr CursorId kArrowCursor = 1;
inline constexpr CursorId kHourglassCursor = 2;

struct CursorImage {
    // Rows of '.', 'X' (black), 'o' (white); any other character is transparent.
    std::vector<std::string> rows;
    Point hotspot{};
};
CursorId createCursor(const CursorImage& image);
// Makes the cursor current for the whole program; returns the one it replaces.
CursorId setCursor(CursorId cursor);
// The cursor's show count, as the program raises and lowers it; returns the new count.
int showCursor(bool show);

struct WindowClass {
    std::string name;
    WndProc procedure = nullptr;
    std::optional<Rgb> background;  // none: the surface is never erased
    CursorId cursor = kArrowCursor; // kNoCursor: the window sets its own
};
// False when a class of that name is already registered or the class is incomplete.
bool registerClass(const WindowClass& windowClass);

enum class WindowKind {
    Main,   // the top-level main window; x, y, width, height are its normal size
    Tool,   // a captioned tool window in the desktop area, at screen coordinates
    Child,  // a plain child window at the parent's client coordinates, no caption
    Dialog, // a modal dialog; made only by runDialog (dialog.h)
};

struct WindowSpec {
    std::string className;
    std::string caption;
    WindowKind kind = WindowKind::Tool;
    Rect frame{};       // left, top at the position; width and height from right, bottom
    Hwnd parent = 0;    // Tool: the main window; Child: the parent
    bool visible = false;
    int id = 0;
};
// Creates the window and sends it Create; returns 0 if the class is unknown or the
// procedure answered Create with -1.
Hwnd createWindow(const WindowSpec& spec);
void destroyWindow(Hwnd window);
bool isWindow(Hwnd window);

enum class Show { Hide, Show, Maximize, Minimize, Restore };
void showWindow(Hwnd window, Show how);
bool isWindowVisible(Hwnd window);
bool isMinimized(Hwnd window);
bool isMaximized(Hwnd window);
// Returns whether the window was disabled before.
bool enableWindow(Hwnd window, bool enable);
bool isWindowEnabled(Hwnd window);
void setWindowText(Hwnd window, const std::string& text);
std::string windowText(Hwnd window);
Rect clientRect(Hwnd window);
// Child windows and controls in creation order.
std::vector<Hwnd> childWindows(Hwnd window);
int controlId(Hwnd window);

void setFocus(Hwnd window);
Hwnd focusWindow();

// nullopt: the whole client area.
void invalidateRect(Hwnd window, std::optional<Rect> rect, bool erase);
// Paints the update region now, if it is not empty.
void updateWindow(Hwnd window);
// Draws on the window's surface outside a paint message, clipped to the client area, and
// shows the result at once. Does nothing while the window is being painted.
void drawInWindow(Hwnd window, const std::function<void(Canvas&)>& draw);
// The icon of every window of the program, as the desktop shows it in its task bar: the
// same icon at each of the sizes (pixels, ascending), drawn by draw when the desktop
// first asks for that size, not before.
void setProgramIcon(const std::vector<int>& sizes, std::function<Bitmap(int size)> draw);
// Flashes the window's caption once to draw the user's attention.
void flashWindow(Hwnd window);

// Runs the procedure now and returns its result.
long sendMessage(Hwnd window, const Message& message);
// Queues the message on the event loop; it is dropped if the window is gone by then.
void postMessage(Hwnd window, const Message& message);

// Timers post a Timer message to their window every interval; one id per window.
bool setTimer(Hwnd window, int id, int intervalMs);
void killTimer(Hwnd window, int id);

// The application object: Qt, the Fusion style and the offscreen platform when no
// display is set in tests. One per process, created before any window. It begins this
// run's temporary directory and ends the run (system.h) when it goes.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
};

void postQuitMessage(int exitCode);
// Dispatches messages until postQuitMessage; returns its exit code.
int runMessageLoop();

}  // namespace ardeko::platform
