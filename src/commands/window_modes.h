// The window modes: a play holds the WaveFile windows still, and the Record WaveFile window,
// the MIDI panel and the zoom windows each take menu items away while they are up and give
// them back when they go. What each mode greys is each command's row in the command table.
#pragma once

#include "commands/command_table.h"
#include "platform/windows/window.h"

namespace ardeko {

// Greys the menu items the mode takes away.
void greyMenuFor(MenuMode mode);
// Gives them back, except the items that follow their own state and it does not hold:
// Zoom Marked Left and Right come back with a Marked Area, Undo and Save New only with an
// Edit Level.
void giveMenuBackAfter(MenuMode mode);
// Greys the items that follow their own state, as a new main window shows them.
void greyItemsWithOwnState();

// The windows a play holds still: the main window, the Expanded View, the Attributes
// window, the ClipFile Window and, unless left out, the Compressed View.
void setPlayWindowsEnabled(bool enable, bool withCompressedView = true);

// The five view windows that the Record window and the MIDI panel take the place of.
void showViewWindows(platform::Show how);

}  // namespace ardeko
