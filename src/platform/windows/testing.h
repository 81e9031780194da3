// Only tests and benchmarks include this header (and the window files that define what it
// declares): the user's input as the windows would get it, what windows, controls,
// menus and dialogs hold, and the prompter's seam. The program itself never calls these.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/windows/types.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

// --- Windows and the message loop -----------------------------------------------------------

CursorId currentCursor();
bool isClassRegistered(const std::string& name);
// Forgets every class (tests start afresh).
void unregisterAllClasses();
std::string windowClassName(Hwnd window);
// Position and size as created: screen coordinates for tool windows.
Rect windowFrame(Hwnd window);
Hwnd parentWindow(Hwnd window);
bool isTimerRunning(Hwnd window, int id);

// Queues work on the event loop, after what is queued already; it runs in whatever loop
// dispatches next, a modal dialog's included (tests use it to work a dialog).
void runWhenIdle(std::function<void()> work);
// Dispatch what is queued, or keep dispatching until done() or the timeout.
void processPendingMessages();
bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);

// The main window's title bar and window manager asking to close, minimise, maximise or
// restore it, as a user would; the procedure hears of it when the message loop next runs.
// A dialog's title-bar close is asked for the same way (its procedure hears of that at
// once).
void requestFromWindowManager(Hwnd mainWindow, SysCommand command);

// The user's mouse and keys as the windows get them from Qt. The point is in the window's
// client coordinates and may lie outside its client area; a key goes to the window with
// the keyboard focus.
enum class MouseAction { Press, Move, Release };
void mouseInput(Hwnd window, MouseAction action, Point point);
void keyInput(Key key);

// What the window's retained surface holds, in client coordinates, and the window as it
// would appear on screen (frame and caption included).
Rgb surfacePixel(Hwnd window, int x, int y);
// The surface as it is held: its size and pixels in device pixels, which on a screen at
// twice the density are two per client pixel each way.
Rect surfaceDeviceRect(Hwnd window);
Rgb surfaceDevicePixel(Hwnd window, int x, int y);
// What the window shows at a client point, its visible children drawn over it, as the
// toolkit draws it for the screen.
Rgb shownPixel(Hwnd window, int x, int y);
// Where the window's client area stands on the screen (a dialog's too).
Point clientScreenOrigin(Hwnd window);
// Copies the whole screen image of the main window into a PNG file.
bool saveScreenshot(Hwnd mainWindow, const std::string& pngPath);

// --- Controls, menus and dialogs ------------------------------------------------------------

// What a user's click or scroll does, delivered the way the user's would be.
void clickControl(Hwnd control);
void doubleClickListItem(Hwnd listBox, int index);
void chooseDropDownItem(Hwnd dropDownList, int index);
// ThumbTrack and ThumbPosition: the thumb dragged to thumbPosition and let go.
void scrollControl(Hwnd scrollBar, ScrollCode code, int thumbPosition = 0);

int scrollPos(Hwnd scrollBar);
void listSetCurSel(Hwnd listBox, int index);
void dropDownReset(Hwnd dropDownList);
void setEditLimit(Hwnd editField, int maxChars);

// The menu as built, and choosing an item as the user would.
std::vector<MenuPopup> menuOf(Hwnd mainWindow);
void chooseMenuItem(Hwnd mainWindow, int id);

// The innermost dialog running now, 0 when none is.
Hwnd activeDialog();

// Replaces the prompter installed at start (tests install one that records every request
// and answers from a script).
void setPrompter(std::unique_ptr<Prompter> prompter);

}  // namespace ardeko::platform
