// The per-sample loops of the edits, over blocks of sample data. Nothing here reads the
// Program State: each loop changes the block it is given and nothing else.
//
// A block holds units (design: one byte of 8-bit data, one little-endian signed 16-bit
// sample of 16-bit data); offsets, sizes, delays and steps below count units. An odd last
// byte of 16-bit data is not a unit and is never touched. 8-bit data is unsigned with 128
// as the zero line, and every 8-bit result is the byte formula's to the bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/wave_buffer.h"
#include "platform/files/safe_write.h"

namespace ardeko {

// A block of sample data and how its units are stored.
struct SampleBlock {
    std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    std::uint32_t bits = 8;  // 8 or 16

    std::size_t units() const { return bits == 16 ? bytes / 2 : bytes; }
};

// The buffer's units, to change in place (a mapped buffer is copied into memory first).
// Throws std::bad_alloc when memory runs out.
inline SampleBlock samplesOf(WaveBuffer& buffer, std::uint32_t bits)
{
    return {buffer.writableData(), buffer.size(), bits == 16 ? 16u : 8u};
}

// How far the source and the destination move per unit mixed.
struct MixSteps {
    std::uint32_t source = 1;
    std::uint32_t destination = 1;
};

// The step table: a source at half or a quarter of the current rate lands on every second
// or fourth destination unit; a faster source gives every second or fourth of its units.
MixSteps mixStepsFor(std::uint32_t currentRate, std::uint32_t sourceRate);

// destination[d] = average(destination[d], source[s]) from d = start, s = 0, stepping by
// steps of whole frames of `channels` units, so each channel meets only its own, while both
// lie inside their blocks. The average is floor((a + b) / 2). Both blocks hold the same
// kind of unit and channel count.
void MixBytes(SampleBlock destination, std::size_t start, const SampleBlock& source,
              MixSteps steps, std::uint32_t channels);

// unit[delay + i] = average(unit[delay + i], unit[i]) for i = 0, 1, ... while i + delay is
// inside the block, running forward so that every echo is echoed again. A delay of 0 or
// not below the size changes nothing.
void EchoBytes(SampleBlock block, std::size_t delay);

// Every unit's distance from the zero line times factor / 100, truncated toward zero and
// clipped to the unit's range (0..255 for 8-bit, -32768..32767 for 16-bit).
void scaleBytes(SampleBlock block, int factor);

// The buffer's bytes scaled as scaleBytes scales them, handed out in order to a writer:
// each request is read and scaled where it is to go, so no copy of the whole is held. The
// buffer must outlive the source.
platform::DataSource scaledSource(const WaveBuffer& buffer, std::uint32_t bits, int factor);

// The buffer's bytes echoed as EchoBytes echoes them, handed out in order to a writer: a
// piece at a time is read and echoed after the delay units handed out before it, so no
// copy of the whole is held. The buffer must outlive the source. Throws std::bad_alloc
// when the piece's memory cannot be had.
platform::DataSource echoedSource(const WaveBuffer& buffer, std::uint32_t bits, std::size_t delay);

// The buffer's bytes with the source's units averaged in as MixBytes(buffer, start,
// source converted to the buffer's width, steps, channels) gives them, handed out in order
// to a writer: a piece at a time is read and mixed, so no copy of the whole is held. Both
// buffers must outlive the result. Throws std::bad_alloc when the pieces' memory cannot
// be had.
platform::DataSource mixedSource(const WaveBuffer& buffer, std::uint32_t bits, std::size_t start,
                                 const WaveBuffer& source, std::uint32_t sourceBits, MixSteps steps,
                                 std::uint32_t channels);

// The buffer's bytes [0, at), then the inserted bytes, then the buffer's bytes [at, end),
// handed out in order to a writer straight from where they lie, so no copy of the whole is
// held. The buffer must outlive the source; the inserted bytes go with it.
platform::DataSource splicedSource(const WaveBuffer& buffer, std::size_t at, WaveBuffer inserted);

// A copy of the block's units in the sample width toBits, for mixing or inserting a source
// of another width: an 8-bit byte u becomes (u - 128) * 256, a 16-bit sample s becomes
// (s >> 8) + 128. Throws std::bad_alloc when memory runs out.
WaveBuffer convertedSamples(const SampleBlock& from, std::uint32_t toBits);

// Plays backwards: swaps whole frames of frameBytes bytes end for end, each frame's bytes
// kept in their order. Bytes behind the last whole frame stay where they are.
void reverseFrames(std::uint8_t* data, std::size_t bytes, std::size_t frameBytes);

}  // namespace ardeko
