// The WaveFile Manipulation Controls: the transport buttons (Play, Stop, Rew, FF, Loop
// Play, Play Marked, the two marking buttons) and the end of every play they start.
//
// Stopping is two-phase: a button stops the device and sets what the notification handler
// will read (a new play start, the resume flag, a cleared loop flag); the handler closes
// the device and then ends, plays the next Loop Play pass or resumes from the new position.
#pragma once

#include "platform/windows/window.h"

namespace ardeko {

// The panel's buttons.
struct TransportButtons {
    platform::Hwnd recordButton = 0, playButton = 0, stopButton = 0, rewButton = 0, ffButton = 0,
                   setStartButton = 0, revClipButton = 0, loopPlayButton = 0, markBeginButton = 0,
                   markEndButton = 0, playMarkedButton = 0, transCursorButton = 0;
};

TransportButtons& transportButtons();

long WAVEMANIPPROCAPP(platform::Hwnd window, const platform::Message& message);

}  // namespace ardeko
