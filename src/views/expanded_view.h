// The Expanded View: a tenth of the WaveFile at a time, the indicated line and the marks.
#pragma once

#include "platform/window.h"

namespace ardeko {

long WAVEDUALPROCAPP(platform::Hwnd window, const platform::Message& message);

// Takes back a begin mark that has no end mark yet.
void UndoBeginMark();

}  // namespace ardeko
