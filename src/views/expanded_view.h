// The Expanded View: a tenth of the WaveFile at a time, the indicated line and the marks.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

// The view's scroll bar.
struct ExpandedViewWindows {
    platform::Hwnd expandedScrollBar = 0;
};

ExpandedViewWindows& expandedViewWindows();

long WAVEDUALPROCAPP(platform::Hwnd window, const platform::Message& message);

// Takes back a begin mark that has no end mark yet.
void UndoBeginMark();

// Erases and repaints the view above its scroll bar, when the view exists.
void repaintExpandedWaveform();
// Paints at once what a hidden window uncovered, when the view exists.
void paintUncoveredExpandedView();
// The marks were reset: no line-only paint, mark columns and lines at 0, no band or
// indicated line.
void resetExpandedPaintState();

// The scroll range back to 0..0 and the view scrolled to its left end, with nothing drawn.
void resetExpandedScroll();
// A fresh geometry: the scroll range becomes the new file's and the view scrolls to its
// left end; with L = 0 the range stays.
void rangeExpandedScrollAfresh();

}  // namespace ardeko
