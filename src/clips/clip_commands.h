// The Clips menu's commands that manage the ClipFile list: Name Marked Area (9010),
// Delete ClipArea (9050), Close ClipFile (9070), Open ClipFile (9000), Save ClipFile
// (9020) and Delete ClipFile (9060). The command handler checks each one's guards.
//
// The list box of the ClipFile Window is the list; state().clipFile holds the ClipArea
// directory its ClipAreas lie in, the open ClipFile (none while the caption is "ClipFile
// Window") and whether the list is saved in it. A name reaches the file system only when
// it passes the name rule, so nothing outside the ClipArea directory is touched.
#pragma once

#include "core/change_notice.h"

namespace ardeko {

inline constexpr const char* kClipFileWindowCaption = "ClipFile Window";

// A ClipFile is open: the ClipFile Window's caption is not "ClipFile Window".
bool clipFileOpen();

void nameMarkedAreaCommand();
void deleteClipAreaCommand();
// Empties the list and forgets the ClipArea directory. The ClipArea files of the open
// ClipFile stay; every other listed ClipArea is deleted.
void closeClipFileCommand();
// The response to a closed WaveFile: a list that goes with it and lists anything is
// closed as Close ClipFile would close it, under that command's preconditions.
void closeListWithWaveFile(const ChangeNotice& notice);
void openClipFileCommand();
void saveClipFileCommand();
void deleteClipFileCommand();

}  // namespace ardeko
