// The main window: its procedure, which creates every tool window, filters the system
// commands and passes menu commands to the command handler.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

long WNDPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
