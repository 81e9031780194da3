#include "edit/sample_loops.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "storage/byte_arithmetic.h"

namespace ardeko {

namespace {

// Assembled byte by byte, so neither alignment nor the machine's byte order matters. The cast to
// int16_t restores the sign: bytes 00 80 give 0x8000, which becomes -32768.
std::int32_t sample16(const std::uint8_t* p)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

void store16(std::uint8_t* p, std::int32_t s)
{
    p[0] = static_cast<std::uint8_t>(s & 0xFF);
    p[1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
}

// Runs work(from, to) over the units [0, units) in pieces, on several threads for a large
// block: the pieces are independent, and one core alone cannot keep up with the memory.
template <class Work>
void inPieces(std::size_t units, const Work& work)
{
    constexpr std::size_t kUnitsPerThread = std::size_t{16} << 20;
    constexpr std::size_t kMaxThreads = 8;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min({cores, kMaxThreads, units / kUnitsPerThread + 1});
    const std::size_t step = units / threads + 1;
    std::vector<std::jthread> helpers;
    std::size_t from = step;
    try {
        for (; from < units; from += step) helpers.emplace_back(work, from, std::min(units, from + step));
    } catch (const std::system_error&) {
        work(from, units);  // no more threads to be had: the rest on this one
    }
    work(0, std::min(units, step));
}

// floor((a + b) / 2); for bytes that is the byte formula's integer division.
std::int32_t average(std::int32_t a, std::int32_t b) { return (a + b) >> 1; }

// One pass of averaging n units of src into dst. The two ranges never overlap, which is
// what lets the compiler vectorise the 8-bit loop.
void averageInto(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, std::size_t n)
{
    // floor((a + b) / 2) without leaving 8 bits, so the loop runs on whole byte vectors.
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = static_cast<std::uint8_t>((dst[i] & src[i]) + ((dst[i] ^ src[i]) >> 1));
}

// The sum is taken in 32 bits, so two samples of 32767 add up to 65534 and average to 32767
// without overflow.
void averageInto16(std::uint8_t* __restrict dst, const std::uint8_t* __restrict src, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        store16(dst + 2 * i, average(sample16(dst + 2 * i), sample16(src + 2 * i)));
}

// Multiplying before dividing keeps the precision. At factor 200 a sample of 20000 becomes 40000
// and is clipped to 32767; at factor 50, -15 becomes -7.
std::int32_t scaleSample(std::int32_t s, int factor)
{
    return std::clamp(s * factor / 100, -32768, 32767);
}

// What of a piece is to be handed out: bytes [begin, end).
struct Span {
    std::size_t begin = 0, end = 0;
};

// Hands out in order the pieces that next(piece, previous) makes in the piece's memory
// (pieceBytes), each the Span of it to give; nullopt when there is no more.
template <class Next>
platform::DataSource pieceSource(std::size_t pieceBytes, Next next)
{
    struct State {
        std::vector<std::uint8_t> piece;
        Span left;
        Next next;
    };
    auto state = std::make_shared<State>(State{std::vector<std::uint8_t>(pieceBytes), {}, std::move(next)});
    return [state](std::uint8_t* out, std::size_t bytes) {
        State& st = *state;
        while (bytes > 0) {
            if (st.left.begin == st.left.end) {
                const std::optional<Span> made = st.next(st.piece, st.left);
                if (!made) return false;
                st.left = *made;
            }
            const std::size_t n = std::min(bytes, st.left.end - st.left.begin);
            std::memcpy(out, st.piece.data() + st.left.begin, n);
            st.left.begin += n;
            out += n;
            bytes -= n;
        }
        return true;
    };
}

}  // namespace

// The branches tell apart 11025, 22050 and 44100 only; a rate not named takes the last choice of
// its branch. A 44100 source in an 11025 file gives {4, 1}: one source unit in four is used.
MixSteps mixStepsFor(std::uint32_t currentRate, std::uint32_t sourceRate)
{
    if (sourceRate == currentRate) return {1, 1};
    if (currentRate == 44100) return sourceRate == 22050 ? MixSteps{1, 2} : MixSteps{1, 4};
    if (currentRate == 22050) return sourceRate == 11025 ? MixSteps{1, 2} : MixSteps{2, 1};
    return sourceRate == 22050 ? MixSteps{2, 1} : MixSteps{4, 1};
}

void MixBytes(SampleBlock destination, std::size_t start, const SampleBlock& source, MixSteps steps,
              std::uint32_t channels)
{
    const std::size_t destUnits = destination.units();
    const std::size_t sourceUnits = source.units();
    if (start >= destUnits || sourceUnits == 0) return;
    const bool wide = destination.bits == 16;
    if (steps.source == 1 && steps.destination == 1) {
        const std::size_t count = std::min(destUnits - start, sourceUnits);
        if (wide)
            averageInto16(destination.data + 2 * start, source.data, count);
        else
            averageInto(destination.data + start, source.data, count);
        return;
    }
    // Frame by frame: stepping single units would put a stereo source's left and right
    // samples into one channel in turn.
    const std::size_t frame = std::max<std::uint32_t>(channels, 1);
    for (std::size_t d = start, s = 0; d < destUnits && s < sourceUnits;
         d += steps.destination * frame, s += steps.source * frame) {
        for (std::size_t c = 0; c < frame && d + c < destUnits && s + c < sourceUnits; ++c) {
            if (wide)
                store16(destination.data + 2 * (d + c),
                        average(sample16(destination.data + 2 * (d + c)), sample16(source.data + 2 * (s + c))));
            else
                destination.data[d + c] =
                    static_cast<std::uint8_t>(average(destination.data[d + c], source.data[s + c]));
        }
    }
}

void EchoBytes(SampleBlock block, std::size_t delay)
{
    const std::size_t units = block.units();
    if (delay == 0 || delay >= units) return;
    const std::size_t unitBytes = block.bits == 16 ? 2 : 1;
    // Block by block of delay units: each block reads only units that earlier blocks have
    // finished, so the inner loop has no dependency of its own.
    for (std::size_t from = 0; from + delay < units; from += delay) {
        // At most delay units per pass keeps src and dst apart, as __restrict demands. With 10
        // units and a delay of 4, units 0-3 go into 4-7, then 4-5 into 8-9.
        const std::size_t n = std::min(delay, units - delay - from);
        std::uint8_t* src = block.data + from * unitBytes;
        std::uint8_t* dst = src + delay * unitBytes;
        if (unitBytes == 2)
            averageInto16(dst, src, n);
        else
            averageInto(dst, src, n);
    }
}

void scaleBytes(SampleBlock block, int factor)
{
    std::uint8_t* data = block.data;
    if (block.bits == 16) {
        inPieces(block.units(), [data, factor](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                store16(data + 2 * i, scaleSample(sample16(data + 2 * i), factor));
        });
        return;
    }
    // The formula itself rather than a byte table, so it runs on whole byte vectors; the
    // captures are copied, as a byte store could otherwise alias them.
    inPieces(block.bytes, [data, factor](std::size_t from, std::size_t to) {
        std::uint8_t* const bytes = data;
        const int percent = factor;
        for (std::size_t i = from; i < to; ++i) bytes[i] = volumeScale(bytes[i], percent);
    });
}

platform::DataSource scaledSource(const WaveBuffer& buffer, std::uint32_t bits, int factor)
{
    return [&buffer, bits, factor, at = std::size_t{0}](std::uint8_t* out, std::size_t bytes) mutable {
        const std::size_t size = buffer.size();
        if (bytes > size - at || !buffer.copyOut(at, out, bytes)) return false;
        if (bits != 16) {
            scaleBytes({out, bytes, 8}, factor);
            at += bytes;
            return true;
        }
        // A request may begin or end inside a sample: such a byte is scaled with its sample's
        // other byte from the buffer.
        auto scaledAt = [&](std::size_t unitStart) {
            const std::uint8_t pair[2] = {buffer[unitStart], buffer[unitStart + 1]};
            return scaleSample(sample16(pair), factor);
        };
        const std::size_t lead = at % 2;
        if (lead && bytes > 0) out[0] = static_cast<std::uint8_t>((scaledAt(at - 1) >> 8) & 0xFF);
        const std::size_t whole = bytes - std::min(lead, bytes);
        scaleBytes({out + lead, whole, 16}, factor);
        const std::size_t end = at + bytes;
        if (whole % 2 && end < size) out[bytes - 1] = static_cast<std::uint8_t>(scaledAt(end - 1) & 0xFF);
        at = end;
        return true;
    };
}

platform::DataSource echoedSource(const WaveBuffer& buffer, std::uint32_t bits, std::size_t delay)
{
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    const std::size_t unitBytes = bits == 16 ? 2 : 1;
    const std::size_t size = buffer.size();
    const std::size_t historyBytes = std::min(delay * unitBytes, size);
    // [the last delay units handed out | the next piece]: echoing the whole block changes
    // only the piece, from the history it follows, as EchoBytes over the whole data would.
    const std::uint32_t blockBits = bits == 16 ? 16u : 8u;
    return pieceSource(std::min(historyBytes + kPieceBytes, size),
                       [&buffer, blockBits, delay, historyBytes, size, done = std::size_t{0}](
                           std::vector<std::uint8_t>& block, Span previous) mutable -> std::optional<Span> {
                           if (done == size) return std::nullopt;
                           std::size_t from = 0;
                           if (done > 0) {
                               std::memmove(block.data(), block.data() + previous.end - historyBytes, historyBytes);
                               from = historyBytes;
                           }
                           const std::size_t n = std::min(block.size() - from, size - done);
                           if (!buffer.copyOut(done, block.data() + from, n)) return std::nullopt;
                           EchoBytes({block.data(), from + n, blockBits}, delay);
                           done += n;
                           return Span{from, from + n};
                       });
}

namespace {

// The block's units in the sample width toBits, written to out (room for all of them).
void convertInto(const SampleBlock& from, std::uint32_t toBits, std::uint8_t* out)
{
    const std::size_t units = from.units();
    if (from.bits == toBits) {
        std::memcpy(out, from.data, units * (toBits == 16 ? 2 : 1));
    } else if (toBits == 16) {
        for (std::size_t i = 0; i < units; ++i) store16(out + 2 * i, (from.data[i] - 128) * 256);
    } else {
        for (std::size_t i = 0; i < units; ++i)
            out[i] = static_cast<std::uint8_t>((sample16(from.data + 2 * i) >> 8) + 128);
    }
}

}  // namespace

WaveBuffer convertedSamples(const SampleBlock& from, std::uint32_t toBits)
{
    WaveBuffer converted(from.units() * (toBits == 16 ? 2 : 1));
    convertInto(from, toBits, converted.writableData());
    return converted;
}

platform::DataSource mixedSource(const WaveBuffer& buffer, std::uint32_t bits, std::size_t start,
                                 const WaveBuffer& source, std::uint32_t sourceBits, MixSteps steps,
                                 std::uint32_t channels)
{
    const std::size_t unitBytes = bits == 16 ? 2 : 1, sourceUnitBytes = sourceBits == 16 ? 2 : 1;
    const std::size_t frame = std::max<std::uint32_t>(channels, 1);
    // A piece from the start on is whole steps of both, so each piece's mix begins where
    // MixBytes over the whole would be at that point.
    const std::size_t destinationStep = steps.destination * frame, sourceStep = steps.source * frame;
    const std::size_t stepsPerPiece = std::max<std::size_t>(1, (std::size_t{1} << 20) / destinationStep);
    const std::size_t piece = stepsPerPiece * destinationStep;
    const std::uint32_t blockBits = bits == 16 ? 16u : 8u, sourceBlockBits = sourceBits == 16 ? 16u : 8u;
    // at: the destination unit to make next; tailDone: whether the odd byte behind the last
    // 16-bit unit has been handed out.
    return pieceSource(piece * unitBytes + 1,
                       [=, &buffer, &source, read = std::vector<std::uint8_t>(stepsPerPiece * sourceStep * sourceUnitBytes),
                        converted = std::vector<std::uint8_t>(sourceBits != bits ? stepsPerPiece * sourceStep * unitBytes : 0),
                        at = std::size_t{0}, tailDone = false](std::vector<std::uint8_t>& out, Span) mutable
                       -> std::optional<Span> {
        const std::size_t units = buffer.size() / unitBytes, sourceUnits = source.size() / sourceUnitBytes;
        if (at >= units) {
            if (tailDone || buffer.size() == units * unitBytes) return std::nullopt;
            if (!buffer.copyOut(units * unitBytes, out.data(), 1)) return std::nullopt;
            tailDone = true;
            return Span{0, 1};
        }
        const std::size_t to = at < start ? std::min({start, units, at + piece}) : std::min(units, at + piece);
        if (!buffer.copyOut(at * unitBytes, out.data(), (to - at) * unitBytes)) return std::nullopt;
        if (at >= start) {
            const std::size_t first = (at - start) / destinationStep * sourceStep;
            const std::size_t last = std::min(sourceUnits, first + stepsPerPiece * sourceStep);
            if (first < last) {
                if (!source.copyOut(first * sourceUnitBytes, read.data(), (last - first) * sourceUnitBytes))
                    return std::nullopt;
                SampleBlock mixed{read.data(), (last - first) * sourceUnitBytes, sourceBlockBits};
                if (sourceBits != bits) {
                    convertInto(mixed, blockBits, converted.data());
                    mixed = {converted.data(), (last - first) * unitBytes, blockBits};
                }
                MixBytes({out.data(), (to - at) * unitBytes, blockBits}, 0, mixed, steps, channels);
            }
        }
        const Span made{0, (to - at) * unitBytes};
        at = to;
        return made;
    });
}

platform::DataSource splicedSource(const WaveBuffer& buffer, std::size_t at, WaveBuffer inserted)
{
    auto clip = std::make_shared<const WaveBuffer>(std::move(inserted));
    return [&buffer, at, clip, done = std::size_t{0}](std::uint8_t* out, std::size_t bytes) mutable {
        const std::size_t clipEnd = at + clip->size();
        if (bytes > buffer.size() + clip->size() - done) return false;
        while (bytes > 0) {
            std::size_t n = bytes;
            bool read = false;
            if (done < at) {
                n = std::min(bytes, at - done);
                read = buffer.copyOut(done, out, n);
            } else if (done < clipEnd) {
                n = std::min(bytes, clipEnd - done);
                read = clip->copyOut(done - at, out, n);
            } else {
                read = buffer.copyOut(done - clip->size(), out, n);
            }
            if (!read) return false;
            done += n;
            out += n;
            bytes -= n;
        }
        return true;
    };
}

void reverseFrames(std::uint8_t* data, std::size_t bytes, std::size_t frameBytes)
{
    // Without this test a block shorter than one frame would wrap the unsigned subtraction below.
    if (frameBytes == 0 || bytes < frameBytes) return;
    std::size_t front = 0;
    // Start of the last whole frame: 14 bytes in frames of 4 give (3 - 1) * 4 = 8. Frames 0 and 8
    // swap, then both indexes meet at 4 and the middle frame stays.
    std::size_t back = (bytes / frameBytes - 1) * frameBytes;
    while (front < back) {
        std::swap_ranges(data + front, data + front + frameBytes, data + back);
        front += frameBytes;
        back -= frameBytes;
    }
}

}  // namespace ardeko
