// Only tests and benchmarks include this header (and the sound files that define what it
// declares): what the devices hold and the seams that make the sound output, the sound
// input and the synthesizer fail. The program itself never calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/system.h"
#include "platform/sound/audio.h"
#include "platform/sound/midi_file.h"

namespace ardeko::platform {

// --- Sound ----------------------------------------------------------------------------------

// True answers every valid PCM format without asking the sound output, false refuses
// every format; nullopt asks the sound output again.
void overrideOutputAvailable(std::optional<bool> available);
// While set, checkInputFormat answers from `accepts` instead of asking SDL; an empty
// function ends it.
void overrideInputFormats(std::function<bool(const PcmFormat&)> accepts);

// How many times the feeders of all plays so far have woken to refill their read-ahead.
std::uint64_t outputFeederWakeups();
// While set, every running play finds its sound output gone.
void simulateOutputLoss(bool lost);

// While set, every running recording finds its sound input gone.
void simulateInputLoss(bool lost);
// The most bytes an element may reach by recording (nullopt: the largest data chunk a
// WAVE file can hold); rounded down to whole frames.
void overrideRecordingSizeLimit(std::optional<std::uint64_t> bytes);
// A recording's memory runs out once it holds this many blocks of 64 KB (nullopt: only
// the system decides).
void failRecordingMemoryAfter(std::optional<std::size_t> blocks);

// While set, the sequencer loads its SoundFont from path instead of the system's General
// MIDI SoundFont; an empty path ends it.
void overrideSoundFontPath(const std::string& path);

// --- MIDI files -----------------------------------------------------------------------------

inline bool isPlayableMidiFile(const std::uint8_t* data, std::size_t size)
{
    return playableMidiData(data, size).has_value();
}

}  // namespace ardeko::platform
