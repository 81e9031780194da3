// The sample arithmetic every edit shares: where a position lies in the current Wave
// Buffer, and the per-byte volume formula of the byte model (unsigned bytes, 128 the zero
// line).
//
// Positions are units of one channel (storage/wave_document.h); the offsets returned here
// are units of all channels into the current Wave Buffer, so a byte offset is the offset
// times document().wave().unitBytes(). For 8-bit data units are bytes.
#pragma once

#include <algorithm>
#include <cstdint>

namespace ardeko {

// channel count x position: the units of that many whole frames, so where the frame of a
// position starts (the begin of a Marked Area saved as a ClipArea, the start of a mix, an
// insertion) and the size of a Marked Area given the distance between its marks.
std::uint32_t channelOffset(std::uint32_t position);

// 128 + (v - 128) x percent / 100, the quotient truncated toward zero and the result held
// within 0..255. percent runs from 0 to 200. Inline and in 16-bit arithmetic (the product
// fits) so that a loop over a block of bytes vectorises.
inline std::uint8_t volumeScale(std::uint8_t v, int percent)
{
    // C++ division truncates toward zero, as the quotient must.
    const auto product = static_cast<std::int16_t>((v - 128) * static_cast<std::int16_t>(percent));
    const auto q = static_cast<std::int16_t>(product / 100);
    return static_cast<std::uint8_t>(std::clamp<std::int16_t>(static_cast<std::int16_t>(128 + q), 0, 255));
}

}  // namespace ardeko
