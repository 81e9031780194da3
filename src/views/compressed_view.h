// The Compressed View: the whole WaveFile in one strip, the position cursor and the
// progress bar.
#pragma once

#include "platform/window.h"

namespace ardeko {

long WAVECOMPPROCAPP(platform::Hwnd window, const platform::Message& message);

// Redraws the position cursor over a fresh view, when a WaveFile is open and not playing.
void RepaintPositionCursor();

}  // namespace ardeko
