// The zoom windows: the neighbourhood of each mark one unit per column, and their controls.
#pragma once

#include "platform/window.h"

namespace ardeko {

long ZOOMMARKEDLEFTPROCAPP(platform::Hwnd window, const platform::Message& message);
long ZOOMMARKEDRIGHTPROCAPP(platform::Hwnd window, const platform::Message& message);
long ZOOMCONTROLSPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
