// Edit Levels: up to three edits held in temporary files, undone one by one or saved.
#pragma once

#include <string>

#include "platform/types.h"

namespace ardeko {

// The most edits held at once.
inline constexpr int kMaxEditLevels = 3;

// Raises the Edit Level count and names the new level's file (the edit creates it by
// writing). A fourth level is refused with a box; returns false then.
bool OpenNextEditLevel();

// Makes the WaveFile at path the current Wave Buffer and refreshes every view. A read that
// fails has told the user; the views are refreshed all the same.
void ReloadWaveFileState(const std::string& path);

// Edit menu: drops the newest Edit Level and goes back to the state before it.
void UndoLastWaveFileEditCommand();
// Edit menu: after a Yes, writes the Wave Buffer over the WaveFile and drops the levels.
void SaveNewWaveFileCommand();

// Offers to save an altered WaveFile, then drops its Edit Levels. Returns false, keeping
// the levels, when the user chose to save and the save failed: the caller must then stop
// rather than discard the edits.
bool SaveChangesPrompt(platform::Hwnd owner);

}  // namespace ardeko
