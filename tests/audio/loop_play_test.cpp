// Loop Play on the running program over SDL's dummy driver with files of a fraction of a
// second; the repeated bytes are checked in a child process whose SDL uses the disk driver.
#include "audio/loop_play.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/sound/audio.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/bitmaps.h"
#include "shell/transport_panel.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/playback_fixture.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Rgb;
using test::staircase;
using Bytes = std::vector<std::uint8_t>;

// A fifth of a second at 22050 Hz: L = 4410; a click at column x puts the play start at
// (x - 29) x 8.
constexpr std::uint32_t kShort = 4410;

// The tests press the transport buttons as a user would, then compare the program state, the
// statistics lines and the pixels of the loop window.
class LoopPlayTest : public test::PlaybackTest {
protected:
    const WindowHandles& w() const { return state().windows; }
    bool statisticsShown() const { return platform::isWindowVisible(loopPlayWindows().loopPlay); }

    // What the window shows in the box of its second line.
    std::vector<Rgb> countBox() const
    {
        // Rows 48 to 70 and columns 30 to 279, 250 by 23 pixels in all, are compared as a whole,
        // so a change of one digit makes two results differ.
        std::vector<Rgb> pixels;
        for (int y = 48; y < 71; ++y)
            for (int x = 30; x < 280; ++x) pixels.push_back(platform::surfacePixel(loopPlayWindows().loopPlay, x, y));
        return pixels;
    }

    // Call this after waitUntilIdle: Stop hides the statistics at once, but the device number is
    // only expected to be 0 once playback has wound down.
    void expectLoopEndedWithWindowsEnabled()
    {
        EXPECT_FALSE(state().activity.looping);
        EXPECT_FALSE(state().activity.playing);
        EXPECT_EQ(state().activity.mciDevice, 0);
        EXPECT_FALSE(statisticsShown());
        EXPECT_EQ(playWindowsEnabled(), std::vector<bool>(5, true));
    }
};

TEST_F(LoopPlayTest, StartHoldsTheFiveWindowsAndShowsTheLoopLength)
{
    // Six seconds at 11025 Hz, 116 positions per column: column 96 starts 7772 positions
    // in, which leaves 5.3 seconds.
    openWave(staircase(66150), 11025);
    // Column 96 gives (96 - 29) x 116 = 7772. The remaining 66150 - 7772 = 58378 positions last
    // 5.295 seconds at 11025 Hz, so the expected 00:05.3 is a rounded figure; cutting off would
    // give 5.2.
    clickCompressedView(96);
    press(transportButtons().loopPlayButton);
    EXPECT_TRUE(state().activity.looping);
    EXPECT_TRUE(state().activity.playing);
    EXPECT_TRUE(statisticsShown());
    EXPECT_EQ(playWindowsEnabled(), std::vector<bool>(5, false));
    // manipControls is not one of the five held windows and stays enabled while the loop runs.
    EXPECT_TRUE(platform::isWindowEnabled(w().manipControls));
    EXPECT_EQ(loopStatisticsLines(),
              (std::vector<std::string>{"        Loop Length:                 00:05.3",
                                        "        No. of Loops Played:        0"}));

    // The two read-outs stand on the "box1" panels.
    const platform::Bitmap box = loadBitmap(BitmapName::Box1);
    // The bitmap's first and last pixels are looked for at opposite corners of each panel; for top
    // 48 these are (30, 48) and (279, 70).
    for (const int top : {12, 48}) {
        EXPECT_EQ(platform::surfacePixel(loopPlayWindows().loopPlay, 30, top), box.pixels[0]);
        EXPECT_EQ(platform::surfacePixel(loopPlayWindows().loopPlay, 279, top + 22), box.pixels.back());
    }
    // A loop does not end by itself, so the test stops it and waits before the fixture is torn
    // down.
    press(transportButtons().stopButton);
    waitUntilIdle();
}

TEST_F(LoopPlayTest, LoopPlayAtTheEndOfTheFileDoesNothing)
{
    openWave(staircase(kShort));
    // Column 620 would be position (620 - 29) x 8 = 4728, past the 4410 positions of the file, so
    // no span is left to repeat.
    clickCompressedView(620);
    press(transportButtons().loopPlayButton);
    EXPECT_FALSE(state().activity.looping);
    EXPECT_FALSE(state().activity.playing);
    EXPECT_FALSE(statisticsShown());
    EXPECT_EQ(playWindowsEnabled(), std::vector<bool>(5, true));
}

TEST_F(LoopPlayTest, EachPassEndRaisesTheCountAndStopEndsTheLoopWithoutRaisingIt)
{
    openWave(staircase(kShort));
    press(transportButtons().loopPlayButton);
    for (std::uint32_t pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        // Taken before the wait, so that it holds the previous count for the comparison below.
        const std::vector<Rgb> before = countBox();
        // The wait asks for the exact number: a pass that raised the count from 0 to 2 would never
        // satisfy it.
        waitFor([&] { return loopTimes().passes == pass; });
        // Counted, and the next pass already plays the same span.
        EXPECT_TRUE(state().activity.playing);
        // A pass that ends must not move the play start, or the next one would play a different
        // span.
        EXPECT_EQ(marksToSetUp().playStart, 0u);
        EXPECT_EQ(loopStatisticsLines()[1], "        No. of Loops Played:        " + std::to_string(pass));
        EXPECT_FALSE(platform::isWindowEnabled(w().main));
        // The count on screen is the one a full repaint shows.
        const std::vector<Rgb> counted = countBox();
        EXPECT_NE(counted, before);
        // The whole window is invalidated and painted at once. If the count had been drawn
        // differently at the pass end than in a normal paint, the two pictures would differ.
        platform::invalidateRect(loopPlayWindows().loopPlay, std::nullopt, true);
        platform::updateWindow(loopPlayWindows().loopPlay);
        EXPECT_EQ(countBox(), counted);
    }

    // Read just before Stop and compared after the device is closed: the end of the interrupted
    // pass must not count as a loop played.
    const std::uint32_t passes = loopTimes().passes;
    press(transportButtons().stopButton);
    EXPECT_FALSE(statisticsShown());
    waitUntilIdle();
    expectLoopEndedWithWindowsEnabled();
    EXPECT_EQ(loopTimes().passes, passes);

    // The old count outlives Stop, so it is the new start that has to set it back to 0.
    press(transportButtons().loopPlayButton);
    EXPECT_EQ(loopTimes().passes, 0u);
    EXPECT_EQ(loopStatisticsLines()[1], "        No. of Loops Played:        0");
    press(transportButtons().stopButton);
    waitUntilIdle();
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(LoopPlayTest, WhileLoopingTheOtherTransportButtonsDoNothing)
{
    // One second instead of a fifth, to give the five presses below time within the first pass;
    // they all expect a count of 0.
    openWave(staircase(22050));
    // With a Marked Area present, Play Marked has something it could play, so its doing nothing is
    // due to the loop.
    markArea(100, 300);
    clickCompressedView(154);
    const std::uint32_t playStart = marksToSetUp().playStart;
    press(transportButtons().loopPlayButton);
    ASSERT_TRUE(state().activity.looping);
    // The same device number after each press shows that no button closed the device and opened
    // another.
    const platform::AudioId device = state().activity.mciDevice;
    for (Hwnd TransportButtons::*button : {&TransportButtons::rewButton, &TransportButtons::ffButton,
                                           &TransportButtons::playButton, &TransportButtons::loopPlayButton,
                                           &TransportButtons::playMarkedButton}) {
        press(transportButtons().*button);
        EXPECT_TRUE(state().activity.looping);
        EXPECT_TRUE(state().activity.playing);
        EXPECT_FALSE(state().activity.resumeAfterStep);
        EXPECT_FALSE(state().activity.playingMarked);
        EXPECT_EQ(state().activity.mciDevice, device);
        EXPECT_EQ(marksToSetUp().playStart, playStart);
        EXPECT_EQ(loopTimes().passes, 0u);
        EXPECT_TRUE(statisticsShown());
    }
    press(transportButtons().stopButton);
    waitUntilIdle();
    expectLoopEndedWithWindowsEnabled();
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(LoopPlayTest, APassThatCannotStartEndsTheLoopAfterOneBox)
{
    // The two cases differ in when the file disappears: before Loop Play is pressed, or while the
    // first pass is playing.
    struct Case {
        const char* name;
        bool removeBeforeStart;
    };
    for (const Case& c : {Case{"first pass", true}, Case{"later pass", false}}) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        // Each case needs a file of its own, since the one before was removed.
        const std::string path = openWaveOpenForWriting(staircase(kShort));
        if (c.removeBeforeStart) std::filesystem::remove(path);
        press(transportButtons().loopPlayButton);
        // The playing pass holds the file open; the next one finds it gone.
        if (!c.removeBeforeStart) std::filesystem::remove(path);
        waitFor([] { return !state().activity.looping; });
        waitUntilIdle();
        // Exactly one box: the loop must give up after the failure and not try the next pass
        // again.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, "Audio Error");
        EXPECT_EQ(prompter().lastBox().text, platform::errorText(platform::AudioError::CannotOpenFile));
        expectLoopEndedWithWindowsEnabled();
    }
}

TEST_F(LoopPlayTest, EveryPassPlaysTheSameSpan)
{
    // Only the child process goes on past this line; the parent returns here. SDL takes its audio
    // driver from the environment, hence the separate process.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    const Bytes data = staircase(5000);  // L = 4410
    openWave(data);
    // The capture has to exist before Loop Play is pressed, so that the first pass is in it too.
    const test::DiskAudioCapture capture(dir_.file("out.fifo"));
    clickCompressedView(154);  // play start 1000
    press(transportButtons().loopPlayButton);
    // Without the disk driver's delay the passes may follow quickly, so the wait accepts more than
    // three.
    waitFor([] { return loopTimes().passes >= 3; });
    press(transportButtons().stopButton);
    waitUntilIdle();

    // From (154 - 29) x 8 = 1000 up to 4409, one byte a position: 3410 bytes. The 590 bytes of
    // data from 4410 on do not belong to the span.
    const Bytes span(data.begin() + 1000, data.begin() + kShort);
    // 0x80 is the zero level of unsigned 8-bit sound. A fourth pass cut short by Stop does no
    // harm, as three or more copies pass.
    EXPECT_GE(test::copiesAfterSilence(capture.bytes(), span, 0x80).size(), 3u);
}

}  // namespace
}  // namespace ardeko
