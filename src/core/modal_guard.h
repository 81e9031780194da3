// The small shared operations of every window: the modal guard around message boxes and
// dialogs, the nested busy cursor, the Record window's timer stop, and the one way a
// message box is shown.
#pragma once

#include <string>

#include "platform/windows/prompter.h"
#include "platform/windows/types.h"

namespace ardeko {

// Disables (enables) the main window and the five view windows. Does not nest: one
// enableWindows undoes any number of disableWindows.
void disableWindows();
void enableWindows();

// Nested hourglass: the first show saves the current cursor, the last hide restores it.
void showBusyCursor();
void hideBusyCursor();

// The hourglass for as long as the scope lasts, so no way out of it leaves the hourglass
// up; hide() takes it down sooner, where what follows must run with the old cursor.
class BusyCursorScope {
public:
    BusyCursorScope() { showBusyCursor(); }
    ~BusyCursorScope() { hide(); }
    BusyCursorScope(const BusyCursorScope&) = delete;
    BusyCursorScope& operator=(const BusyCursorScope&) = delete;

    void hide()
    {
        if (!shown_) return;
        shown_ = false;
        hideBusyCursor();
    }

private:
    bool shown_ = true;
};

// Stops the Record window's running timer, if any.
void stopTimer(platform::Hwnd window);

enum class Beep { No, Yes };

// The program's message box: the modal guard, an optional beep, the box owned by the
// main window, the guard lifted again. Returns the button chosen.
platform::Answer ReportMessage(const std::string& caption, const std::string& text,
                               platform::Icon icon, Beep beep,
                               platform::Buttons buttons = platform::Buttons::Ok);

// The same box shown while the windows are already held still: inside a file dialog's
// modal guard, or by a window that disables itself and the main window around its box.
// Only the beep and the box: lifting the guard here would enable windows the caller
// still holds. owner is the dialog or window the box is shown on; 0: the main window.
platform::Answer reportMessageInsideGuard(const std::string& caption, const std::string& text,
                                          platform::Icon icon, Beep beep,
                                          platform::Buttons buttons = platform::Buttons::Ok,
                                          platform::Hwnd owner = 0);

// A refusal at start, before the main window exists to own the box or be guarded.
void reportMessageBeforeMainWindow(const std::string& caption, const std::string& text,
                                   platform::Icon icon);

}  // namespace ardeko
