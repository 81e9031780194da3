#include "shell/transport_panel.h"

#include <cmath>
#include <cstdint>

#include "audio/buffer_playback.h"
#include "audio/loop_play.h"
#include "audio/record_window.h"
#include "core/change_notice.h"
#include "core/control_ids.h"
#include "core/file_dialogs.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/tool_window.h"
#include "core/unsaved_clip_areas.h"
#include "audio/wave_device.h"
#include "commands/window_modes.h"
#include "edit/reversed_clip_playback.h"
#include "platform/windows/controls.h"
#include "resources/menu.h"
#include "storage/edit_levels.h"
#include "storage/wave_file_commands.h"
#include "views/marking.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

bool fileOpen() { return document().wave().isOpen(); }
bool idle() { return !state().activity.playing; }

void eraseProgressBar() { announce(Change::ProgressBarErased); }
void eraseProgressBarEnd() { announce(ChangeNotice{.change = Change::ProgressBarErased, .barEndOnly = true}); }

// Ends what the playing flag covers without the windows' say.
void stopProgress()
{
    killPlayTimer();
    announce(Change::PlayStopped);
}

// Buffer playback has no device open; stopping none would only report an error.
void haltPlayback()
{
    if (const platform::AudioId device = state().activity.mciDevice) StopDevice(device);
}

void play(Hwnd window)
{
    ProgramState& s = state();
    if (!fileOpen() || !idle() || document().marks().playStart >= document().wave().lengthInSamples) return;
    s.activity.looping = false;
    // The Compressed View stays enabled.
    setPlayWindowsEnabled(false, false);
    PlayRange(window, document().marks().playStart, document().wave().lengthInSamples);
}

void stop()
{
    Activity& a = state().activity;
    if (!fileOpen() || !a.playing) return;
    a.bufferPlayback = false;
    a.playingMarked = false;
    a.playing = false;
    haltPlayback();
    ResetBufferPlayback();
    stopProgress();
    endLoopPlay();
    eraseProgressBar();
    setPlayWindowsEnabled(true);
}

// A step during playback stops it; the notification then resumes from the new position,
// to the end of the file even after Play Marked.
void stopForStep()
{
    Activity& a = state().activity;
    if (!a.playing) return;
    a.resumeAfterStep = true;
    a.playingMarked = false;
    a.looping = false;
    a.playing = false;
    haltPlayback();
    stopProgress();
}

bool mayStep()
{
    const Activity& a = state().activity;
    return fileOpen() && !a.bufferPlayback && !a.looping;
}

// A tenth of the file, in double precision and truncated, as the steps measure it.
std::int64_t stepFrom(std::uint32_t position, double direction)
{
    return static_cast<std::int64_t>(
        std::trunc(position * 1.0 + direction * document().wave().lengthInSamples * 0.1));
}

void rewind()
{
    if (!mayStep() || document().marks().playStart == 0) return;
    stopForStep();

    // A step past the start wraps to a large unsigned value and lands on the start.
    const auto n = static_cast<std::uint32_t>(stepFrom(document().marks().playStart, -1.0));
    document().setPlayStart(n < document().marks().playStart ? n : 0);
    announce(Change::PlayStartMoved);
}

void fastForward()
{
    const std::uint32_t length = document().wave().lengthInSamples;
    if (!mayStep() || document().marks().playStart >= length) return;
    stopForStep();
    eraseProgressBar();

    const std::int64_t n = stepFrom(document().marks().playStart, 1.0);
    document().setPlayStart(n < length ? static_cast<std::uint32_t>(n) : length);
    announce(Change::PlayStartMoved);
}

void playMarked(Hwnd window)
{
    ProgramState& s = state();
    if (!fileOpen() || !idle() || !document().marks().markedArea) return;
    s.activity.looping = false;
    s.activity.playingMarked = true;
    eraseProgressBarEnd();
    document().setPlayStart(document().marks().beginMark);
    announce(ChangeNotice{.change = Change::PlayStartMoved, .cursorBeforeMarkedArea = true});
    // Left set, a failed start would stop a later Play's bar at the band's end.
    if (!PlayRange(window, document().marks().beginMark, document().marks().endMark)) s.activity.playingMarked = false;
}

// Loop Play's next pass and the resumption after a step: the same span, to the end.
void playAgain(Hwnd window)
{
    ProgramState& s = state();
    eraseProgressBarEnd();
    if (s.windows.main) platform::enableWindow(s.windows.main, false);
    // A pass that cannot start ends the loop; its error box has enabled the windows.
    if (!PlayRange(window, document().marks().playStart, document().wave().lengthInSamples) && s.activity.looping)
        endLoopPlay();
}

// The device reports the end of a play started here, whatever the reason. A lost output
// ends a loop or a resumption as well, and says so.
void playbackEnded(Hwnd window, bool lost)
{
    ProgramState& s = state();
    CloseWaveDevice();
    s.activity.playing = false;
    stopProgress();
    s.activity.playingMarked = false;
    // The whole bar: its last two columns left standing would outlast the play.
    eraseProgressBar();
    announce(Change::PlayEnded);

    if (lost) {
        s.activity.resumeAfterStep = false;
        endLoopPlay();
        setPlayWindowsEnabled(true);
        reportOutputLost();
        return;
    }
    if (s.activity.looping) {
        countLoopPass();
    } else if (s.activity.resumeAfterStep) {
        s.activity.resumeAfterStep = false;
    } else {
        setPlayWindowsEnabled(true);
        return;
    }
    playAgain(window);
}

// The Record button: a name for the new WaveFile, the current one released, and the
// Record WaveFile window in place of the views.
void record()
{
    ProgramState& s = state();
    if (!idle()) return;
    // Both ways out of here close the ClipFile list.
    if (!unsavedClipAreasMayGo()) return;
    if (!document().edits().unaltered && !saveChangesPrompt()) return;
    const bool clipsListed = s.windows.clipList && platform::listCount(s.windows.clipList) != 0;

    FileChoice choice;
    const bool chosen = recordWaveFileAsDialog(choice) && driveCheck(choice.path);
    enableWindows();
    if (!chosen) {
        // The list goes first, so that Close Current WaveFile does not ask again.
        if (clipsListed)
            platform::sendMessage(s.windows.main, platform::Message::command(cmd::CloseClipFile));
        platform::sendMessage(s.windows.main, platform::Message::command(cmd::CloseCurrentWaveFile));
        return;
    }
    s.activity.recording = true;
    recorder().readoutReset = true;
    recorder().windowOpen = true;
    s.activity.timerInUse = kRecordTimerId;
    resetViewState();
    releaseWaveBuffers();
    document().forgetOpenedBytes();
    document().setPath({});
    if (clipsListed)
        platform::sendMessage(s.windows.main, platform::Message::command(cmd::CloseClipFile));

    prepareRecordWindow(choice.path, choice.title);
    EnterRecordMode();
}

void command(Hwnd window, int id)
{
    switch (id) {
    case ctl::Record: record(); break;
    case ctl::Play: play(window); break;
    case ctl::Stop: stop(); break;
    case ctl::Rew: rewind(); break;
    case ctl::FF: fastForward(); break;
    case ctl::LoopPlay: startLoopPlay(window); break;
    case ctl::PlayMarked: playMarked(window); break;
    case ctl::MarkBegin: markBeginClip(); break;
    case ctl::MarkEnd: markEndClip(); break;
    case ctl::RevClip: revClip(); break;
    default: break;  // Set Start and Trans Cursor have no behaviour
    }
}

}  // namespace

TransportButtons& transportButtons() { return ownedState<TransportButtons>(); }

long WAVEMANIPPROCAPP(platform::Hwnd window, const platform::Message& message)
{
    using platform::MessageKind;
    switch (message.kind) {
    case MessageKind::Command:
        command(window, message.id);
        return 0;
    case MessageKind::MciNotify:
        playbackEnded(window, outputLost(message));
        return 0;
    case MessageKind::Create:
    case MessageKind::Destroy:
        return 0;
    default:
        return toolWindowDefault(window, message);
    }
}

}  // namespace ardeko
