// The WaveFile Attributes window.
#pragma once

#include "platform/window.h"

namespace ardeko {

long WAVEATTRIBPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
