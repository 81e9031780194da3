// What every tool window does with the messages it does not handle itself.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

// A press on the caption only gives the window the focus (it cannot be dragged); the
// screen-saver request is ignored while a WaveFile plays; the rest is the platform's.
long toolWindowDefault(platform::Hwnd window, const platform::Message& message);
// The same for the windows that ignore the screen-saver request at all times.
long toolWindowDefaultNoScreenSaver(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
