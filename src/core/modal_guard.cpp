/*
 * Disables and enables the main and view windows around message boxes, and keeps the busy cursor
 * depth and the running timer in the shared activity state.
 */
#include "core/modal_guard.h"

#include "core/program_state.h"
#include "platform/windows/window.h"

namespace ardeko {

namespace {
void enableSix(bool enable)
{
    const WindowHandles& w = state().windows;
    for (Hwnd h : {w.main, w.compressedView, w.expandedView, w.manipControls, w.attributes,
                   w.clipFileWindow}) {
        if (h) platform::enableWindow(h, enable);
    }
}
}  // namespace

void disableWindows() { enableSix(false); }
void enableWindows() { enableSix(true); }

void showBusyCursor()
{
    Activity& a = state().activity;
    // Only the outermost show saves the cursor; a nested one would save the hourglass itself. Two
    // shows take the depth to 2, and the second of two hides, reaching 0, restores the cursor.
    if (a.busyDepth == 0) {
        a.savedCursor = platform::setCursor(platform::kHourglassCursor);
        platform::showCursor(true);
    }
    ++a.busyDepth;
}

void hideBusyCursor()
{
    Activity& a = state().activity;
    // Each hide needs its own earlier show: below 0 the depth would no longer match the test for
    // the outermost show.
    --a.busyDepth;
    if (a.busyDepth == 0) {
        platform::showCursor(false);
        platform::setCursor(a.savedCursor);
    }
}

void stopTimer(platform::Hwnd window)
{
    Activity& a = state().activity;
    if (a.timerInUse != 0) {
        platform::killTimer(window, a.timerInUse);
        // Cleared so that a second call does not kill the same timer id again.
        a.timerInUse = 0;
    }
}

platform::Answer ReportMessage(const std::string& caption, const std::string& text,
                               platform::Icon icon, Beep beep, platform::Buttons buttons)
{
    disableWindows();
    const platform::Answer answer = reportMessageInsideGuard(caption, text, icon, beep, buttons);
    enableWindows();
    return answer;
}

platform::Answer reportMessageInsideGuard(const std::string& caption, const std::string& text,
                                          platform::Icon icon, Beep beep,
                                          platform::Buttons buttons, platform::Hwnd owner)
{
    if (beep == Beep::Yes) platform::messageBeep();
    return platform::messageBox(owner, caption, text, icon, buttons);
}

void reportMessageBeforeMainWindow(const std::string& caption, const std::string& text,
                                   platform::Icon icon)
{
    platform::messageBeep();
    // Goes straight to the prompter, since this box must be asked for without the main window as
    // its owner.
    platform::prompter().messageBox(
        {caption, text, icon, platform::Buttons::Ok, /*ownedByMainWindow=*/false});
}

}  // namespace ardeko
