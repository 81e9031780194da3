// The Compressed View: the whole WaveFile in one strip (ruler, Marked Area band,
// waveform), the position cursor at which Play starts and the progress bar.
//
// Other windows drive the partial paints: set state().view.cursorPaint or progressPaint,
// invalidate the cursor or progress rectangle, update the view, clear the flag.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

long WAVECOMPPROCAPP(platform::Hwnd window, const platform::Message& message);

// Redraws the position cursor over a fresh view, when a WaveFile is open and not playing.
void repaintPositionCursor();

// Erases and repaints the waveform area above the time scale, when the view exists.
void repaintCompressedWaveform();

}  // namespace ardeko
