/*
 * Turns the command table into menu changes, and enables, disables or shows groups of windows. The
 * menu functions walk the rows and pick by mode bit or own state; without a main window they do
 * nothing.
 */
#include "commands/window_modes.h"

#include "core/program_state.h"
#include "platform/windows/menu.h"

namespace ardeko {

namespace {

unsigned modeBit(MenuMode mode)
{
    switch (mode) {
    case MenuMode::Recording: return InRecording;
    case MenuMode::MidiPanel: return InMidiPanel;
    case MenuMode::Zoom: return InZoom;
    }
    return NoMode;
}

}  // namespace

void greyMenuFor(MenuMode mode)
{
    const Hwnd main = state().windows.main;
    if (!main) return;
    for (const CommandRule& rule : commandRules())
        if (rule.greyedIn & modeBit(mode)) platform::enableMenuItem(main, rule.id, false);
}

void giveMenuBackAfter(MenuMode mode)
{
    const Hwnd main = state().windows.main;
    if (!main) return;
    // No record is kept of what a mode greyed; the row and the present state decide. After Zoom,
    // UndoLastEdit comes back only with an edit count of at least 1, while HelpContents, which
    // follows no state, comes back regardless.
    for (const CommandRule& rule : commandRules())
        if ((rule.greyedIn & modeBit(mode)) && ownStateHolds(rule))
            platform::enableMenuItem(main, rule.id, true);
}

void greyItemsWithOwnState()
{
    const Hwnd main = state().windows.main;
    if (!main) return;
    for (const CommandRule& rule : commandRules())
        if (rule.ownState != OwnState::None) platform::enableMenuItem(main, rule.id, false);
}

void setPlayWindowsEnabled(bool enable, bool withCompressedView)
{
    const WindowHandles& w = state().windows;
    // manipControls is not in this list, so its enabled state stays as it was.
    for (Hwnd h : {w.main, w.expandedView, w.attributes, w.clipFileWindow})
        if (h) platform::enableWindow(h, enable);
    if (withCompressedView && w.compressedView) platform::enableWindow(w.compressedView, enable);
}

void showViewWindows(platform::Show how)
{
    const WindowHandles& w = state().windows;
    for (Hwnd h : {w.compressedView, w.expandedView, w.manipControls, w.attributes, w.clipFileWindow})
        if (h) platform::showWindow(h, how);
}

}  // namespace ardeko
