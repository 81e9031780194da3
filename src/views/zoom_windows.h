// The zoom windows: the neighbourhood of each mark one position per column, with the mark
// line to drag, and their controls (Play Marked, Stop, OK, Cancel).
//
// Column i of the left window shows position begin - 157 + i, so the begin line starts at
// column 157 over the begin mark; column i of the right window shows end - 157 + i, so the
// end line at column 156 stands over the last position of the Marked Area. Dragging a line
// n columns moves its zoomed mark n positions; the waveform stays where it is until OK.
// While the zoom windows are open the main window and the view windows are disabled.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

long ZOOMMARKEDLEFTPROCAPP(platform::Hwnd window, const platform::Message& message);
long ZOOMMARKEDRIGHTPROCAPP(platform::Hwnd window, const platform::Message& message);
long ZOOMCONTROLSPROCAPP(platform::Hwnd window, const platform::Message& message);

// The menu commands Zoom Marked Left and Zoom Marked Right: with a complete Marked Area
// and nothing playing, open that side's zoom window and the controls, provided the mark's
// neighbourhood is on screen in the Expanded View.
void zoomMarkedLeftCommand();
void zoomMarkedRightCommand();

// The visibility test of the requested side: 1 when the mark and 158 positions to either
// side of it are on screen in the Expanded View, 0 after telling the user.
int ZoomMarkVisible();
void GrayMenuForZoom();
void RestoreMenuAfterZoom();

// Zoom Marked Left and Right are enabled exactly while a complete Marked Area exists.
void updateZoomMenuItems();

}  // namespace ardeko
