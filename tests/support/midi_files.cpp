/*
 * Builds MIDI files from small byte vectors: numbers are encoded, chunk puts an id and a length
 * before a body, and midiFile joins a header to one track, which riffMidi can wrap.
 */
#include "support/midi_files.h"

#include <cstring>

namespace ardeko::test {

MidiBytes bigEndian(std::uint32_t value, int bytes)
{
    MidiBytes out;
    // Highest byte first: 96 in two bytes gives 00 60.
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    return out;
}

MidiBytes variableLength(std::uint32_t value)
{
    // Seven bits a byte, lowest group last; the bytes before it carry the top bit. 200 becomes 81
    // 48.
    MidiBytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

MidiBytes concat(const std::vector<MidiBytes>& parts)
{
    MidiBytes out;
    for (const MidiBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The length is written as given, not checked against the body, so a chunk can claim more or less
// than it holds.
MidiBytes chunk(const char* id, std::uint32_t length, const MidiBytes& body)
{
    return concat({MidiBytes(id, id + std::strlen(id)), bigEndian(length, 4), body});
}

MidiBytes chunk(const char* id, const MidiBytes& body)
{
    return chunk(id, static_cast<std::uint32_t>(body.size()), body);
}

MidiBytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    return chunk("MThd", concat({bigEndian(format, 2), bigEndian(tracks, 2), bigEndian(division, 2)}));
}

MidiBytes pianoTrack(const std::vector<std::uint8_t>& notes, std::uint32_t ticks)
{
    // After no delay, program change on the first channel to program 0, the piano.
    MidiBytes track = {0x00, 0xC0, 0x00};
    for (std::uint8_t note : notes) {
        track.insert(track.end(), {0x00, 0x90, note, 100});
        // The delay before the note-off is the note's length; the next note-on has delay 0 and so
        // follows at once.
        const MidiBytes delta = variableLength(ticks);
        track.insert(track.end(), delta.begin(), delta.end());
        track.insert(track.end(), {0x80, note, 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return track;
}

MidiBytes midiFile(const std::vector<std::uint8_t>& notes, std::uint32_t ticks)
{
    return concat({header(0, 1), chunk("MTrk", pianoTrack(notes, ticks))});
}

// Each note lasts 48 ticks, a quarter of a second at 192 ticks a second.
MidiBytes twoNotes() { return midiFile({60, 64}, kTicksPerQuarter / 2); }

MidiBytes riffMidi(const MidiBytes& midi)
{
    // RIFF sizes are little-endian, unlike those inside the MIDI data.
    const auto le32 = [](std::uint32_t v) {
        return MidiBytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    // The INFO chunk has 3 bytes of content; the final 0 is padding that its size leaves out.
    const MidiBytes info = {'R', 'M', 'I', 'D', 'I', 'N', 'F', 'O', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    const MidiBytes body = concat({info, {'d', 'a', 't', 'a'}, le32(static_cast<std::uint32_t>(midi.size())), midi});
    return concat({{'R', 'I', 'F', 'F'}, le32(static_cast<std::uint32_t>(body.size())), body});
}

}  // namespace ardeko::test
