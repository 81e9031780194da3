/*
 * Turns audio commands into results of 1 or 0 and shows their failures to the user, so callers
 * need only test the result. A play of the current WaveFile runs through openAndPlay, which opens
 * the file, stores its ID in state().activity.mciDevice and passes that ID on to startPlay;
 * playSpan adds the playing flag and PlayRange the timer. The sample time format has to be set on
 * the open device before frame positions are given to it.
 */
#include "audio/wave_device.h"

#include <optional>
#include <utility>

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/windows/window.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::AudioError;
using platform::AudioId;

// Reports a failed command; true when it succeeded.
bool succeeded(AudioError error)
{
    if (error == AudioError::None) return true;
    ReportAudioError(error);
    return false;
}

// A failed start closes the device before the one report, so the close adds no box.
int startPlay(Hwnd w, AudioId device, std::uint32_t from, std::optional<std::uint32_t> to)
{
    // This must precede the play: MCI counts in milliseconds by default, so from and to would be
    // taken as times instead of frames. An error here skips the play and gets the same clean-up.
    AudioError error = SetSampleTimeFormat(device);
    if (error == AudioError::None) error = platform::play(device, from, to, w);
    if (error == AudioError::None) return 1;
    platform::close(device);
    // The shared ID is cleared whichever device was passed, so callers must pass the shared one.
    state().activity.mciDevice = 0;
    ReportAudioError(error);
    return 0;
}

// Steps shared by every play of the current WaveFile: open its played file and start.
int openAndPlay(Hwnd w, std::uint32_t from, std::uint32_t to)
{
    const std::string file = playedFile();
    showBusyCursor();
    // The order matters: mciDevice is read only after OpenWaveDevice has stored the new ID, and a
    // failed open starts nothing.
    const bool started = OpenWaveDevice(file) && DevicePlay(w, state().activity.mciDevice, from, to);
    hideBusyCursor();
    if (!started) CloseWaveDevice();  // finds the ID already 0
    return started ? 1 : 0;
}

}  // namespace

void ReportAudioError(AudioError error)
{
    const std::string text = platform::errorText(error).value_or(kAudioErrorFallback);
    ReportMessage(kAudioErrorCaption, text, platform::Icon::Information, Beep::Yes);
}

bool outputLost(const platform::Message& notice)
{
    return notice.code == static_cast<int>(platform::MciNotifyCode::Failure);
}

void reportOutputLost() { ReportAudioError(AudioError::OutputLost); }

int OpenWaveDevice(const std::string& element)
{
    const platform::AudioOpenResult opened = platform::openWaveElement(element);
    if (!succeeded(opened.error)) return 0;
    // The old ID is overwritten without a close, so an earlier device must be closed first or its
    // ID is lost.
    state().activity.mciDevice = opened.id;
    return 1;
}

AudioError SetSampleTimeFormat(AudioId device) { return platform::setTimeFormatSamples(device); }

int DevicePlay(Hwnd w, AudioId device, std::uint32_t from, std::uint32_t to)
{
    return startPlay(w, device, from, to);
}

int DevicePlayFrom(Hwnd w, AudioId device, std::uint32_t from)
{
    return startPlay(w, device, from, std::nullopt);
}

int DeviceRecord(Hwnd w, AudioId device)
{
    AudioError error = SetSampleTimeFormat(device);
    if (error == AudioError::None) error = platform::record(device, w);
    return succeeded(error) ? 1 : 0;
}

int SetRecordingFormat(AudioId device, const platform::PcmFormat& format)
{
    return succeeded(platform::setElementFormat(device, format)) ? 1 : 0;
}

int StopDevice(AudioId device)
{
    showBusyCursor();
    const AudioError error = platform::stop(device);
    // The cursor is restored before succeeded() may put up its box.
    hideBusyCursor();
    return succeeded(error) ? 1 : 0;
}

int SaveDevice(AudioId device, const std::string& path)
{
    return succeeded(platform::save(device, path)) ? 1 : 0;
}

void CloseWaveDevice()
{
    AudioId& device = state().activity.mciDevice;
    if (device == 0) return;
    // Cleared before the report: the box's message loop may deliver other notifications.
    const AudioError error = platform::close(std::exchange(device, AudioId{0}));
    if (error != AudioError::None) ReportAudioError(error);
}

std::string playedFile()
{
    if (document().edits().unaltered) return document().wave().openedFile();
    // Counts 2 and 3 pick their own level and other counts pick level 1, which keeps the index
    // within 0 to 2; a count of 2 reads levelFile[1].
    const int level = document().edits().count == 3 ? 3 : document().edits().count == 2 ? 2 : 1;
    return document().edits().levelFile[level - 1];
}

int PlayRange(Hwnd w, std::uint32_t from, std::uint32_t to)
{
    if (!playSpan(w, from, to)) return 0;
    const ProgramState& s = state();
    // The timer starts only once the play has, and it belongs to the Compressed View, not to w;
    // killPlayTimer must name the same window and ID.
    platform::setTimer(s.windows.compressedView, s.activity.playTimerId, kPlayTimerMs);
    return 1;
}

int playSpan(Hwnd w, std::uint32_t from, std::uint32_t to)
{
    if (!openAndPlay(w, from, to)) return 0;
    state().activity.playing = true;
    return 1;
}

int PlayClipAreaFile(Hwnd w, const std::string& path)
{
    BusyCursorScope busy;
    if (!OpenWaveDevice(path)) return 0;
    // From 0 in the device's own time format: the whole ClipArea.
    const AudioError error = platform::play(state().activity.mciDevice, 0, std::nullopt, w);
    if (error == AudioError::None) {
        state().activity.clipAreaPlaying = true;
        return 1;
    }
    ReportAudioError(error);
    busy.hide();
    CloseWaveDevice();
    return 0;
}

void killPlayTimer()
{
    const ProgramState& s = state();
    platform::killTimer(s.windows.compressedView, s.activity.playTimerId);
}

int saveWithRangeDeleted(const std::string& source, std::uint32_t from, std::uint32_t to,
                         const std::string& result)
{
    const platform::AudioOpenResult opened = platform::openWaveElement(source);
    if (!succeeded(opened.error)) return 0;
    // Each step runs only if the one before it succeeded, and the close follows either way, so the
    // first error is kept and told once the device is closed. Deleting [200, 300) from 1000 frames
    // saves 900.
    AudioError error = SetSampleTimeFormat(opened.id);
    if (error == AudioError::None) error = platform::deleteRange(opened.id, from, to);
    if (error == AudioError::None) error = platform::save(opened.id, result);
    platform::close(opened.id);
    return succeeded(error) ? 1 : 0;
}

}  // namespace ardeko
