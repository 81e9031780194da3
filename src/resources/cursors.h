// The program's own cursor pictures.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

// "movemark": shown while a mark line is dragged; a vertical bar with an arrow to each
// side, its hotspot on the bar.
platform::CursorImage moveMarkCursorImage();

}  // namespace ardeko
