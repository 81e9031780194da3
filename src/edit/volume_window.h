// The Adjust Volume window.
#pragma once

#include "platform/window.h"

namespace ardeko {

long VOLUMEPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
