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

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/system.h"
#include "platform/windows/window.h"

namespace ardeko {

// What a new recording records unless the Record window is told otherwise; the
// preferences keep it.
struct RecordingDefaults {
    std::int16_t channels = 1;
    std::uint32_t samplingRate = 11025;
    std::int16_t bits = 8;
};

// The Record window's read-outs: the "Time Elapsed:" fields and the "Samples:" count.
struct RecordCounters {
    std::uint16_t hours = 0, minutes = 0, seconds = 0;  // minutes are not reduced modulo 60
    std::uint32_t samples = 0;  // units of all channels
};

// The Record WaveFile window and its recorded-waveform strip.
struct Recorder {
    bool busy = false;          // its device records or plays; most commands wait
    bool windowOpen = false;    // from the Record button to Close / Save or Close / Delete
    bool readoutReset = false;  // the next read-out drawing shows zeros
    bool fileWritten = false;   // this session wrote the recording path
    bool savedUnread = false;   // the recording was saved but could not be read back
    bool takeUnsaved = false;   // its save failed: the open device holds the only copy
    std::uint32_t chosenRate = 0;      // becomes the sampling rate when a recording starts
    platform::PcmFormat format{};      // what the next recording records
    std::string path;                  // chosen with "Record WaveFile As"
    std::string title;
    std::uint32_t stripStartOffset = 0;  // units of all channels at the strip's left edge
    std::int16_t stripScrollPos = 0;     // hundredths of a second
    std::int16_t stripScrollMin = 0, stripScrollMax = 0;
    std::uint32_t recordedLength = 0;    // whole tenths of the last recording, in frames
    platform::Rgb indicator{128, 128, 128};
};

// The Record window, its controls and the recorded-waveform strip with its scroll bar.
struct RecordWindows {
    platform::Hwnd record = 0;
    platform::Hwnd rate11Button = 0, rate22Button = 0, rate44Button = 0, stereoCheck = 0,
                   bits16Check = 0, recRecordButton = 0, recPlayButton = 0, recStopButton = 0,
                   recCloseSaveButton = 0, recCloseDeleteButton = 0;
    platform::Hwnd recordWave = 0;
    platform::Hwnd recordWaveScrollBar = 0;
};

RecordingDefaults& recordingDefaults();
RecordCounters& recordCounters();
Recorder& recorder();
RecordWindows& recordWindows();

// The read-outs go back to zero with the marks (a load, a reload or a close).
void resetRecordCounters();

// Recording mode: the view windows give way to the Record WaveFile window, and the menu
// items of recording mode are greyed while it is up.
void EnterRecordMode();
void LeaveRecordMode();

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
