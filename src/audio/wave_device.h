// The waveaudio device as the windows use it: open, play, stop, close, record, save and
// delete a range, with every failure told in the one "Audio Error" box.
//
// One device ID (state().activity.mciDevice, 0 for none) serves every use that outlives a
// single command. A device goes closed -> open -> busy (a play or recording started, its
// one MciNotify pending) -> closed, and only the handler of that notification closes it;
// a start that fails goes straight back to closed. Results are 1 for success, 0 for failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/audio.h"
#include "platform/windows/types.h"
#include "platform/windows/window.h"

namespace ardeko {

inline constexpr const char* kAudioErrorCaption = "Audio Error";
// Shown when the device has no text for the error.
inline constexpr const char* kAudioErrorFallback =
    "An error occured in Ardeko.  Please try this operation again.";
// How often the Compressed View's progress bar grows while a WaveFile plays.
inline constexpr int kPlayTimerMs = 100;

// Beep and an information box with the device's text for the error. The modal guard
// around it leaves the main window and the five view windows enabled.
void ReportAudioError(platform::AudioError error);
// Whether a play's notification (MciNotify or WaveOutDone) says that its sound output went
// away before the end.
bool outputLost(const platform::Message& notice);
// Says so in the Audio Error box; the handler has ended the play first, so that the
// program is ready to play again behind the box.
void reportOutputLost();

// Opens the WAVE file at element (empty: a new untitled element, for recording) and
// stores the device ID. A failure is reported and leaves the ID as it was.
int OpenWaveDevice(const std::string& element);
// Positions of the device's plays, recordings and deletes count sample frames from now on.
platform::AudioError SetSampleTimeFormat(platform::AudioId device);
// Plays frames [from, to) with its end notified to window w. When the play cannot start
// the device is closed, the device ID becomes 0 and the failure is reported once.
int DevicePlay(platform::Hwnd w, platform::AudioId device, std::uint32_t from, std::uint32_t to);
// As DevicePlay, to the end of the element.
int DevicePlayFrom(platform::Hwnd w, platform::AudioId device, std::uint32_t from);
// Records into the new element until stopped, its end notified to w. A failure is
// reported; the caller closes the device.
int DeviceRecord(platform::Hwnd w, platform::AudioId device);
// The format a new element records in.
int SetRecordingFormat(platform::AudioId device, const platform::PcmFormat& format);
// Stops the pending play or recording, under the busy cursor. The device stays open;
// the notification of what it stopped still comes.
int StopDevice(platform::AudioId device);
int SaveDevice(platform::AudioId device, const std::string& path);
// Closes the device, if one is open. The device ID becomes 0 even when the close fails.
void CloseWaveDevice();

// What the device plays for the current WaveFile: its own file while it is unaltered,
// else the newest Edit Level file, which holds what the views show.
std::string playedFile();
// Plays [from, to) of the current WaveFile with its end notified to the Manipulation
// Controls window w; on success the playing flag is set and the play-position timer
// drives the Compressed View's progress bar.
int PlayRange(platform::Hwnd w, std::uint32_t from, std::uint32_t to);
// Plays [from, to) of the current WaveFile with its end notified to w and sets the playing
// flag; no timer.
int playSpan(platform::Hwnd w, std::uint32_t from, std::uint32_t to);
// Plays a ClipArea file whole for the ClipFile Window w and sets the ClipArea playing flag.
int PlayClipAreaFile(platform::Hwnd w, const std::string& path);
// Stops the play-position timer of the Compressed View.
void killPlayTimer();

// Delete Marked Area's device work: source less frames [from, to) saved at result, on a
// device of its own. Any failure is reported once.
int saveWithRangeDeleted(const std::string& source, std::uint32_t from, std::uint32_t to,
                         const std::string& result);

}  // namespace ardeko
