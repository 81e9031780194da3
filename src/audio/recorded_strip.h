// The recorded waveform strip inside the Record WaveFile window.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

long RECORDWAVEPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
