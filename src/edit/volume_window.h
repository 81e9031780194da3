// The Adjust Volume window and the four volume commands: the percentage chosen on its
// scroll bar raises or lowers the current WaveFile (a new Edit Level) or the selected
// ClipArea (for good, after a warning).
#pragma once

#include "core/program_state.h"
#include "platform/windows/window.h"

namespace ardeko {

long VOLUMEPROCAPP(platform::Hwnd window, const platform::Message& message);

// Increase / Decrease WaveFile Volume and Increase / Decrease ClipArea Volume: the window
// shown at 0 % for that direction and target, with every other window held still until
// OK or Cancel. The command handler has checked the command's guards.
void showVolumeWindow(VolumeMode mode, bool clipAreaTarget);

// The percentage as a factor: 100 + p for an increase, 100 - p for a decrease.
int volumeFactor();

}  // namespace ardeko
