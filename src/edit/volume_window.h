// The Adjust Volume window and the four volume commands: the percentage chosen on its
// scroll bar raises or lowers the current WaveFile (a new Edit Level) or the selected
// ClipArea (for good, after a warning).
#pragma once

#include <cstdint>

#include "platform/windows/window.h"

namespace ardeko {

// The Adjust Volume window: what it shows and what its OK will do.
enum class VolumeMode { None, Increase, Decrease };
struct VolumeState {
    std::int16_t percentage = 0;  // 0..100, the scroll bar's position
    VolumeMode mode = VolumeMode::None;
    bool clipAreaTarget = false;  // else the current WaveFile
    // The next paint draws the label or the bitmap, and clears its flag.
    bool increaseLabel = false, decreaseLabel = false, bitmap = false;
};

// The window and its controls.
struct VolumeWindows {
    platform::Hwnd volumeSlider = 0;
    platform::Hwnd volumeScrollBar = 0, volumeOkButton = 0, volumeCancelButton = 0;
};

VolumeState& volumeState();
VolumeWindows& volumeWindows();

long VOLUMEPROCAPP(platform::Hwnd window, const platform::Message& message);

// Increase / Decrease WaveFile Volume and Increase / Decrease ClipArea Volume: the window
// shown at 0 % for that direction and target, with every other window held still until
// OK or Cancel. The command handler has checked the command's guards.
void showVolumeWindow(VolumeMode mode, bool clipAreaTarget);

// The percentage as a factor: 100 + p for an increase, 100 - p for a decrease.
int volumeFactor();

}  // namespace ardeko
