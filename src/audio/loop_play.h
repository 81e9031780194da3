// Loop Play: the current WaveFile played from the play start sample to its end, again and
// again until Stop, with the passes counted in the Loop Play Statistics window.
//
// Each pass is an ordinary PlayRange for the Manipulation Controls window; that window's
// notification handler counts the pass (countLoopPass) and starts the next one while
// state().activity.looping is set. Stop ends the loop (endLoopPlay).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/time_text.h"
#include "platform/windows/window.h"

namespace ardeko {

// Loop Play's time values.
struct LoopTimes {
    std::uint32_t totalTenths = 0;
    double elapsed = 0.0;
    std::uint32_t remaining = 0;
    std::uint16_t minutes = 0, seconds = 0, tenths = 0;
    std::uint32_t passes = 0;  // Loop Play passes completed
};

// The Loop Play Statistics window.
struct LoopPlayWindows {
    platform::Hwnd loopPlay = 0;
};

LoopTimes& loopTimes();
LoopPlayWindows& loopPlayWindows();

// The time from the play start sample to the end of the WaveFile, split into tenths;
// also stored in loopTimes() (total, elapsed, remaining and the three read-out values).
TimeParts LoopLengthTenths();
// The read-out goes back to zero with the marks (a load, a reload or a close); the passes
// stay counted.
void resetLoopLength();

long LOOPPLAYPROCAPP(platform::Hwnd window, const platform::Message& message);

// The Loop Play button: does nothing unless a WaveFile is open, nothing plays and the
// play start sample lies before the end. The statistics window shows once the first pass
// plays; when it cannot start (the error box has told the user) no loop is entered.
void startLoopPlay(platform::Hwnd manipControls);
// A pass has ended: one more played, and the count on screen follows.
void countLoopPass();
// Redraws the number of passes in the statistics window.
void UpdateLoopCount();
// Leaves the loop and hides the statistics window; no further pass starts.
void endLoopPlay();

// The statistics window's two lines: the loop length and the passes played.
std::vector<std::string> loopStatisticsLines();

}  // namespace ardeko
