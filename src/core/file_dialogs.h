// The eight file selection dialogs, each drawn from its own template. Each clears the
// caller's choice, asks the prompter for a file and returns true when the user confirmed
// one (the choice then holds the full path and the file name with extension), false when
// the dialog was cancelled. None of them requires the file to exist: the caller's reader
// reports a missing file.
//
// Guards: the Open/Delete WaveFile, Record WaveFile As, Delete MIDI File and Open/Delete
// ClipFile dialogs apply the modal guard and leave it to the caller to lift; Open Midi File
// disables the main window and the MIDI Control Panel instead; Mix WaveFile applies
// nothing (its command guards it).
#pragma once

#include <string>

namespace ardeko {

struct FileChoice {
    std::string path;   // full path
    std::string title;  // name and extension
};

bool OpenWaveFileDialog(FileChoice& choice);
bool RecordWaveFileAsDialog(FileChoice& choice);  // asks before replacing a file
bool OpenMidiFileDialog(FileChoice& choice);
bool DeleteWaveFileDialog(FileChoice& choice);
bool DeleteMidiFileDialog(FileChoice& choice);
bool MixWaveFileDialog(FileChoice& choice);
bool OpenClipFileDialog(FileChoice& choice);
bool DeleteClipFileDialog(FileChoice& choice);

}  // namespace ardeko
