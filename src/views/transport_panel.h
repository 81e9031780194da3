// The WaveFile Manipulation Controls: the transport buttons.
#pragma once

#include "platform/window.h"

namespace ardeko {

long WAVEMANIPPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
