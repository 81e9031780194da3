// Edit Levels: up to three edits held in temporary files, undone one by one or saved.
#pragma once

#include "platform/types.h"

namespace ardeko {

// Offers to save an altered WaveFile, then drops its Edit Levels either way.
void SaveChangesPrompt(platform::Hwnd owner);

}  // namespace ardeko
