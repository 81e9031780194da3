// The per-sample loops, mostly on small blocks: the 8-bit figures the edits are known by, and the
// 16-bit signed forms of each.
#include "edit/sample_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "storage/byte_arithmetic.h"
#include "edit/edit_fixture.h"

namespace ardeko {
namespace {

using test::Bytes;
using test::Samples;
using test::bytesOf;
using test::samplesOf;

// The block points into b and copies nothing, so the loops change b itself, and b must not be
// resized while the block is in use.
SampleBlock block8(Bytes& b) { return {b.data(), b.size(), 8}; }

// In each row at least one of the two steps is 1: a faster source skips its own units, a slower
// one skips units of the destination.
TEST(MixStepsTest, TheStepTable)
{
    struct Row {
        std::uint32_t current, source, sourceStep, destinationStep;
    };
    // The step is not always the ratio of the rates. 44100 over 8000 is about 5.5 and gives 4, and
    // 11025 over 8000 is about 1.4 and also gives 4.
    for (const Row& r : {Row{11025, 11025, 1, 1}, Row{44100, 44100, 1, 1}, Row{44100, 22050, 1, 2},
                         Row{44100, 11025, 1, 4}, Row{44100, 8000, 1, 4}, Row{22050, 11025, 1, 2},
                         Row{22050, 44100, 2, 1}, Row{11025, 22050, 2, 1}, Row{11025, 44100, 4, 1},
                         Row{8000, 11025, 4, 1}}) {
        SCOPED_TRACE(testing::Message() << r.current << " <- " << r.source);
        const MixSteps steps = mixStepsFor(r.current, r.source);
        EXPECT_EQ(steps.source, r.sourceStep);
        EXPECT_EQ(steps.destination, r.destinationStep);
    }
}

TEST(MixBytesTest, AveragesFromTheStartAndStopsAtTheEndOfEitherBlock)
{
    Bytes dest = {10, 1, 255, 128, 129, 50};
    Bytes source = {0, 255, 128, 100};  // runs past the end of dest
    // From index 3 the pairs are (128, 0), (129, 255) and (50, 128), which give 64, 192 and 89.
    // The source's 100 has no partner left and is dropped.
    MixBytes(block8(dest), 3, block8(source), {1, 1}, 1);
    EXPECT_EQ(dest, (Bytes{10, 1, 255, 64, 192, 89}));

    // A quarter-rate source lands on every fourth unit only.
    Bytes wide(12, 100);
    Bytes quarter = {200, 0, 50, 7};
    // The units 200, 0 and 50 meet indexes 0, 4 and 8, giving 150, 50 and 75. The 7 would land on
    // index 12, just past the end.
    MixBytes(block8(wide), 0, block8(quarter), {1, 4}, 1);
    EXPECT_EQ(wide, (Bytes{150, 100, 100, 100, 50, 100, 100, 100, 75, 100, 100, 100}));

    // A double-rate source gives every second of its units.
    Bytes narrow = {0, 0, 0};
    Bytes fast = {255, 1, 127, 1, 3, 1};
    // The units used are 255, 127 and 3, each averaged with 0 and rounded down; the 1s between
    // them are skipped.
    MixBytes(block8(narrow), 0, block8(fast), {2, 1}, 1);
    EXPECT_EQ(narrow, (Bytes{127, 63, 1}));

    // The edges of the byte average: (255, 255), (0, 1), (128, 129).
    Bytes edges = {255, 1, 128};
    Bytes over = {255, 0, 129};
    // The sum needs more than eight bits: 255 + 255 = 510 halves to 255, whereas a sum wrapped to
    // 254 would give 127.
    MixBytes(block8(edges), 0, block8(over), {1, 1}, 1);
    EXPECT_EQ(edges, (Bytes{255, 0, 128}));
}

TEST(MixBytesTest, SixteenBitSamplesAverageSignedAndRoundDown)
{
    Bytes dest = bytesOf({-3, 32767, -32768, 1000});
    dest.push_back(0x55);  // an odd last byte is no sample
    Bytes source = bytesOf({0, 32767, -32768, -1001});
    // The sum of -3 and 0 halves to -2, and that of 1000 and -1001 to -1. Truncation toward zero
    // would give -1 and 0 instead.
    MixBytes({dest.data(), dest.size(), 16}, 0, {source.data(), source.size(), 16}, {1, 1}, 1);
    EXPECT_EQ(samplesOf(dest), (Samples{-2, 32767, -32768, -1}));
    EXPECT_EQ(dest.back(), 0x55);
}

TEST(EchoBytesTest, EveryEchoIsEchoedAgainAndTheFirstDelayStays)
{
    // 11025 samples per second, mono: the delay is 1212 bytes.
    Bytes data(5000, 128);
    data[0] = 255;
    // Each echo is the average of 128 and the echo before it: (128 + 255) / 2 = 191, then 159, 143
    // and 135. The next would fall at 6060, past the 5000 bytes.
    EchoBytes(block8(data), 1212);
    EXPECT_EQ(data[1212], 191);
    EXPECT_EQ(data[2424], 159);
    EXPECT_EQ(data[3636], 143);
    EXPECT_EQ(data[4848], 135);
    std::size_t changed = 0;
    for (std::uint8_t b : data) changed += b != 128;
    // The five are the first byte and its four echoes; silence averaged with silence stays 128.
    EXPECT_EQ(changed, 5u);

    Bytes ramp(300);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i);
    Bytes expected = ramp;
    // The loop must run upward, since expected[i] has to be echoed already when it is read. With a
    // delay of 7, a loop that took more than 7 bytes at a time from the old data would differ.
    for (std::size_t i = 0; i + 7 < expected.size(); ++i)
        expected[7 + i] = static_cast<std::uint8_t>((expected[7 + i] + expected[i]) / 2);
    EchoBytes(block8(ramp), 7);
    EXPECT_EQ(ramp, expected);

    Bytes shorter = {1, 2, 3};
    // The delay equals the length, so no byte has an earlier one to echo and the block stays as it
    // was.
    EchoBytes(block8(shorter), 3);
    EXPECT_EQ(shorter, (Bytes{1, 2, 3}));
}

TEST(EchoBytesTest, SixteenBitDelayCountsSamples)
{
    Bytes data = bytesOf({1000, -1001, 0, 0, 0, 0, 0});
    // A delay of 2 is four bytes here. The two voices stay apart: 1000 gives 500, 250 and 125,
    // while -1001 gives -501 and -251, rounded down.
    EchoBytes({data.data(), data.size(), 16}, 2);
    EXPECT_EQ(samplesOf(data), (Samples{1000, -1001, 500, -501, 250, -251, 125}));
}

TEST(ScaleBytesTest, EightBitVolumeFigures)
{
    struct Case {
        int factor;
        std::uint8_t in, out;
    };
    // The distance from 128 is scaled, truncated toward zero and clipped to a byte. At 200 %, 192
    // is 64 above and would reach 256, so it gives 255; 100 is 28 below and gives 72. At 150 %,
    // 127 is 1 below, and -1.5 becomes -1, so it stays 127.
    for (const Case& c : {Case{200, 192, 255}, Case{200, 100, 72}, Case{200, 0, 0},
                          Case{200, 255, 255}, Case{50, 255, 191}, Case{50, 0, 64},
                          Case{50, 129, 128}, Case{150, 127, 127}, Case{0, 200, 128},
                          Case{100, 37, 37}}) {
        SCOPED_TRACE(testing::Message() << c.factor << "% of " << int(c.in));
        Bytes b = {c.in};
        scaleBytes(block8(b), c.factor);
        EXPECT_EQ(b[0], c.out);
    }
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    scaleBytes(block8(all), 1);  // a 99 % decrease
    // The farthest bytes are 128 below and 127 above the middle; 1 % of either truncates to a
    // distance of 1.
    for (std::uint8_t b : all) EXPECT_TRUE(b >= 127 && b <= 129) << int(b);
}

// A block large enough to be scaled on several threads: every byte, the pieces' edges
// included, comes out as the one-byte formula gives it.
TEST(ScaleBytesTest, ALargeBlockGivesTheBytesOfTheFormula)
{
    // The 3 extra bytes keep the length from dividing evenly into pieces.
    Bytes data((std::size_t{50} << 20) + 3);
    // The first term alone repeats every 256 bytes. The second stretches the period to 256 * 4099
    // bytes, which is no power of two, so a piece put in another's place would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + i / 4099);
    Bytes expected(data.size());
    // The formula has to read data before scaleBytes changes it in place.
    for (std::size_t i = 0; i < data.size(); ++i) expected[i] = volumeScale(data[i], 175);
    scaleBytes(block8(data), 175);
    EXPECT_TRUE(data == expected);
}

TEST(ScaleBytesTest, SixteenBitTruncatesAndClips)
{
    Bytes data = bytesOf({20000, 30000, -30000, -3, 3, -32768});
    // At 150 %, 30000 would become 45000 and is clipped to 32767, and -3 becomes -4.5 and then -4.
    // This rounds toward zero, unlike the mix and the echo, which round down.
    scaleBytes({data.data(), data.size(), 16}, 150);
    EXPECT_EQ(samplesOf(data), (Samples{30000, 32767, -32768, -4, 4, -32768}));
    Bytes half = bytesOf({-3, 3, 32767});
    scaleBytes({half.data(), half.size(), 16}, 50);
    EXPECT_EQ(samplesOf(half), (Samples{-1, 1, 16383}));
}

// The streamed results, drawn in requests of uneven sizes (odd ones split 16-bit samples)
// across the sources' pieces, hold the bytes of the loops run over the whole block in
// place; a request past the end is refused.
TEST(StreamedSourcesTest, GiveTheBytesOfTheLoopsInPlace)
{
    struct Row {
        std::uint32_t bits;
        std::size_t bytes, delay;
    };
    // The odd lengths leave a last byte that is no 16-bit sample. The delay of 5000 in 1000 bytes
    // leaves nothing to echo.
    for (const Row& r : {Row{8, 3000001, 2425}, Row{16, 3000001, 4851}, Row{16, 2500000, 1},
                         Row{8, 1000, 5000}, Row{16, 1001, 300}}) {
        SCOPED_TRACE(testing::Message() << r.bits << "-bit, " << r.bytes << " bytes, delay " << r.delay);
        Bytes data(r.bytes);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + i / 4099);
        WaveBuffer buffer(data.size());
        std::copy(data.begin(), data.end(), buffer.writableData());
        Bytes echoed = data, scaled = data;
        EchoBytes({echoed.data(), echoed.size(), r.bits}, r.delay);
        scaleBytes({scaled.data(), scaled.size(), r.bits}, 175);
        auto drawn = [&](const platform::DataSource& source) {
            Bytes out(r.bytes);
            // The requests grow as 1, 4, 13, 40, 121 and so on, until the remainder brings them
            // down again. The first, of one byte, already splits a 16-bit sample. The position
            // moves on by the clamped n before the next n is worked out.
            for (std::size_t at = 0, n = 1; at < out.size(); at += n, n = n * 3 % 1500007 + 1) {
                n = std::min(n, out.size() - at);
                EXPECT_TRUE(source(out.data() + at, n));
            }
            EXPECT_FALSE(source(out.data(), 1));
            return out;
        };
        // Both sources draw on the same buffer, one after the other, so the echo must leave its
        // bytes unchanged for the volume.
        EXPECT_TRUE(drawn(echoedSource(buffer, r.bits, r.delay)) == echoed);
        EXPECT_TRUE(drawn(scaledSource(buffer, r.bits, 175)) == scaled);
    }
}

// The streamed mix, drawn the same way, holds the bytes of MixBytes over the whole buffer
// with the source converted first: from a start inside or past the data, at each step,
// across pieces, with a source that ends first or last.
TEST(StreamedSourcesTest, MixGivesTheBytesOfMixBytesOverTheWhole)
{
    struct Row {
        std::uint32_t bits, sourceBits, channels;
        MixSteps steps;
        std::size_t bytes, sourceBytes, start;
    };
    // In the first row the source ends before the data, and in the third the data ends first. The
    // last row starts at 600, while its 1001 bytes hold 500 samples.
    for (const Row& r : {Row{8, 8, 1, {1, 1}, 3000001, 1200000, 777}, Row{16, 16, 2, {1, 2}, 3000003, 2000000, 1000},
                         Row{16, 8, 2, {2, 1}, 2500000, 3000000, 0}, Row{8, 16, 1, {4, 1}, 2200000, 4500002, 5},
                         Row{8, 8, 2, {1, 4}, 3100000, 900000, 2000}, Row{16, 16, 1, {1, 1}, 1001, 5000, 600}}) {
        SCOPED_TRACE(testing::Message() << r.bits << " <- " << r.sourceBits << "-bit, steps " << r.steps.source
                                        << ":" << r.steps.destination << ", start " << r.start);
        Bytes data(r.bytes), mix(r.sourceBytes);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + i / 4099);
        // Other factors than those of data keep the two patterns apart, so that a byte taken from
        // the wrong buffer would show.
        for (std::size_t i = 0; i < mix.size(); ++i) mix[i] = static_cast<std::uint8_t>(i * 29 + i / 313);
        WaveBuffer buffer(data.size()), source(mix.size());
        std::copy(data.begin(), data.end(), buffer.writableData());
        std::copy(mix.begin(), mix.end(), source.writableData());
        Bytes expected = data;
        // MixBytes takes both blocks at one width, so the source is converted first here;
        // mixedSource is given the source unconverted, along with its own width.
        WaveBuffer converted = convertedSamples({mix.data(), mix.size(), r.sourceBits}, r.bits);
        MixBytes({expected.data(), expected.size(), r.bits}, r.start,
                 {converted.writableData(), converted.size(), r.bits}, r.steps, r.channels);
        const platform::DataSource mixed =
            mixedSource(buffer, r.bits, r.start, source, r.sourceBits, r.steps, r.channels);
        Bytes out(r.bytes);
        for (std::size_t at = 0, n = 1; at < out.size(); at += n, n = n * 3 % 1500007 + 1) {
            n = std::min(n, out.size() - at);
            EXPECT_TRUE(mixed(out.data() + at, n));
        }
        EXPECT_FALSE(mixed(out.data(), 1));
        EXPECT_TRUE(out == expected);
    }
}

TEST(ConvertSamplesTest, EightAndSixteenBitMeetAtTheZeroLine)
{
    Bytes narrow = {0, 128, 255};
    // Each byte's distance from 128 is multiplied by 256, so 255 becomes 127 * 256 = 32512 and not
    // 32767. That makes the way back exact.
    WaveBuffer wide = convertedSamples(block8(narrow), 16);
    EXPECT_EQ(samplesOf(Bytes(wide.data(), wide.data() + wide.size())), (Samples{-32768, 0, 32512}));
    WaveBuffer back = convertedSamples({wide.writableData(), wide.size(), 16}, 8);
    EXPECT_EQ(Bytes(back.data(), back.data() + back.size()), narrow);
}

TEST(ReverseFramesTest, WholeFramesSwapEndForEndAndAPartFrameStays)
{
    struct Case {
        Bytes in;
        std::size_t frame;
        Bytes out;
    };
    // With five bytes and a frame of 2, ab and cd change places and e stays last. A single byte
    // with a frame of 2 holds no whole frame and is left alone.
    for (const Case& c : {Case{{1, 2, 3, 4, 5}, 1, {5, 4, 3, 2, 1}},
                          Case{{'L', '0', 'l', '1', 'M', '2'}, 2, {'M', '2', 'l', '1', 'L', '0'}},
                          Case{{'a', 'b', 'c', 'd', 'e'}, 2, {'c', 'd', 'a', 'b', 'e'}},
                          Case{{1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {5, 6, 7, 8, 1, 2, 3, 4, 9}},
                          Case{{7}, 2, {7}}}) {
        // The frames are swapped in place, so each case works on a copy.
        Bytes b = c.in;
        reverseFrames(b.data(), b.size(), c.frame);
        EXPECT_EQ(b, c.out);
    }
}

}  // namespace
}  // namespace ardeko
