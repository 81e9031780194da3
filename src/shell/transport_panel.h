// The WaveFile Manipulation Controls: the transport buttons (Play, Stop, Rew, FF, Loop
// Play, Play Marked, the two marking buttons) and the end of every play they start.
//
// Stopping is two-phase: a button stops the device and sets what the notification handler
// will read (a new play start, the resume flag, a cleared loop flag); the handler closes
// the device and then ends, plays the next Loop Play pass or resumes from the new position.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

long WAVEMANIPPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
