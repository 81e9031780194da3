// The structure check that every MIDI file passes before the synthesizer sees it.
//
// The synthesizer's own reader trusts the lengths it finds: a chunk length with the top
// bit set makes it seek backwards for ever, and an event length of hundreds of megabytes
// makes it allocate that much from a tiny file. So the whole file is walked here first,
// with every length checked against the bytes that are really there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ardeko::platform {

// The standard MIDI file in data[0, size) (the bytes themselves, or the "data" chunk of a
// RIFF MIDI (.rmi) file) as the synthesizer is given it: the header chunk and the tracks
// the header counts, in their order, with every other chunk left out, since the
// synthesizer's reader gives up at a chunk it does not know. nullopt unless it is sound:
//  - the header chunk "MThd" of length 6, format 0, 1 or 2, at least one track, a division
//    in ticks per quarter note (not 0, not SMPTE frames);
//  - every chunk before the last track the header counts has a 4-byte ASCII id and a
//    length with the top bit clear that fits in the bytes left; as many "MTrk" chunks as
//    the header counts, any other chunk before or between them skipped (what follows the
//    last of them is never read);
//  - in each track, every event lies inside the track up to its End of Track: delta times
//    and lengths of at most 4 bytes, running status only after a channel message, system
//    exclusive and meta lengths within the track, no system common or real-time status,
//    and End of Track, Set Tempo, SMPTE Offset, Time and Key Signature of their fixed length.
// Reads nothing outside data[0, size).
std::optional<std::vector<std::uint8_t>> playableMidiData(const std::uint8_t* data,
                                                          std::size_t size);

}  // namespace ardeko::platform
