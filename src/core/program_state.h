// The Program State: what several folders share, on the one thread that runs the message
// loop: the window handles, the activity flags, the ClipArea buffers and the ClipFile
// state. The current WaveFile is storage's WaveDocument; a window's own state lives with
// its window (ownedState below).
//
// Columns are client x coordinates (signed 16-bit, as the views' arithmetic needs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/change_notice.h"
#include "core/wave_buffer.h"
#include "platform/files/system.h"
#include "platform/windows/types.h"

namespace ardeko {

using platform::Hwnd;
using platform::Rect;

struct WindowHandles {
    Hwnd main = 0;
    Hwnd compressedView = 0;
    Hwnd expandedView = 0;
    Hwnd expandedScrollBar = 0;
    Hwnd manipControls = 0;
    Hwnd recordButton = 0, playButton = 0, stopButton = 0, rewButton = 0, ffButton = 0,
         setStartButton = 0, revClipButton = 0, loopPlayButton = 0, markBeginButton = 0,
         markEndButton = 0, playMarkedButton = 0, transCursorButton = 0;
    Hwnd attributes = 0;
    Hwnd clipFileWindow = 0;
    Hwnd clipList = 0;
    Hwnd waitWindow = 0;
};

struct Activity {
    bool playing = false;
    std::uint16_t mciDevice = 0;
    std::uint16_t timerInUse = 0;
    std::uint16_t playTimerId = 0;
    bool bufferPlayback = false;
    std::int16_t busyDepth = 0;
    int savedCursor = 0;
    bool recording = false;
    bool zoomLeft = false;
    bool zoomRight = false;
    bool clipAreaPlaying = false;
    bool playingMarked = false;
    bool looping = false;                // the running playback is a Loop Play pass
    bool resumeAfterStep = false;        // Rew or FF stopped the play: restart from the new position
};

struct ClipAreaBuffers {
    WaveBuffer playback;  // the ClipArea playback buffer
    std::uint32_t playbackRate = 0;
};

struct ClipFileState {
    std::string selectedClipAreaPath;
    std::string clipAreaDirectory;
    std::string clipFilePath;
    std::string caption = "ClipFile Window";
    bool saved = true;
    // Names of the open ClipFile that match several ClipArea files differing only in case:
    // not listed, but written back with the list so that the ClipFile keeps them.
    std::vector<std::string> ambiguousNames;
};

// The derived numbers of the views, written only by RecomputeViewGeometry.
struct ViewGeometry {
    double progressPixelsPerTick = 0.0;
    std::uint32_t compressedBytesPerColumn = 0;
    std::uint32_t expandedSpan = 0;     // V
    std::uint32_t scrollStepSize = 0;   // Z
    std::int32_t tickSpan = 0;          // K
};

// The parts of the views that show waveform (the Compressed View's strip above its time
// scale, the Expanded View above its scroll bar), and the position cursor at the start.
inline constexpr Rect kCompressedWaveArea{0, 0, 633, 50};
inline constexpr Rect kExpandedDrawingArea{0, 0, 633, 140};
inline constexpr Rect kCursorAtStart{29, 0, 31, 30};

// Paint modes, rectangles and columns of the Compressed and Expanded Views.
struct ViewState {
    // Compressed View
    bool progressPaint = false;
    bool cursorPaint = false;
    Rect cursorRect = kCursorAtStart;
    std::int16_t progressOrigin = 31;
    std::int16_t progressBase = 32;
    std::int16_t progressTicks = 0;
    Rect progressRect{};
    std::int16_t compressedBeginColumn = 0;
    std::int16_t compressedEndColumn = 0;
    Rect compressedBand{0, 0, 0, 30};

    // Expanded View
    bool lineOnlyPaint = false;
    // P, in hundredths of a second of 8-bit data; the scroll range is 0..scrollRangeMax,
    // 0..0 with no WaveFile. The scroll bar shows both scaled (setExpandedScrollRange).
    std::int64_t scrollPosition = 0;
    std::int64_t scrollRangeMax = 0;
    std::int16_t beginColumn = 0, endColumn = 0;
    std::int16_t beginLineX = 0, endLineX = 0;
    Rect expandedBand{0, 0, 0, 124};
    Rect indicatedLine[2] = {{0, 0, 0, 124}, {0, 0, 0, 124}};
    bool dragging = false, draggingBegin = false;
    bool beginGrabbable = false, endGrabbable = false;
    // Units into the buffer: the last at which the walk may start a column, and where the
    // last paint stopped. 64 bits, as a file of 8-bit data may hold more than 2^31 units.
    std::int64_t lastDrawOffset = 0;
    std::uint64_t drawPointer = 0;
};

struct ProgramState {
    WindowHandles windows;
    Activity activity;
    ClipAreaBuffers clips;
    ClipFileState clipFile;
    ViewGeometry geometry;
    ViewState view;
};

// The one instance, for the life of the process.
ProgramState& state();
// Back to the initial values, with every piece of ownedState (tests start each case from
// here).
void resetProgramState();

// Puts a piece of state back to its initial value on resetProgramState().
void registerStateReset(void (*reset)());

// The one instance of a piece of state that a window or feature owns, kept in the folder
// that owns it and reset with the Program State. The owner wraps it in an accessor of its
// own (`Recorder& recorder() { return ownedState<Recorder>(); }`).
template <class T>
T& ownedState()
{
    static T instance;
    static const bool registered = (registerStateReset([] { instance = T{}; }), true);
    (void)registered;
    return instance;
}

}  // namespace ardeko
