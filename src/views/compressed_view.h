// The Compressed View: the whole WaveFile in one strip (ruler, Marked Area band,
// waveform), the position cursor at which Play starts and the progress bar.
//
// It paints itself on the change notice. A partial paint sets viewState().cursorPaint or
// progressPaint, invalidates the cursor or progress rectangle, updates the view and
// clears the flag.
#pragma once

#include "core/change_notice.h"
#include "platform/windows/window.h"

namespace ardeko {

long WAVECOMPPROCAPP(platform::Hwnd window, const platform::Message& message);

// The marks were reset: no paint mode, no band or cursor, the progress bar from the start.
void resetCompressedPaintState();

// The current Wave Buffer's waveform from a fresh geometry, with the position cursor back
// at its start.
void showNewWaveform();

// Redraws the position cursor over a fresh view, when a WaveFile is open and not playing.
void repaintPositionCursor();

// Erases and repaints the waveform area above the time scale, when the view exists.
void repaintCompressedWaveform();

// After the Marked Area was cleared: repaints over the progress strip what `then` says.
void repaintAfterMarksCleared(AfterClear then);

// A play stopped: no partial paint mode is left set, and the next bar starts afresh.
void stopProgressPaint();
// Erases the progress bar, or its last two columns (notice.barEndOnly).
void eraseProgressBar(const ChangeNotice& notice);
// Erases the position cursor and draws it where the play start sample now is (or left of
// the Marked Area's band); the next progress bar grows from right of it.
void movePositionCursor(const ChangeNotice& notice);

}  // namespace ardeko
