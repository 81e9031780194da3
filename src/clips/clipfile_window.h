// The ClipFile Window: the list of ClipAreas. A selection makes that ClipArea the one the
// clip commands and edits work on; a double click plays it, with every window disabled
// until the play ends.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

long CLIPAREASPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
