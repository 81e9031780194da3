// Loop Play and its statistics window.
#pragma once

#include "platform/window.h"

namespace ardeko {

long LOOPPLAYPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
