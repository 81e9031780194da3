// The eight file selection dialogs, each drawn from its own template. Each clears the
// caller's choice, asks the prompter for a file and returns true when the user confirmed
// one (the choice then holds the full path and the file name with extension), false when
// the dialog was cancelled. None of them requires the file to exist: the caller's reader
// reports a missing file.
//
// Guards: the Open/Delete WaveFile, Record WaveFile As, Delete MIDI File and Open/Delete
// ClipFile dialogs apply the modal guard and leave it to the caller to lift; Open Midi File
// disables the main window and the MIDI Control Panel that asks instead; Mix WaveFile applies
// nothing (its command guards it).
#pragma once

#include <string>

#include "platform/windows/types.h"

namespace ardeko {

struct FileChoice {
    std::string path;   // full path
    std::string title;  // name and extension
};

bool openWaveFileDialog(FileChoice& choice);
bool recordWaveFileAsDialog(FileChoice& choice);  // asks before replacing a file
bool openMidiFileDialog(platform::Hwnd midiPanel, FileChoice& choice);
bool deleteWaveFileDialog(FileChoice& choice);
bool deleteMidiFileDialog(FileChoice& choice);
bool mixWaveFileDialog(FileChoice& choice);
bool openClipFileDialog(FileChoice& choice);
bool deleteClipFileDialog(FileChoice& choice);

// After Delete WaveFile or Delete MIDI File chose a file, still inside the dialog's guard:
// the "Delete <path>" box warns that all of the file's data (`dataKind`: "WaveFile", "MIDI
// File") will be lost, and the guard is lifted. True when the user answered Yes.
bool deletionConfirmed(const std::string& path, const std::string& dataKind);

}  // namespace ardeko
