// Rev Clip: the selected ClipArea played backwards from memory, its end posted to the main
// window; the very bytes played are checked through SDL's disk driver in a child process.
#include "audio/buffer_playback.h"
#include "edit/reversed_clip_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/program_state.h"
#include "edit/edit_fixture.h"
#include "platform/windows/controls.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "shell/transport_panel.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Icon;
using test::Bytes;
using test::waveFileBytes;

// The fixture for Rev Clip. Each test opens a WaveFile and selects a ClipArea before it presses
// the button, because the button plays whatever ClipArea is selected at that moment.
class ReverseClipTest : public test::EditTest {
protected:
    void pressRevClip() { press(transportButtons().revClipButton); }

    // What must hold after a reversed play has ended, was stopped or could not start: no output
    // handle, no block held, the busy count back at 0 and all six windows enabled again.
    static void expectIdle()
    {
        const ProgramState& s = state();
        EXPECT_FALSE(s.activity.playing);
        EXPECT_FALSE(s.activity.bufferPlayback);
        EXPECT_EQ(bufferOutput().handle, 0);
        EXPECT_TRUE(bufferOutput().block.empty());
        EXPECT_EQ(s.activity.busyDepth, 0);
        for (Hwnd w : {s.windows.main, s.windows.compressedView, s.windows.expandedView,
                       s.windows.manipControls, s.windows.attributes, s.windows.clipFileWindow})
            EXPECT_TRUE(platform::isWindowEnabled(w));
    }
};

// Bytes 10, 11, ... that never touch the silence of either width.
Bytes ramp(std::size_t n)
{
    Bytes b(n);
    // The remainder keeps the values at 10 to 109, below 0x80 and above 0x00. Without it the cast
    // would run through both silences, and the sound's edges could not be told from the silence
    // around it.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(10 + i % 100);
    return b;
}

TEST_F(ReverseClipTest, PlaysTheFramesBackwardsEachFrameInItsOrder)
{
    // SDL picks its driver from the environment, so the play runs in a process started with these
    // settings. The delay of 0 lets the disk driver write without waiting.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    openWave(Bytes(22050, 128));
    struct Case {
        const char* name;
        std::uint16_t channels, bits;
        std::uint8_t silence;
    };
    for (const Case& c : {Case{"8-bit mono", 1, 8, 0x80}, Case{"8-bit stereo", 2, 8, 0x80},
                          Case{"16-bit mono", 1, 16, 0x00}, Case{"16-bit stereo", 2, 16, 0x00}}) {
        SCOPED_TRACE(c.name);
        const std::size_t frame = c.channels * c.bits / 8u;
        // For 16-bit stereo this is 4 * 2205 + 1 = 8821 bytes: 2205 whole frames and one byte
        // over. A frame of one byte can have no part frame.
        const Bytes clip = ramp(frame * 2205 + (frame > 1 ? 1 : 0));  // a part frame at the end
        const std::string path = selectClipArea("REV", clip, 22050, c.channels, c.bits);
        Bytes reversed;
        // The division drops the part frame, so it is not expected in the output. The test before
        // the decrement lets the unsigned f reach 0 and stop there.
        for (std::size_t f = clip.size() / frame; f-- > 0;)
            reversed.insert(reversed.end(), clip.begin() + f * frame, clip.begin() + (f + 1) * frame);

        // The capture has to stand before the press, since the press opens the output.
        const test::DiskAudioCapture capture(dir_.file("out.fifo"));
        pressRevClip();
        EXPECT_TRUE(state().activity.bufferPlayback);
        EXPECT_FALSE(platform::isWindowEnabled(main()));
        waitFor([] { return !state().activity.playing; });
        // This condition is never true, so messages are pumped for the whole time given. A second
        // play or a late message would then show in the checks below.
        platform::pumpMessagesUntil([] { return false; }, 100);
        const Bytes played = capture.bytes();
        EXPECT_EQ(test::copiesAfterSilence(played, reversed, c.silence).size(), 1u);
        expectIdle();
        // The frames are reversed in memory; the ClipArea's file keeps its order and its part
        // frame.
        EXPECT_EQ(test::readFile(path), waveFileBytes(clip, 22050, c.channels, c.bits));
        EXPECT_TRUE(prompter().boxes().empty());
        std::filesystem::remove(dir_.file("out.fifo"));
    }
}

TEST_F(ReverseClipTest, StopEndsTheReversedPlayAtOnceAndRewAndFFWaitForIt)
{
    openWave(Bytes(22050, 128));
    // The clip must be long enough to be still playing when FF and Stop are pressed.
    selectClipArea("LONG", ramp(22050 * 10));
    pressRevClip();
    ASSERT_TRUE(state().activity.playing);
    // The main window is disabled during a reversed play, but this one has to stay enabled.
    EXPECT_TRUE(platform::isWindowEnabled(state().windows.manipControls));
    const std::uint32_t start = marksToSetUp().playStart;
    // FF must neither move the play start nor end the reversed play.
    press(transportButtons().ffButton);
    EXPECT_EQ(marksToSetUp().playStart, start);
    EXPECT_TRUE(state().activity.bufferPlayback);
    press(transportButtons().stopButton);
    // The end of the play arrives as a posted message, so the closed handle is waited for.
    waitFor([] { return bufferOutput().handle == 0; }, 2000);
    expectIdle();
}

TEST_F(ReverseClipTest, TheProgramEndingDuringAReversedPlayClosesTheOutputBeforeItsBlock)
{
    openWave(Bytes(22050, 128));
    selectClipArea("LONG", ramp(22050 * 10));
    pressRevClip();
    // Without an open output here, the checks after the destruction would prove nothing.
    ASSERT_NE(bufferOutput().handle, 0);
    // The test pumps no messages after this, so the output has to be closed by the destruction
    // itself and cannot wait for the posted end.
    platform::destroyWindow(main());
    EXPECT_EQ(bufferOutput().handle, 0);
    EXPECT_TRUE(bufferOutput().block.empty());
}

TEST_F(ReverseClipTest, AClipAreaThatCannotBeReversedGivesOneMessageAndLeavesNothingOpen)
{
    openWave(Bytes(22050, 128));
    const Bytes wave = waveFileBytes(ramp(100));
    Bytes notPcm = wave;
    // Byte 20 of the header begins the format tag, which is 1 for PCM.
    notPcm[20] = 0x11;
    // The RIFF header takes 12 bytes and the format chunk 24, so 36 bytes end just before the data
    // chunk. The RIFF size is the file's length less 8, here 28.
    Bytes noData(wave.begin(), wave.begin() + 36);
    noData[4] = 28;
    Bytes emptyData = waveFileBytes({});
    struct Case {
        const char* name;
        Bytes file;
        const char* caption;
        const char* text;
    };
    const char* notValid = "This is not a valid ClipArea.  Please try reversing another ClipArea.";
    const char* damaged = "This ClipArea has been damaged.  Please try reversing a different ClipArea.";
    for (const Case& c : {Case{"not RIFF", Bytes(100, 'x'), "ClipArea Not Valid", notValid},
                          Case{"not PCM", notPcm, "ClipArea Not Valid", notValid},
                          Case{"no data chunk", noData, "ClipArea Data Damaged", damaged},
                          Case{"an empty data chunk", emptyData, "ClipArea Data Damaged", damaged}}) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        const std::string path = selectClipArea("BAD", {});
        // The ClipArea is selected first and its file then overwritten, so the bad bytes are met
        // at the press.
        test::writeFile(path, c.file);
        pressRevClip();
        expectOnlyBox(c.caption, c.text, Icon::Information);
        expectIdle();
        EXPECT_EQ(test::readFile(path), c.file);
    }
    prompter().clear();
    selectClipArea("GOOD", ramp(100));
    // The clip is a good one, so the refusal can come from the output alone. The override is
    // lifted before the checks so that it does not outlast this press.
    platform::overrideOutputAvailable(false);  // a sound card that plays nothing
    pressRevClip();
    platform::overrideOutputAvailable(true);
    expectOnlyBox("Card Cannot Play ClipArea",
                  "The sound card installed in your system cannot reverse this ClipArea.  Please "
                  "try reversing another ClipArea.",
                  Icon::Information);
    expectIdle();

    prompter().clear();
    // No file of this name was made; a missing file gets the same message as one that is not RIFF.
    state().clipFile.selectedClipAreaPath = dir_.file("GONE.cpa");
    pressRevClip();
    expectOnlyBox("ClipArea Not Valid", notValid, Icon::Information);
    expectIdle();
}

}  // namespace
}  // namespace ardeko
