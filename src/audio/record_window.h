// The Record WaveFile window.
#pragma once

#include "platform/window.h"

namespace ardeko {

long RECORDPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
