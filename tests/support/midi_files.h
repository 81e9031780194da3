// Small standard MIDI files made by the tests, whole or built from raw chunks.
#pragma once

#include <cstdint>
#include <vector>

namespace ardeko::test {

using MidiBytes = std::vector<std::uint8_t>;

inline constexpr int kTicksPerQuarter = 96;  // at the default 120 beats a minute: 192 ticks a second

MidiBytes bigEndian(std::uint32_t value, int bytes);
MidiBytes variableLength(std::uint32_t value);

// A chunk: its 4-character id, a 32-bit big-endian length and the body.
MidiBytes chunk(const char* id, const MidiBytes& body);
MidiBytes chunk(const char* id, std::uint32_t length, const MidiBytes& body);
// The header chunk "MThd" of length 6.
MidiBytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division = kTicksPerQuarter);
MidiBytes concat(const std::vector<MidiBytes>& parts);

// A track in which a piano plays each note for `ticks`, one after another, then End of Track.
MidiBytes pianoTrack(const std::vector<std::uint8_t>& notes, std::uint32_t ticks);
// A format-0 file with that one track.
MidiBytes midiFile(const std::vector<std::uint8_t>& notes, std::uint32_t ticks);
// Two short notes: half a second in all.
MidiBytes twoNotes();
// The same file in a RIFF MIDI (.rmi) wrapper, after a chunk that is not its data.
MidiBytes riffMidi(const MidiBytes& midi);

}  // namespace ardeko::test
