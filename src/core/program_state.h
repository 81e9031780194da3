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

#include "core/owned_state.h"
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
    Hwnd manipControls = 0;
    Hwnd attributes = 0;
    Hwnd clipFileWindow = 0;
    Hwnd clipList = 0;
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

struct ProgramState {
    WindowHandles windows;
    Activity activity;
    ClipAreaBuffers clips;
    ClipFileState clipFile;
};

// The one instance, for the life of the process.
ProgramState& state();
// Back to the initial values, with every piece of ownedState (core/owned_state.h; tests
// start each case from here).
void resetProgramState();

}  // namespace ardeko
