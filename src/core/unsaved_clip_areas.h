// The "ClipFile Not Saved" question, asked once by every command that would delete the
// ClipAreas of an unsaved ClipFile list (open, close or delete a WaveFile, Exit, Record,
// the MIDI panel, Open ClipFile) before it changes anything. It needs only the list box
// and the Program State, so storage and the shell ask it without the ClipArea library.
#pragma once

namespace ardeko {

// True when nothing unsaved is listed or the user answered Yes to "ClipFile Not Saved".
bool unsavedClipAreasMayGo();

}  // namespace ardeko
