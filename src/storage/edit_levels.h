// Edit Levels: up to three edits held in temporary files, undone one by one or saved.
#pragma once

#include <string>

#include "platform/windows/types.h"

namespace ardeko {

// The most edits held at once.
inline constexpr int kMaxEditLevels = 3;
// Level k's file is platform::tempFileName(kLevelFilePrefix, k).
inline constexpr const char* kLevelFilePrefix = "ARDEKO";

// Raises the Edit Level count and names the new level's file (the edit creates it by
// writing). A fourth level is refused with a box, and so is any level while the temporary
// directory cannot be used; returns false then.
bool openNextEditLevel();

enum class Reload {
    Loaded,    // the file at path is the current WaveFile now
    FellBack,  // path could not be used: the fallback file is current again
    Closed,    // neither could: no WaveFile is open and the Edit Levels are dropped
};

// Makes the WaveFile at path the current Wave Buffer and refreshes every view. A file that
// cannot be read (the reader has told the user) or that is under a tenth of a second
// (refused as Open refuses it) is not used: the file at fallback, the state shown before,
// is read back in its place, under the same path and name. When there is no fallback or it
// cannot be read either, the program is left as after Close Current WaveFile, but with
// the ClipFile list kept.
Reload ReloadWaveFileState(const std::string& path, const std::string& fallback = {});

// What a reload of a file does, for a Wave Buffer that already holds the bytes just
// written to it (an edit that changed the size in memory): the length derived again and
// every view refreshed, with nothing read.
void refreshWaveFileState();

// Marks the WaveFile altered or not, with Undo Last WaveFile Edit and Save New WaveFile
// offered exactly while it is altered, and notes the Edit Levels held for a crash.
void setWaveFileAltered(bool altered);

// Edit menu: drops the newest Edit Level and goes back to the state before it.
void undoLastWaveFileEditCommand();
// Edit menu: after a Yes, writes the Wave Buffer over the WaveFile and drops the levels.
void saveNewWaveFileCommand();

// Offers to save an altered WaveFile, then drops its Edit Levels. Returns false, keeping
// the levels, when the user chose to save and the save failed: the caller must then stop
// rather than discard the edits.
bool saveChangesPrompt();

}  // namespace ardeko
