// The MIDI Control Panel.
#pragma once

#include "platform/window.h"

namespace ardeko {

long MIDIPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
