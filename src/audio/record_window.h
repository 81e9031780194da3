// The Record WaveFile window: records a new WaveFile through the waveaudio device into
// the file chosen with "Record WaveFile As", plays it back, shows it in the recorded
// waveform strip, and then adopts it as the current WaveFile (Close / Save) or deletes
// it (Close / Delete).
//
// Its states (recorder busy flag, timer in use, indicators):
//   fresh     0, 2, gray   after the Record button; no timer runs yet
//   recording 1, 2, red    the 100 ms timer advances the read-outs
//   stopping  1, 2, gray   Stop sent; the device's notification saves and reads back
//   stopped   0, 0, gray   after that notification, or after a playback ended
//   playing   1, 1, green  the recording plays from the strip's left edge
// While busy, the main window and the three rate buttons are disabled.
#pragma once

#include <string>
#include <vector>

#include "platform/files/system.h"
#include "platform/windows/window.h"

namespace ardeko {

// The Record window's timer id while a recording runs.
inline constexpr int kRecordTimerId = 2;
inline constexpr int kRecordTimerMs = 100;

long RECORDPROCAPP(platform::Hwnd window, const platform::Message& message);

// The Record button's set-up of the window for a new recording at path: the rate button,
// "Stereo" and "16 bit" from the recording defaults, the caption with the file's title,
// the strip emptied and scrolled to its top.
void prepareRecordWindow(const std::string& path, const std::string& title);

// The Record window's close of its device: back to the idle look (gray indicators, not
// busy, the rate and command buttons enabled), then the device closed if one is open.
void CloseRecordDevice(platform::Hwnd w);

// Recomputes the time fields from the sample frame count and, while a recording may run
// (window open, timer in use 2), draws the "Samples:" and "Time Elapsed:" read-outs.
void DrawReadouts(platform::Hwnd w);

// What the two read-outs show now: "Samples:" first, then "Time Elapsed:".
std::vector<std::string> recordReadoutTexts();

// 0 when the sound input can record the format.
int QueryInputFormat(const platform::PcmFormat& format);

// A PCM format of rate, channels and bits with its block alignment and byte rate.
platform::PcmFormat recordingFormat(std::uint32_t rate, int channels, int bits);

}  // namespace ardeko
