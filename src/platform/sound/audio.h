// The sound output's format check and the sound devices: the "waveaudio" device, which
// plays, records, edits and saves a WAVE element, and waveform output of a memory block.
//
// Every call runs on the message-loop thread. Only the end of a play, a recording or a
// block's output is asynchronous: it arrives as a message posted to the window named when
// it started. The waveaudio device posts exactly one MciNotify (id = device id, code = an
// MciNotifyCode) for every play and every recording that started: when it has played to
// its end, when it is stopped, superseded or closed, and when it fails; a play fails only
// when its sound output went away before the end (AudioError::OutputLost). Waveform output
// posts exactly one WaveOutDone (id = its handle; code = MciNotifyCode::Failure when its
// output went away, else 0) per block.
//
// "The end" is when the last sample has left the output: once SDL has taken the last
// data, the device closes its SDL output, which returns after SDL has played the buffer
// it holds and waited two more buffer periods for the output to drain. Buffers are about
// 10 ms long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/system.h"
#include "platform/windows/types.h"

namespace ardeko::platform {

// 0 when the sound output can play the format, otherwise an error code.
int checkOutputFormat(const PcmFormat& format);

// Opens SDL and starts its audio on another thread, so that this overlaps the start of the
// windows; the first use of the sound output waits for it.
void startSoundAhead();

enum class AudioError : int {
    None = 0,
    UnknownDevice,      // no device or output open under that id
    CannotOpenFile,     // the element's file is missing or unreadable
    NotWaveFile,        // the file is not a RIFF WAVE file with a format and a data chunk
    UnsupportedFormat,  // not 8- or 16-bit PCM, mono or stereo
    NoOutputDevice,     // SDL cannot open a sound output for the format
    OutputLost,         // the sound output went away during a play
    NoInputDevice,      // SDL cannot open a sound input for the format
    NotNewElement,      // recording needs a new, untitled element that holds no sound yet
    DeviceBusy,         // the device is recording
    CannotSave,         // the WAVE file cannot be written at that path
    TooLarge,           // the sound exceeds what a WAVE file can hold
    TooManyDevices,
    NotMidiFile,        // the sequencer's file is not a standard MIDI file it can play
    NoSynthesizer,      // the sequencer's synthesizer cannot be started
    InputLost,          // the sound input went away during a recording
    OutOfMemory,        // a recording filled the memory
    SizeLimit,          // a recording reached the largest sound a WAVE file can hold
};

// The device's text for an error; nullopt for None and for codes it does not know.
std::optional<std::string> errorText(AudioError error);

enum class MciNotifyCode : int { Successful = 1, Superseded = 2, Aborted = 4, Failure = 8 };

// A device id (waveaudio) or handle (waveform output); 0 names none.
using AudioId = std::uint16_t;

struct AudioOpenResult {
    AudioId id = 0;
    AudioError error = AudioError::None;
    bool ok() const { return error == AudioError::None; }
};

// --- The waveaudio device -------------------------------------------------------------
//
// Positions are in the device's time format: milliseconds until setTimeFormatSamples,
// then sample frames. The element's file is kept open and read, a little ahead of the
// output, while it plays; deleting a range only rearranges pieces of it, so nothing is
// copied. A file that another program shrinks while it plays ends the play early (with
// silence and the usual Successful notification); one that is rewritten plays what it
// holds now.

// Opens the WAVE file at elementPath; an empty path opens a new, untitled element for
// recording (8-bit mono at 22050 samples per second unless setElementFormat says
// otherwise).
AudioOpenResult openWaveElement(const std::string& elementPath);
AudioError setTimeFormatSamples(AudioId device);
// Only for a new element that holds no sound yet.
AudioError setElementFormat(AudioId device, const PcmFormat& format);

// Plays [from, to) of the element; to absent plays to the end and a `to` past the end
// stops at the end. Nothing to play (from >= to) notifies Successful at once. A play or
// recording still pending is superseded first.
AudioError play(AudioId device, std::uint32_t from, std::optional<std::uint32_t> to,
                Hwnd notifyWindow);
// Records into the new element, after what it already holds, until stopped.
AudioError record(AudioId device, Hwnd notifyWindow);
// Why the last recording ended by itself (notified Failure): InputLost, OutOfMemory (the
// free memory came within a margin of running out, or an allocation failed) or SizeLimit;
// None when it was stopped or is still running. What it captured is kept either way, and
// the end of a recording allocates nothing, so a full memory cannot lose it.
AudioError recordingFailure(AudioId device);
// Free memory a recording leaves untouched: it ends as on a full memory before the free
// memory the system reports falls below this, so that ending it, telling the user, saving
// it and reading it back still find memory.
inline constexpr std::uint64_t kRecordingMemoryMargin = std::uint64_t{256} << 20;
// Frames the current or last play has handed to the output, as an element position, or
// the frames the element holds with what the current recording captured so far.
std::optional<std::uint64_t> playPosition(AudioId device);
// Returns once the device has stopped; a pending play or recording notifies Aborted.
// Harmless when the device is idle.
AudioError stop(AudioId device);

// Removes [from, to) from the element (to past the end stops at the end).
AudioError deleteRange(AudioId device, std::uint32_t from, std::uint32_t to);
// Writes the element as a WAVE file with the 44-byte header. A new file is written beside
// the path and renamed over it, so a failed save leaves the old file whole.
AudioError save(AudioId device, const std::string& path);
// Closes the device. A pending play or recording is stopped and notifies Aborted, so
// every start still gets its one notification.
AudioError close(AudioId device);

// --- The sound input's formats --------------------------------------------------------------

// None when the sound input can record the format.
AudioError checkInputFormat(const PcmFormat& format);

// --- Waveform output of a memory block --------------------------------------------------

// Plays the block in `format`; the caller keeps it alive and unchanged until WaveOutDone
// arrives at notifyWindow. An empty block is done at once.
AudioOpenResult waveOutPlay(const std::uint8_t* data, std::size_t bytes, const PcmFormat& format,
                            Hwnd notifyWindow);
// Ends the output now; WaveOutDone follows if it was still playing.
AudioError waveOutStop(AudioId output);
// Forgets the handle, stopping the output first (WaveOutDone follows then, as for a stop).
AudioError waveOutClose(AudioId output);

}  // namespace ardeko::platform
