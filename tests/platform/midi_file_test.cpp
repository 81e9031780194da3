// The structure check of MIDI files: what passes to the synthesizer and what never does.
#include "platform/sound/midi_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "support/midi_files.h"
#include "support/temp_dir.h"

namespace ardeko::platform {
namespace {

using test::chunk;
using test::concat;
using test::header;
using test::MidiBytes;

// The tests build MIDI files in memory from a header and chunks and hand them to two functions:
// isPlayableMidiFile answers yes or no, and playableMidiData returns the bytes meant for the
// synthesizer. The first test runs a table of sound and broken files, and also cuts the small
// broken ones at each length. The second compares the returned bytes with a file made of the
// header and tracks alone. Nothing is played.
const MidiBytes kNotes = test::pianoTrack({60, 64}, 48);
// A delta time of 0, then the meta event FF 2F with a data length of 0.
const MidiBytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// A format-0 file of one track with these events.
MidiBytes oneTrack(const MidiBytes& events) { return concat({header(0, 1), chunk("MTrk", events)}); }

struct Case {
    const char* name;
    MidiBytes bytes;
    bool playable;
};

TEST(MidiFileCheck, RefusesEveryBrokenStructureAndPassesSoundFiles)
{
    MidiBytes cutInTrack = test::twoNotes();
    // The track chunk still states its full length, which now runs five bytes past the end of the
    // data.
    cutInTrack.resize(cutInTrack.size() - 5);
    const MidiBytes wave = test::waveFileBytes(test::staircase(3000));
    // In the running status case, 0x30, 60, 0 has no status byte and reuses 0x90; 0xC0 takes one
    // data byte, so 5 and 6 belong to two events. Chunk length 0xFFFFFFFC plus the 8 bytes of the
    // chunk's head is 4 in 32-bit arithmetic, so a check that adds this way would walk on inside
    // the file. A track ends where its chunk length says, which is why a missing End of Track
    // passes and bytes after one are ignored.
    const std::vector<Case> cases = {
        {"two notes", test::twoNotes(), true},
        {"RIFF MIDI", test::riffMidi(test::twoNotes()), true},
        {"format 1, two tracks", concat({header(1, 2), chunk("MTrk", kNotes), chunk("MTrk", kNotes)}), true},
        {"another chunk before the track", concat({header(0, 1), chunk("XFIH", {1, 2, 3}), chunk("MTrk", kNotes)}), true},
        {"another chunk between the tracks", concat({header(1, 2), chunk("MTrk", kNotes), chunk("XFKM", {}), chunk("MTrk", kNotes)}), true},
        {"running status after a note", oneTrack({0x00, 0x90, 60, 100, 0x30, 60, 0, 0x00, 0xC0, 5, 0x00, 6, 0x00, 0xFF, 0x2F, 0x00}), true},
        {"no End of Track", oneTrack({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}), true},
        {"bytes after End of Track", oneTrack(concat({kEndOfTrack, {0xFF, 0xF0, 0xFF}})), true},
        {"bytes after the last track", concat({test::twoNotes(), {0xDE, 0xAD}}), true},
        {"sysex and text within the track", oneTrack(concat({{0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7, 0x00, 0xFF, 0x01, 0x02, 'h', 'i'}, kEndOfTrack})), true},

        {"0 bytes", {}, false},
        {"a WAV renamed .MID", wave, false},
        {"header only", header(0, 1), false},
        {"header length 7", concat({chunk("MThd", {0, 0, 0, 1, 0, 96, 0}), chunk("MTrk", kNotes)}), false},
        {"header cut short", MidiBytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, false},
        {"zero tracks", header(0, 0), false},
        {"format 3", concat({header(3, 1), chunk("MTrk", kNotes)}), false},
        {"division 0", concat({header(0, 1, 0), chunk("MTrk", kNotes)}), false},
        {"SMPTE division", concat({header(0, 1, 0xE728), chunk("MTrk", kNotes)}), false},
        {"fewer tracks than the header counts", concat({header(1, 2), chunk("MTrk", kNotes)}), false},
        {"chunk length 0xFFFFFFFC", concat({header(0, 1), chunk("XXXX", 0xFFFFFFFC, {}), chunk("MTrk", kNotes)}), false},
        {"chunk length past the end", concat({header(0, 1), chunk("XXXX", 100, {1, 2, 3})}), false},
        {"non-ASCII chunk id", concat({header(0, 1), chunk("\x80XXX", {}), chunk("MTrk", kNotes)}), false},
        {"track length past the end", concat({header(0, 1), chunk("MTrk", 500, kNotes)}), false},
        {"track length with the top bit set", concat({header(0, 1), chunk("MTrk", 0x80000010, kNotes)}), false},
        {"cut inside the track", cutInTrack, false},
        {"note cut at the track's end", oneTrack({0x00, 0x90, 60}), false},
        {"running status at the start", oneTrack(concat({{0x00, 60, 100}, kEndOfTrack})), false},
        {"running status after a meta event", oneTrack(concat({{0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0}, kEndOfTrack})), false},
        {"sysex of 256 MB", oneTrack({0x00, 0xF0, 0x80, 0x80, 0x80, 0x01}), false},
        {"meta of 256 MB", oneTrack({0x00, 0xFF, 0x01, 0x80, 0x80, 0x80, 0x01}), false},
        {"meta running past its track", concat({header(1, 2), chunk("MTrk", {0x00, 0xFF, 0x01, 0x08}), chunk("MTrk", kNotes)}), false},
        {"delta time of 5 bytes", oneTrack(concat({{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}, kEndOfTrack})), false},
        {"tempo of 2 bytes", oneTrack(concat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, kEndOfTrack})), false},
        {"End of Track with data", oneTrack({0x00, 0xFF, 0x2F, 0x01, 0x00}), false},
        {"a real-time status", oneTrack(concat({{0x00, 0xF8}, kEndOfTrack})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case of 0 bytes may pass a null pointer here, as an empty vector's data() can be
        // null.
        EXPECT_EQ(isPlayableMidiFile(c.bytes.data(), c.bytes.size()), c.playable);
        // Every refusal also holds for the file cut anywhere short, which must never read on.
        if (c.playable || c.bytes.size() > 64) continue;
        // Playable files are left out because a cut one can still be playable: "bytes after the
        // last track" without its two extra bytes is simply the two-note file. The limit of 64
        // bytes keeps the number of checks small.
        for (std::size_t size = 0; size < c.bytes.size(); ++size)
            EXPECT_FALSE(isPlayableMidiFile(c.bytes.data(), size)) << size;
    }
}

// The synthesizer is given the header and the counted tracks alone: its reader gives up at
// any other chunk, and never reads what follows the last track.
TEST(MidiFileCheck, TheSynthesizerGetsTheHeaderAndTheTracksOnly)
{
    const MidiBytes smf = test::twoNotes();
    const MidiBytes other = test::pianoTrack({67}, 48);
    // The expected result for the file with foreign chunks: the same header, still counting two
    // tracks, and both tracks in their order.
    const MidiBytes twoTracks = concat({header(1, 2), chunk("MTrk", kNotes), chunk("MTrk", other)});
    // The file goes in and given must come out, byte for byte; a RIFF wrapper is taken off and the
    // MIDI file inside stays unchanged.
    const struct {
        const char* name;
        MidiBytes file;
        MidiBytes given;
    } cases[] = {
        {"a plain file", smf, smf},
        {"a RIFF MIDI file", test::riffMidi(smf), smf},
        {"chunks before, between and after the tracks",
         concat({header(1, 2), chunk("XFIH", {1, 2, 3}), chunk("MTrk", kNotes), chunk("XFKM", {}),
                 chunk("MTrk", other), chunk("XXXX", {9})}),
         twoTracks},
        {"bytes after the last track", concat({smf, {0xDE, 0xAD}}), smf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto given = playableMidiData(c.file.data(), c.file.size());
        // This stops the test when there is no value, since the next line reads it.
        ASSERT_TRUE(given.has_value());
        EXPECT_EQ(*given, c.given);
    }
    // A null pointer with a size of 0 is refused as an empty file.
    EXPECT_FALSE(isPlayableMidiFile(nullptr, 0));
}

}  // namespace
}  // namespace ardeko::platform
