// The Program State's length arithmetic and its reset operations.
#include <gtest/gtest.h>

#include "audio/loop_play.h"
#include "audio/record_window.h"
#include "core/change_notice.h"
#include "core/program_state.h"
#include "shell/view_responses.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

// The first four fields are set on the wave and the rest are what deriveLength must make of them.
struct LengthCase {
    std::uint32_t dataBytes, rate, channels, bits;
    // Signed, so a count above 2147483647 wraps: 4000000000 frames are expected as 4000000000 -
    // 4294967296 = -294967296.
    std::int32_t frames;
    std::uint32_t totalTenths, seconds, tenths, lengthInSamples;
};

// Tenths are rounded down, so 2204 bytes at 22050 Hz give 0 and 2205 give 1. The length in samples
// is rebuilt from the rounded time as seconds * rate + tenths * (rate / 10), in whole numbers. The
// last case shows it: 362811 * 11025 + 7 * 1102 = 3999998989. Bytes that do not fill a frame are
// dropped, so 44101 bytes of 8-bit stereo still make 22050 frames.
TEST(DeriveLengthTest, LengthValuesFromSizeRateAndChannels)
{
    const LengthCase cases[] = {
        {22050, 22050, 1, 8, 22050, 10, 1, 0, 22050},
        {33075, 22050, 1, 8, 33075, 15, 1, 5, 33075},
        {2204, 22050, 1, 8, 2204, 0, 0, 0, 0},
        {2205, 22050, 1, 8, 2205, 1, 0, 1, 2205},
        {44100, 22050, 2, 8, 22050, 10, 1, 0, 22050},
        {44101, 22050, 2, 8, 22050, 10, 1, 0, 22050},
        // 16-bit data counts samples: 88200 bytes of mono at 44100 are one second.
        {88200, 44100, 1, 16, 44100, 10, 1, 0, 44100},
        {88201, 44100, 1, 16, 44100, 10, 1, 0, 44100},
        {176400, 44100, 2, 16, 44100, 10, 1, 0, 44100},
        // An hour at 44100 Hz: frames x 100 does not fit 32 bits.
        {158760000, 44100, 1, 8, 158760000, 36000, 3600, 0, 158760000},
        // 4 GB of 8-bit mono at 11025 Hz: more than 65535 seconds.
        {4000000000u, 11025, 1, 8, -294967296, 3628117, 362811, 7, 3999998989u},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dataBytes << " bytes, " << c.rate << " Hz, " << c.channels
                                        << " ch, " << c.bits << " bit");
        // Clears what the round before derived, so a value that deriveLength failed to set cannot
        // pass as a leftover.
        resetProgramState();
        CurrentWave& w = waveToSetUp();
        w.dataBytes = c.dataBytes;
        w.samplingRate = c.rate;
        w.channels = c.channels;
        w.bitsPerSample = c.bits;
        document().deriveLength();
        EXPECT_EQ(w.sampleFrameCount, c.frames);
        EXPECT_EQ(w.totalTenths, c.totalTenths);
        EXPECT_EQ(w.lengthSeconds, c.seconds);
        EXPECT_EQ(w.lengthTenths, c.tenths);
        EXPECT_EQ(w.lengthInSamples, c.lengthInSamples);
    }
    resetProgramState();
}

TEST(ResetViewStateTest, ClearsMarksAndViewStateButNotTheWaveFile)
{
    resetProgramState();
    // The views clear their own state on the notice; start-up is not run here.
    registerViewResponses();
    ProgramState& s = state();
    // The buffer must not be empty, since the test later expects the wave to count as open.
    waveToSetUp().buffer = WaveBuffer(10);
    waveToSetUp().dataBytes = 10;
    waveToSetUp().path = "/x.wav";
    marksToSetUp() = Marks{true, true, true, 5, 9, 3, 4, 100, 7, 300, 1, 2};
    // Everything that should be cleared is first given a value unlike its reset one, or the checks
    // would prove nothing.
    viewState().progressPaint = viewState().cursorPaint = viewState().lineOnlyPaint = true;
    viewState().progressOrigin = 90;
    viewState().compressedBand = {40, 0, 60, 30};
    loopTimes().elapsed = 2.5;
    loopTimes().minutes = 4;
    loopTimes().passes = 3;
    recordCounters() = RecordCounters{1, 2, 3, 44100};
    editsToSetUp().count = 2;
    s.activity.playingMarked = true;

    resetViewState();
    EXPECT_FALSE(marksToSetUp().positionIndicated || marksToSetUp().beginMarked || marksToSetUp().markedArea);
    EXPECT_EQ(marksToSetUp().beginMark + marksToSetUp().endMark + marksToSetUp().playStart, 0u);
    EXPECT_EQ(marksToSetUp().scrollStepCount, 0);
    EXPECT_EQ(marksToSetUp().indicatedColumn, 0);
    EXPECT_EQ(marksToSetUp().expandedScrollMax, 300) << "the scroll maximum is not the view's to reset";
    EXPECT_FALSE(viewState().progressPaint || viewState().cursorPaint || viewState().lineOnlyPaint);
    EXPECT_FALSE(s.activity.playingMarked);
    // The origin goes back to 31 and not to zero, so a plain clearing of the view state would fail
    // here.
    EXPECT_EQ(viewState().progressOrigin, 31);
    EXPECT_EQ(viewState().progressBase, 32);
    EXPECT_TRUE(viewState().compressedBand.empty());
    // The read-outs follow the marks on the notice; the Loop Play passes stay counted.
    EXPECT_EQ(loopTimes().elapsed, 0.0);
    EXPECT_EQ(loopTimes().minutes, 0);
    EXPECT_EQ(loopTimes().passes, 3u);
    EXPECT_EQ(recordCounters().samples, 0u);
    EXPECT_EQ(recordCounters().minutes, 0);
    EXPECT_TRUE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().path, "/x.wav");
    EXPECT_EQ(editsToSetUp().count, 2);
    // Removes the responses registered above, so that they do not act on notices sent by later
    // tests.
    forgetChangeResponses();
    resetProgramState();
}

TEST(ReleaseWaveBuffersTest, FreesBothBuffersOnceAndIsSafeToRepeat)
{
    resetProgramState();
    waveToSetUp().buffer = WaveBuffer(100);
    state().clips.playback = WaveBuffer(50);
    releaseWaveBuffers();
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_TRUE(state().clips.playback.empty());
    // The second call finds both buffers already empty and must leave them so.
    releaseWaveBuffers();
    EXPECT_FALSE(waveToSetUp().isOpen());
    resetProgramState();
}

}  // namespace
}  // namespace ardeko

namespace {
// The initial values come from the member initializers. The caption is not empty at the start, so
// a reset that merely emptied the members would be noticed.
struct WindowOwnedCounter {
    int clicks = 0;
    std::string caption = "untouched";
};
}  // namespace

TEST(OwnedState, IsOneInstanceAndGoesBackToItsInitialValueWithTheProgramState)
{
    ardeko::ownedState<WindowOwnedCounter>().clicks = 7;
    ardeko::ownedState<WindowOwnedCounter>().caption = "changed";
    // The changes and this check go through separate calls, so 7 comes back just when the calls
    // reach one shared instance.
    EXPECT_EQ(ardeko::ownedState<WindowOwnedCounter>().clicks, 7);

    ardeko::resetProgramState();

    // The instance is fetched anew after the reset, so the test does not depend on whether an
    // earlier reference would still be valid.
    EXPECT_EQ(ardeko::ownedState<WindowOwnedCounter>().clicks, 0);
    EXPECT_EQ(ardeko::ownedState<WindowOwnedCounter>().caption, "untouched");
}
