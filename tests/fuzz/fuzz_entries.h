// The entry functions of the fuzz targets: each takes one input as the bytes of a file and
// runs a parser of outside data over it. A fault aborts (the sanitizers or a broken
// invariant); every other outcome returns 0. The libFuzzer programs and the replay test
// call the same functions, so a finding fixed once stays fixed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ardeko::fuzz {

// The chunk walk of a RIFF WAVE file, its format record, and the waveaudio device's open
// of the same file as its element.
int riffChunkWalk(const std::uint8_t* data, std::size_t size);
// The WAVE reader as the program runs it: both readers, every read purpose, with the
// message boxes answered by the test prompter. Needs a platform::Application.
int waveReader(const std::uint8_t* data, std::size_t size);
// The structure check every MIDI file passes before the synthesizer sees it.
int midiFileCheck(const std::uint8_t* data, std::size_t size);
// The ClipFile reader, and the paths its names may become.
int clipFileReader(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // the folder of its seeds and reproducers
    int (*entry)(const std::uint8_t*, std::size_t);
};

inline constexpr Target kTargets[] = {
    {"riff_chunk_walk", riffChunkWalk},
    {"wave_reader", waveReader},
    {"midi_file_check", midiFileCheck},
    {"clip_file_reader", clipFileReader},
};

}  // namespace ardeko::fuzz
