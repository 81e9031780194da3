// The waveaudio device as the windows drive it, over SDL's dummy driver (real time, into
// nothing); the cases that check the very bytes played run again in a child process whose
// SDL uses the disk driver, and the failed start in one whose SDL has no driver at all.
#include "audio/wave_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/modal_guard.h"
#include "core/program_state.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/playback_fixture.h"
#include "views/zoom_windows.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::AudioError;
using test::staircase;
using test::waveFileBytes;
using Bytes = std::vector<std::uint8_t>;

// The window procedure below is a plain function with no way to reach the fixture, so its count
// lives here. SetUp sets it back to zero for each case.
int notices = 0;

// Returns 0 for a notification it has counted and hands the other messages to the default
// procedure, so the window otherwise behaves as an ordinary one.
long noticeSink(Hwnd window, const platform::Message& message)
{
    if (message.kind == platform::MessageKind::MciNotify) {
        ++notices;
        return 0;
    }
    return platform::defWindowProc(window, message);
}

// SDL reads these from the environment when it starts its audio, so they work only in a process
// started with them. With no delay the disk driver writes as fast as it is fed, not in real time.
const std::vector<std::string> kDiskDriver{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"};
// SDL has no driver of this name, so its audio cannot start in the child.
const std::vector<std::string> kNoDriver{"SDL_AUDIODRIVER=nosuchdriver"};

// value() throws for an error that has no text, so a case naming such an error fails instead of
// comparing with nothing.
std::string textOf(AudioError error) { return platform::errorText(error).value(); }

// A hidden window that counts the notifications addressed to it.
class WaveDeviceTest : public test::PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        notices = 0;
        // The class has to be registered before a window can name it. A failed assertion leaves
        // SetUp here, with no window made.
        ASSERT_TRUE(platform::registerClass({"NoticeSink", noticeSink, platform::kWhite}));
        sink_ = platform::createWindow({"NoticeSink", "sink", platform::WindowKind::Main, {0, 0, 50, 50}, 0, false});
    }

    void TearDown() override
    {
        platform::destroyWindow(sink_);
        PlaybackTest::TearDown();
    }

    // data holds the samples alone; waveFileBytes puts the header before them.
    std::string waveFile(const std::string& name, const Bytes& data)
    {
        const std::string path = dir_.file(name);
        test::writeFile(path, waveFileBytes(data));
        return path;
    }

    // The current WaveFile as the device sees it: only its path and length matter here.
    void setCurrent(const std::string& path, std::uint32_t length)
    {
        waveToSetUp().path = path;
        waveToSetUp().lengthInSamples = length;
    }

    // Waits in two steps: first until count notifications have come, then through a pump whose
    // condition stays false, so that it runs to its limit. A surplus notification arrives in that
    // second wait and breaks the exact count the caller checks.
    void waitForNotices(int count)
    {
        waitFor([&] { return notices >= count; });
        platform::pumpMessagesUntil([] { return false; }, 100);
    }

    // The size is asserted first because lastBox needs a box to return. A failed assertion leaves
    // only this helper; the calling case goes on.
    void expectOneAudioErrorBox(const std::string& text)
    {
        ASSERT_EQ(prompter().boxes().size(), 1u);
        const platform::MessageBoxRequest box = prompter().lastBox();
        EXPECT_EQ(box.caption, "Audio Error");
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, platform::Icon::Information);
        EXPECT_EQ(box.buttons, platform::Buttons::Ok);
        EXPECT_TRUE(prompter().beepBefore(0));
        expectNoBusyCursor();
    }

    // Every way out of a device operation takes its hourglass down again.
    void expectNoBusyCursor()
    {
        // Depth and cursor are checked separately: a depth of 0 with the hourglass still showing
        // would otherwise pass.
        EXPECT_EQ(state().activity.busyDepth, 0);
        EXPECT_NE(platform::currentCursor(), platform::kHourglassCursor);
    }

    Hwnd sink_ = 0;
};

TEST_F(WaveDeviceTest, ErrorBoxShowsTheDeviceTextOrTheFallbackAndEnablesTheWindows)
{
    struct Case {
        AudioError error;
        std::string text;
    };
    // 999 is cast from outside the named errors and takes the fallback sentence; the first case
    // takes the device's own text.
    const std::vector<Case> cases = {
        {AudioError::CannotOpenFile, textOf(AudioError::CannotOpenFile)},
        {static_cast<AudioError>(999), "An error occured in Ardeko.  Please try this operation again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompter().clear();
        // Disabled beforehand, so that finding them enabled afterwards proves ReportAudioError did
        // it.
        disableWindows();
        ReportAudioError(c.error);
        expectOneAudioErrorBox(c.text);
        EXPECT_EQ(playWindowsEnabled(), std::vector<bool>(5, true));
        EXPECT_TRUE(platform::isWindowEnabled(state().windows.manipControls));
    }
}

TEST_F(WaveDeviceTest, PlayedFileIsTheWaveFileUntilEditedThenTheNewestEditLevel)
{
    struct Case {
        bool unaltered;
        std::int16_t count;
        std::string file;
    };
    // An unaltered WaveFile plays its own path even with a count of 2. Once altered, count n picks
    // levelFile[n - 1], so 3 gives level3.wav, and a count of 0 still gives the first level.
    const std::vector<Case> cases = {
        {true, 2, "current.wav"}, {false, 0, "level1.wav"}, {false, 1, "level1.wav"},
        {false, 2, "level2.wav"}, {false, 3, "level3.wav"},
    };
    waveToSetUp().path = "current.wav";
    editsToSetUp().levelFile[0] = "level1.wav";
    editsToSetUp().levelFile[1] = "level2.wav";
    editsToSetUp().levelFile[2] = "level3.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        editsToSetUp().unaltered = c.unaltered;
        editsToSetUp().count = c.count;
        EXPECT_EQ(playedFile(), c.file);
    }
}

TEST_F(WaveDeviceTest, PlayRangeStartsTheProgressTimerAndEndsWithOneNotification)
{
    // The current path names no file: an altered WaveFile plays its Edit Level file.
    setCurrent(dir_.file("gone.wav"), 2205);
    editsToSetUp().unaltered = false;
    editsToSetUp().count = 2;
    // Count 2 means the second level, levelFile[1]. It is the one file here that exists, so a
    // start that succeeds must have chosen it.
    editsToSetUp().levelFile[1] = waveFile("level2.wav", staircase(2205));

    ASSERT_EQ(PlayRange(sink_, 0, 2205), 1);
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_TRUE(state().activity.playing);
    // PlayRange leaves the device open while the sound runs; the id kept here is what
    // CloseWaveDevice later clears.
    EXPECT_NE(state().activity.mciDevice, 0);
    EXPECT_TRUE(platform::isTimerRunning(state().windows.compressedView, state().activity.playTimerId));
    expectNoBusyCursor();
    waitForNotices(1);
    EXPECT_EQ(notices, 1);
}

TEST_F(WaveDeviceTest, FailedOpenShowsOneBoxAndChangesNothing)
{
    setCurrent(dir_.file("missing.wav"), 2205);
    EXPECT_EQ(OpenWaveDevice(waveToSetUp().path), 0);
    expectOneAudioErrorBox(textOf(AudioError::CannotOpenFile));

    // The box check wants exactly one box, so the record is cleared before each of the three ways
    // to open the missing file.
    prompter().clear();
    EXPECT_EQ(PlayRange(sink_, 0, 2205), 0);
    expectOneAudioErrorBox(textOf(AudioError::CannotOpenFile));
    EXPECT_EQ(state().activity.mciDevice, 0);
    EXPECT_FALSE(state().activity.playing);
    EXPECT_FALSE(platform::isTimerRunning(state().windows.compressedView, state().activity.playTimerId));

    prompter().clear();
    EXPECT_EQ(PlayClipAreaFile(sink_, waveToSetUp().path), 0);
    expectOneAudioErrorBox(textOf(AudioError::CannotOpenFile));
    EXPECT_FALSE(state().activity.clipAreaPlaying);
}

// With no sound output every open succeeds and every start fails.
TEST_F(WaveDeviceTest, FailedStartClosesTheDeviceWithOneBox)
{
    // The parent process stops here, having had the case run again in a child with kNoDriver; what
    // follows runs only in that child.
    if (!test::continueInChildProcess(kNoDriver)) return;
    setCurrent(waveFile("tone.wav", staircase(2205)), 2205);
    // PlayZoomed takes its span from the marks, so the end mark must be set for it to have
    // something to start.
    marksToSetUp().endMark = 2205;
    struct Case {
        const char* name;
        std::function<int()> start;
    };
    // The starts are held as functions so that each runs inside its own pass, after the boxes are
    // cleared and the windows disabled.
    const std::vector<Case> cases = {
        {"PlayRange", [&] { return PlayRange(sink_, 0, 2205); }},
        {"PlayZoomed", [&] { return PlayZoomed(sink_); }},
        {"PlayClipAreaFile", [&] { return PlayClipAreaFile(sink_, waveToSetUp().path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        disableWindows();
        EXPECT_EQ(c.start(), 0);
        expectOneAudioErrorBox(textOf(AudioError::NoOutputDevice));
        EXPECT_EQ(state().activity.mciDevice, 0);
        EXPECT_FALSE(state().activity.playing);
        EXPECT_FALSE(state().activity.clipAreaPlaying);
        EXPECT_EQ(playWindowsEnabled(), std::vector<bool>(5, true));
    }
    // Gives a notification from a start that failed the time to arrive, since the count of 0 would
    // prove nothing right after the calls.
    platform::pumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(notices, 0);
}

TEST_F(WaveDeviceTest, StopLeavesTheDeviceOpenUntilItsNotificationCloseClearsTheId)
{
    setCurrent(waveFile("long.wav", staircase(22050 * 5)), 22050 * 5);
    ASSERT_EQ(PlayRange(sink_, 0, 22050 * 5), 1);
    // A copy of the id, because CloseWaveDevice zeroes the one in the state and the last step
    // needs the old one.
    const auto device = state().activity.mciDevice;
    EXPECT_EQ(StopDevice(device), 1);
    EXPECT_EQ(state().activity.mciDevice, device);
    expectNoBusyCursor();
    waitForNotices(1);
    EXPECT_EQ(notices, 1);
    CloseWaveDevice();
    EXPECT_EQ(state().activity.mciDevice, 0);
    CloseWaveDevice();  // nothing open: nothing to report
    EXPECT_TRUE(prompter().boxes().empty());

    EXPECT_EQ(StopDevice(device), 0);  // closed: the device no longer knows it
    expectOneAudioErrorBox(textOf(AudioError::UnknownDevice));
}

TEST_F(WaveDeviceTest, ClipAreaPlaysWholeAndSetsItsFlag)
{
    ASSERT_EQ(PlayClipAreaFile(sink_, waveFile("clip.cpa", staircase(1000))), 1);
    EXPECT_TRUE(state().activity.clipAreaPlaying);
    EXPECT_NE(state().activity.mciDevice, 0);
    // A ClipArea has its own flag; the one for playing the WaveFile must not be raised with it.
    EXPECT_FALSE(state().activity.playing);
    waitForNotices(1);
    EXPECT_EQ(notices, 1);
}

TEST_F(WaveDeviceTest, DeleteRangeSavesTheSourceLessTheRange)
{
    const Bytes data = staircase(3000);
    const std::string source = waveFile("source.wav", data);
    ASSERT_EQ(saveWithRangeDeleted(source, 100, 1300, dir_.file("scratch.wav")), 1);
    Bytes kept = data;
    // The range is half open: bytes 100 to 1299 go, 1200 of them, and 1800 of the 3000 remain.
    kept.erase(kept.begin() + 100, kept.begin() + 1300);
    EXPECT_EQ(test::readFile(dir_.file("scratch.wav")), waveFileBytes(kept));
    // The result goes to the scratch file alone; the source must still hold all 3000 bytes.
    EXPECT_EQ(test::readFile(source), waveFileBytes(data));
    EXPECT_TRUE(prompter().boxes().empty());

    struct Case {
        std::string source, scratch;
        AudioError error;
    };
    // One case fails on reading and the other on writing, and neither may leave a scratch file
    // behind.
    const std::vector<Case> cases = {
        {dir_.file("missing.wav"), dir_.file("scratch2.wav"), AudioError::CannotOpenFile},
        {source, dir_.file("no/such/dir/scratch2.wav"), AudioError::CannotSave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scratch);
        prompter().clear();
        EXPECT_EQ(saveWithRangeDeleted(c.source, 0, 10, c.scratch), 0);
        expectOneAudioErrorBox(textOf(c.error));
        EXPECT_FALSE(std::filesystem::exists(c.scratch));
    }
}

TEST_F(WaveDeviceTest, RecordsIntoANewElementAndSavesIt)
{
    // One 8-bit channel makes a frame of 1 byte, so 11025 samples a second are also 11025 bytes a
    // second.
    const platform::PcmFormat mono8{1, 1, 11025, 11025, 1, 8};
    ASSERT_EQ(OpenWaveDevice(""), 1);
    const auto device = state().activity.mciDevice;
    ASSERT_EQ(SetRecordingFormat(device, mono8), 1);
    ASSERT_EQ(DeviceRecord(sink_, device), 1);
    platform::pumpMessagesUntil([] { return false; }, 100);
    ASSERT_EQ(StopDevice(device), 1);
    waitForNotices(1);
    EXPECT_EQ(notices, 1);
    const std::string saved = dir_.file("recorded.wav");
    ASSERT_EQ(SaveDevice(device, saved), 1);
    const Bytes file = test::readFile(saved);
    // Asserted before the next line steps 44 bytes in, past the header; more than 44 also means
    // that some sound was recorded.
    ASSERT_GT(file.size(), 44u);
    // What was recorded cannot be known beforehand, so the file is compared with one built from
    // its own samples. That checks the header, its rate and its lengths.
    EXPECT_EQ(file, waveFileBytes(Bytes(file.begin() + 44, file.end()), 11025));
    EXPECT_TRUE(prompter().boxes().empty());

    // A device on a file holds sound already: it records nothing and keeps its format.
    CloseWaveDevice();
    ASSERT_EQ(OpenWaveDevice(saved), 1);
    EXPECT_EQ(SetRecordingFormat(state().activity.mciDevice, mono8), 0);
    expectOneAudioErrorBox(textOf(AudioError::NotNewElement));
    prompter().clear();
    EXPECT_EQ(DeviceRecord(sink_, state().activity.mciDevice), 0);
    expectOneAudioErrorBox(textOf(AudioError::NotNewElement));
}

// --- The very bytes played ------------------------------------------------------------------

TEST_F(WaveDeviceTest, PlayRangeAndPlayZoomedPlayExactlyTheirSpanOfThePlayedFile)
{
    if (!test::continueInChildProcess(kDiskDriver)) return;
    const Bytes original = staircase(4000);
    Bytes edited = staircase(4000);
    // Each byte becomes its complement, 0 turning into 255. No byte equals its own complement, so
    // playing the wrong file cannot pass for the right one.
    for (std::uint8_t& b : edited) b = static_cast<std::uint8_t>(255 - b);
    setCurrent(waveFile("current.wav", original), 4000);
    editsToSetUp().levelFile[0] = waveFile("level1.wav", edited);
    marksToSetUp().beginMark = 1000;
    marksToSetUp().endMark = 3000;
    const ZoomWindows& w = zoomWindows();

    struct Case {
        const char* name;
        bool unaltered;
        bool zoomLeft, zoomRight;
        std::function<int()> start;
        const Bytes& file;
        std::size_t from, to;
    };
    // The marks give 1000 to 3000. A visible left zoom window replaces the begin with 1500 and a
    // visible right one the end with 2500; PlayRange takes its span as given and ignores both.
    const std::vector<Case> cases = {
        {"range", true, false, false, [&] { return PlayRange(sink_, 200, 3700); }, original, 200, 3700},
        {"edited", false, false, false, [&] { return PlayRange(sink_, 200, 3700); }, edited, 200, 3700},
        {"marks", true, false, false, [&] { return PlayZoomed(sink_); }, original, 1000, 3000},
        {"left", true, true, false, [&] { return PlayZoomed(sink_); }, original, 1500, 3000},
        {"right", true, false, true, [&] { return PlayZoomed(sink_); }, original, 1000, 2500},
        {"both", true, true, true, [&] { return PlayZoomed(sink_); }, original, 1500, 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the start so that the output has its reader from the first byte; each case
        // has a FIFO of its own name.
        const test::DiskAudioCapture capture(dir_.file(std::string(c.name) + ".fifo"));
        notices = 0;
        editsToSetUp().unaltered = c.unaltered;
        platform::showWindow(w.zoomLeft, c.zoomLeft ? platform::Show::Show : platform::Show::Hide);
        platform::showWindow(w.zoomRight, c.zoomRight ? platform::Show::Show : platform::Show::Hide);
        // A zoom window takes its copy of the mark when shown; the drags then move it.
        marksToSetUp().zoomedBegin = 1500;
        marksToSetUp().zoomedEnd = 2500;
        ASSERT_EQ(c.start(), 1);
        waitForNotices(1);
        CloseWaveDevice();
        // The sink window only counts the notification, so the case itself does the closing and
        // lowers the flag before the next pass.
        state().activity.playing = false;
        const Bytes span(c.file.begin() + c.from, c.file.begin() + c.to);
        const Bytes played = capture.bytes();
        // 0x80 is the midpoint of unsigned 8-bit sound, its silence.
        const std::vector<std::size_t> copies = test::copiesAfterSilence(played, span, 0x80);
        ASSERT_EQ(copies.size(), 1u);
        // Only silence may follow the copy, so a play that ran past the end of its span fails
        // here.
        EXPECT_TRUE(std::all_of(played.begin() + copies[0] + span.size(), played.end(),
                                [](std::uint8_t b) { return b == 0x80; }));
    }
}

}  // namespace
}  // namespace ardeko
