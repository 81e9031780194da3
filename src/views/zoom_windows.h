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

// The zoom windows' mark lines. A band is the part of the Marked Area that falls in the
// window: from the begin line to the right edge on the left, from the left edge to just
// past the end line on the right. The zoomed marks themselves are in Marks.
struct ZoomState {
    platform::Rect leftBand{157, 0, 316, 331};
    platform::Rect rightBand{0, 0, 157, 331};
    bool leftDragging = false, rightDragging = false;
    bool beginMoved = false, endMoved = false;
    bool leftRequest = false, rightRequest = false;  // which mark the visibility test tests
};

// The two zoom windows and the controls with their buttons.
struct ZoomWindows {
    platform::Hwnd zoomLeft = 0;
    platform::Hwnd zoomRight = 0;
    platform::Hwnd zoomControls = 0;
    platform::Hwnd zoomPlayMarkedButton = 0, zoomStopButton = 0, zoomOkButton = 0,
                   zoomCancelButton = 0;
};

ZoomState& zoomState();
ZoomWindows& zoomWindows();

long ZOOMMARKEDLEFTPROCAPP(platform::Hwnd window, const platform::Message& message);
long ZOOMMARKEDRIGHTPROCAPP(platform::Hwnd window, const platform::Message& message);
long ZOOMCONTROLSPROCAPP(platform::Hwnd window, const platform::Message& message);

// The menu commands Zoom Marked Left and Zoom Marked Right: with a complete Marked Area
// and nothing playing, open that side's zoom window and the controls, provided the mark's
// neighbourhood is on screen in the Expanded View.
void zoomMarkedLeftCommand();
void zoomMarkedRightCommand();

// The Zoom Controls window's Play Marked: each mark taken from its zoom window while that
// window is visible, else the mark itself. Sets the playing flag; no timer.
int PlayZoomed(platform::Hwnd w);

// The visibility test of the requested side: 1 when the mark and 158 positions to either
// side of it are on screen in the Expanded View, 0 after telling the user.
int ZoomMarkVisible();
void GrayMenuForZoom();
void RestoreMenuAfterZoom();

// Zoom Marked Left and Right are enabled exactly while a complete Marked Area exists.
void updateZoomMenuItems();

}  // namespace ardeko
