// The three dialogs that name things of the ClipArea library: Name Marked Area, which
// saves the Marked Area as a ClipArea and lists it; Choose ClipArea Attributes, which
// chooses the ClipArea directory for the first ClipArea of a list; Save ClipFile As, which
// asks for the name of a new ClipFile. Names follow the rule of clips/clip_storage.h.
#pragma once

#include <string>

#include "platform/windows/window.h"

namespace ardeko {

// Runs with the modal guard applied (command 9010) and lifts it on every way out. On a
// name that is new in the list and as a file, writes the Marked Area's bytes as a ClipArea
// in the ClipArea directory (chosen first when the list is empty) and appends the name.
void NameMarkedArea();
// 1 when a directory was chosen (it is the ClipArea directory now), 0 when cancelled.
int ChooseClipAreaDirectory();
// The name (without extension) of a new ClipFile in the ClipArea directory. The dialog
// has no Cancel: it ends only with a name accepted.
std::string SaveClipFileAs();

long NAMECLIP_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message);
long NAMEDIR_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message);
long SAVECLIPFILE_OLDDLGPROC(platform::Hwnd dialog, const platform::Message& message);

}  // namespace ardeko
