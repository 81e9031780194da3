// Modal dialogs built from a template and the directory listing of a list box.
//
// A dialog is a fixed popup owned by the main window, with a handle like any window: the
// controls of controls.h work on its items, it has a retained surface that its procedure
// paints like a window's (the controls stand on it), and it gets InitDialog first, then
// Paint and Command messages. It cannot be moved, Escape only sends the Command of
// kEscapeCommand and its title-bar close only sends Close: neither does anything unless
// the procedure acts on it, and only endDialog ends it. A dialog procedure returns 0 for
// what it does not handle.
//
// Template places and sizes are dialog units of the dialog font (our stand-in for 8-point
// "Helv" is the program's proportional font): x units are a quarter of the font's average
// character width, y units an eighth of its height, so px = x * avgWidth / 4 and
// py = y * height / 8 (rounded down). The average width is that of "A".."Z" "a".."z",
// rounded to the nearest pixel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/controls.h"
#include "platform/windows/types.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

struct DialogItem {
    ControlKind kind = ControlKind::PushButton;
    std::string text;
    int id = 0;
    Rect place{};             // dialog units, in the dialog's client area
    bool isDefault = false;   // push button: pressed by Enter
    bool centred = false;     // static text: centred in its place
    bool sorted = false;      // list box: entries kept in order, ignoring case
    bool alwaysShowScrollBar = false;  // list box: the vertical scroll bar even when all fits
    // Edit fields always scroll sideways when the text is longer than the field.
};

struct DialogTemplate {
    std::string caption;
    Rect place{};  // dialog units, from the owner's client area's top-left corner
    std::vector<DialogItem> items;
};

using DialogProc = long (*)(Hwnd dialog, const Message& message);

// The Command id that Escape sends, the id a dialog's own Cancel button has by custom.
inline constexpr int kEscapeCommand = 2;

// Shows the dialog modally over the owner (0: the main window) and returns the result
// given to endDialog. InitDialog is sent once the items exist and before the dialog shows;
// when the procedure answers it with nonzero, the first item that takes the focus gets it.
// The procedure gets Destroy after the dialog has ended. -1 when there is no procedure.
int runDialog(const DialogTemplate& dialogTemplate, DialogProc procedure, Hwnd owner);
// Ends the dialog once the current message is handled; runDialog returns result.
void endDialog(Hwnd dialog, int result);
// The item of that id, 0 when there is none.
Hwnd dialogItem(Hwnd dialog, int id);

// Pixels of a place given in dialog units.
Rect dialogUnitsToPixels(const Rect& place);

// Lists the subdirectories of a directory (empty: the current one) in the list box, which
// it first empties, and makes that directory the current directory. Entries are "[name]"
// for each subdirectory not hidden (names beginning with '.'), "[..]" for the parent
// unless the directory is the root, and "[/]" for the root, which stands for the drives.
// False, with the list box and the current directory unchanged, when the directory cannot
// be entered or read.
bool listDirectory(Hwnd listBox, const std::string& directory);
// The current directory; when it has been removed, the nearest directory above where it
// was that still exists (at worst the root).
std::string existingCurrentDirectory();
// The directory that an entry of the list box's last listing names; nullopt for any text
// that the listing did not produce, so that no entry text reaches the file system.
std::optional<std::string> directoryFromListEntry(Hwnd listBox, const std::string& entry);

}  // namespace ardeko::platform
