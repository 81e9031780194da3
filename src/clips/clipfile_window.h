// The ClipFile Window: the list of ClipAreas of the open ClipFile.
#pragma once

#include "platform/window.h"

namespace ardeko {

long CLIPAREASPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
