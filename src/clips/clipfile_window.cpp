/*
 * Handles the messages of the ClipArea list's window. A selection change stores the path of the
 * selected ClipArea in the program state; a double click also reads that file into memory and
 * starts playing it. The windows are disabled before the read and enabled again when the read or
 * the start fails, or when the play's notification arrives.
 */
#include "clips/clipfile_window.h"

#include <utility>

#include "clips/clip_storage.h"
#include "core/control_ids.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/tool_window.h"
#include "audio/wave_device.h"
#include "platform/windows/controls.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

using platform::ControlNotify;

std::string selectedName()
{
    const Hwnd list = state().windows.clipList;
    const int index = list ? platform::listCurSel(list) : -1;
    return index < 0 ? std::string() : platform::listText(list, index);
}

void selectClipArea()
{
    // With nothing selected the name is empty, and so is the path stored.
    state().clipFile.selectedClipAreaPath = ClipAreaPath(selectedName(), kClipAreaExtension);
}

// The whole ClipArea, with the windows disabled until its notification comes. A ClipArea
// that cannot be read has been reported (which lifted the guard) and is not played.
void playSelectedClipArea(Hwnd window)
{
    ProgramState& s = state();
    selectClipArea();
    disableWindows();
    WaveRead read = ReadWaveFile(s.clipFile.selectedClipAreaPath);
    if (!read) {
        enableWindows();
        return;
    }
    // The play outlasts this function, so the program state owns the samples until
    // clipAreaPlayEnded drops them.
    s.clips.playback = std::move(read.buffer);
    s.clips.playbackRate = read.format->samplesPerSecond;
    if (!PlayClipAreaFile(window, s.clipFile.selectedClipAreaPath)) enableWindows();
}

void clipAreaPlayEnded(bool lost)
{
    ProgramState& s = state();
    s.activity.playing = false;
    // The device is closed before the buffer it plays from is released.
    CloseWaveDevice();
    s.clips.playback.reset();
    s.clips.playbackRate = 0;
    enableWindows();
    s.activity.clipAreaPlaying = false;
    if (lost) reportOutputLost();
}

}  // namespace

long CLIPAREASPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Command:
        // Clicks during a play are ignored, so its path and buffer are not replaced under it.
        if (message.id != ctl::ClipList || state().activity.clipAreaPlaying) return 0;
        if (message.code == static_cast<int>(ControlNotify::SelChange)) selectClipArea();
        else if (message.code == static_cast<int>(ControlNotify::DblClk)) playSelectedClipArea(window);
        return 0;
    case MessageKind::MciNotify:
        clipAreaPlayEnded(outputLost(message));
        return 0;
    case MessageKind::Destroy:
        return 0;
    default:
        return toolWindowDefault(window, message);
    }
}

}  // namespace ardeko
