// The waveaudio device and waveform output over real SDL drivers. The dummy driver plays
// in real time into nothing; the cases that check the very bytes played run again in a
// child process whose SDL uses the disk driver, which writes what was played to a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/sound/audio.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/child_process.h"
#include "support/temp_dir.h"


namespace ardeko::platform {
namespace {

using test::readFile;
using test::staircase;
using test::TempDir;
using test::waveFileBytes;
using test::writeFile;
using Bytes = std::vector<std::uint8_t>;

// One notification as the window received it. Tests compare whole lists of these, so a surplus,
// missing or misordered notification fails as surely as a wrong code.
struct Notice {
    MessageKind kind;
    int id;
    int code;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// Global because a window procedure is a plain function with no test object at hand. It grows only
// while messages are pumped, and a test that starts a second sound clears it first.
std::vector<Notice> notices;

// Keeps the two audio notifications and leaves all other messages to the default handling.
long sinkProc(Hwnd window, const Message& message)
{
    if (message.kind == MessageKind::MciNotify || message.kind == MessageKind::WaveOutDone) {
        notices.push_back({message.kind, message.id, message.code});
        return 0;
    }
    return defWindowProc(window, message);
}

Notice mciNotice(AudioId device, MciNotifyCode code)
{
    return {MessageKind::MciNotify, device, static_cast<int>(code)};
}

// A block that ended normally or was stopped carries code 0; one that lost its output carries the
// Failure code instead.
Notice doneNotice(AudioId output) { return {MessageKind::WaveOutDone, output, 0}; }

PcmFormat pcm(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits)
{
    // Whole bytes per frame: 2 channels of 16 bits give 4, and at 44100 frames a second 176400
    // bytes a second. The division rounds down, so mono 12 bit gives 1; such formats are passed
    // only where a refusal is expected.
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {1, channels, rate, rate * align, align, bits};
}

// A hidden window that collects the devices' notifications.
class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        notices.clear();
        // The class registration outlasts a single test, so only the first test in the process
        // does it.
        if (!isClassRegistered("AudioSink")) {
            ASSERT_TRUE(registerClass({"AudioSink", sinkProc, kWhite}));
        }
        sink_ = createWindow({"AudioSink", "sink", WindowKind::Main, {0, 0, 200, 100}, 0, false});
        ASSERT_NE(sink_, 0u);
    }

    void TearDown() override
    {
        // Devices are closed while the sink still exists, since closing one that plays sends it a
        // notification. The final pump then drains what is queued, so that nothing reaches the
        // next test. Errors are ignored: a test may have closed a device itself.
        for (AudioId device : opened_) close(device);
        destroyWindow(sink_);
        processPendingMessages();
    }

    // Writes `data` behind a WAVE header for `format` and returns the path. A second call with the
    // same name overwrites the file.
    std::string waveFile(const std::string& name, const Bytes& data, const PcmFormat& format)
    {
        const std::string path = dir_.file(name);
        writeFile(path, waveFileBytes(data, format.samplesPerSecond, format.channels,
                                      format.bitsPerSample));
        return path;
    }

    // Opens an element that TearDown will close; an empty path gives a new, untitled element. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value, so after
    // a failure the caller goes on with the id it got.
    AudioId open(const std::string& path)
    {
        const AudioOpenResult result = openWaveElement(path);
        EXPECT_TRUE(result.ok()) << errorText(result.error).value_or("?");
        EXPECT_NE(result.id, 0);
        if (result.ok()) opened_.push_back(result.id);
        return result.id;
    }

    // After this, positions passed to play and deleteRange count frames instead of milliseconds.
    AudioId openSamples(const std::string& path)
    {
        const AudioId device = open(path);
        EXPECT_EQ(setTimeFormatSamples(device), AudioError::None);
        return device;
    }

    // Waits until `count` notifications have arrived, then a little longer, so that a
    // second notification for the same start would be seen.
    void waitForNotices(std::size_t count)
    {
        // An ASSERT in a helper leaves only the helper, so after a timeout the test still runs on
        // to its own comparison of the list.
        ASSERT_TRUE(pumpMessagesUntil([&] { return notices.size() >= count; }, 10000))
            << "notifications: " << notices.size();
        // The condition is never true, so this pumps for the full 100 ms.
        pumpMessagesUntil([] { return false; }, 100);
    }

    TempDir dir_;
    Hwnd sink_ = 0;
    std::vector<AudioId> opened_;
};

// --- Opening and the error texts ----------------------------------------------------------

TEST_F(AudioDeviceTest, OpenRefusesWhatIsNoPlayableWaveFile)
{
    Bytes notRiff = staircase(100);
    Bytes aLaw = waveFileBytes(staircase(100));
    // The format chunk's content starts at byte 20, after 12 bytes of RIFF header and 8 of chunk
    // header. Its first field is the little-endian tag, so changing this one byte turns plain PCM,
    // 1, into A-law.
    aLaw[20] = 6;  // format tag
    // 99 bytes make 33 whole frames of three bytes, so the sample width is the only thing to
    // refuse.
    Bytes twentyFourBit = waveFileBytes(staircase(99), 22050, 1, 24);
    Bytes noData = waveFileBytes({});
    // 36 bytes are the RIFF header (12) and the complete format chunk (24), with nothing after
    // them.
    noData.resize(36);  // the data chunk header is cut off

    struct Case {
        const char* name;
        std::optional<Bytes> content;  // none: no file at all
        AudioError error;
    };
    const std::vector<Case> cases = {
        {"missing.wav", std::nullopt, AudioError::CannotOpenFile},
        {"text.wav", notRiff, AudioError::NotWaveFile},
        {"nodata.wav", noData, AudioError::NotWaveFile},
        {"alaw.wav", aLaw, AudioError::UnsupportedFormat},
        {"24bit.wav", twentyFourBit, AudioError::UnsupportedFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content) writeFile(dir_.file(c.name), *c.content);
        const AudioOpenResult result = openWaveElement(dir_.file(c.name));
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.id, 0);
        EXPECT_TRUE(errorText(result.error).has_value());
    }
    // A directory exists but cannot be opened as a file, so it gives the same error as a missing
    // one.
    EXPECT_EQ(openWaveElement(dir_.path().string()).error, AudioError::CannotOpenFile);
    // A FIFO put where the file was is refused at once: opening it to read would wait for
    // a writer forever.
    const std::string fifo = dir_.file("swapped.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openWaveElement(fifo).error, AudioError::CannotOpenFile);
}

// The device holds a file's samples as the WAVE reader does: a 12-bit file as 16-bit
// frames, the extensible layout as plain PCM; every other format is refused.
TEST_F(AudioDeviceTest, OpenHoldsTheFormatsTheReaderHoldsAndRefusesTheRest)
{
    for (const test::FormatCase& c : test::formatCases()) {
        SCOPED_TRACE(c.name);
        // Forty whole frames in the file's own layout, whatever its frame size.
        const Bytes data = staircase(40u * c.fields.blockAlign);
        writeFile(dir_.file("case.wav"), test::waveFileOfFormat(data, c.fields));
        const AudioOpenResult result = openWaveElement(dir_.file("case.wav"));
        if (!c.held) {
            EXPECT_EQ(result.error, AudioError::UnsupportedFormat);
            continue;
        }
        ASSERT_EQ(result.error, AudioError::None);
        // This id did not come through open(), so it is handed to TearDown here.
        opened_.push_back(result.id);
        ASSERT_EQ(setTimeFormatSamples(result.id), AudioError::None);
        // Removing one frame shows the frame size the device works with: a wrong size would cut at
        // the wrong byte and shift everything in the saved file.
        ASSERT_EQ(deleteRange(result.id, 0, 1), AudioError::None);  // the first frame
        ASSERT_EQ(save(result.id, dir_.file("saved.wav")), AudioError::None);
        const Bytes rest(data.begin() + c.fields.blockAlign, data.end());
        // The saved header names the held format, not the file's: a 12-bit input comes back as 16
        // bit with its remaining 39 frames unchanged.
        EXPECT_EQ(readFile(dir_.file("saved.wav")), waveFileBytes(rest, 22050, c.heldChannels, c.heldBits));
    }
}

TEST_F(AudioDeviceTest, EveryErrorHasATextButNoneAndUnknownCodes)
{
    // Walks the codes from 1, just after None, up to SizeLimit. A code added after SizeLimit is
    // not covered until this bound moves.
    for (int code = 1; code <= static_cast<int>(AudioError::SizeLimit); ++code)
        EXPECT_TRUE(errorText(static_cast<AudioError>(code)).has_value()) << code;
    EXPECT_FALSE(errorText(AudioError::None).has_value());
    EXPECT_FALSE(errorText(static_cast<AudioError>(999)).has_value());
}

// Once closed, an id must fail in each call that takes it, without sending a notification or
// writing a file.
TEST_F(AudioDeviceTest, ClosedOrUnknownDevicesAreRefused)
{
    const AudioId device = open(waveFile("a.wav", staircase(100), pcm(22050, 1, 8)));
    ASSERT_EQ(close(device), AudioError::None);
    // The id is dead, so TearDown has nothing left to close.
    opened_.clear();
    EXPECT_EQ(play(device, 0, std::nullopt, sink_), AudioError::UnknownDevice);
    EXPECT_EQ(stop(device), AudioError::UnknownDevice);
    EXPECT_EQ(close(device), AudioError::UnknownDevice);
    EXPECT_EQ(deleteRange(device, 0, 1), AudioError::UnknownDevice);
    EXPECT_EQ(save(device, dir_.file("b.wav")), AudioError::UnknownDevice);
    EXPECT_FALSE(playPosition(device).has_value());
    EXPECT_EQ(waveOutStop(1234), AudioError::UnknownDevice);
}

// Opening the same path twice must give two devices, since the id is what ties a notification to
// its source.
TEST_F(AudioDeviceTest, EachOpenDeviceHasItsOwnId)
{
    const std::string path = waveFile("a.wav", staircase(100), pcm(22050, 1, 8));
    const AudioId first = open(path);
    const AudioId second = open(path);
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
}

// --- Notifications (dummy driver: real time, into nothing) -------------------------------

TEST_F(AudioDeviceTest, APlayRunToItsEndNotifiesSuccessfulOnce)
{
    // 1102 frames at 22050 a second last about 50 ms. The position afterwards equals the element's
    // length: a finished play does not rewind.
    const AudioId device = openSamples(waveFile("a.wav", staircase(1102), pcm(22050, 1, 8)));
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Successful)});
    EXPECT_EQ(playPosition(device), 1102u);
}

TEST_F(AudioDeviceTest, TheFeederSleepsWhileTheOutputHasEnoughAhead)
{
    // Half a second of sound in real time, more than the read-ahead holds: a feeder that
    // polled the ring every millisecond would wake hundreds of times, one that waits for
    // room a few times.
    const std::size_t frames = 44100 / 2;
    const AudioId device = openSamples(waveFile("half.wav", staircase(frames * 4), pcm(44100, 2, 16)));
    // The counter keeps running across plays, so only the difference belongs to this one.
    const std::uint64_t before = outputFeederWakeups();
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(playPosition(device), frames);
    // Polling each millisecond would wake the feeder about 500 times in this half second; 50
    // leaves ample room for scheduling jitter.
    EXPECT_LE(outputFeederWakeups() - before, 50u);
}

TEST_F(AudioDeviceTest, StopEndsThePlayWithOneAbortedAndIsHarmlessWhenIdle)
{
    // Five seconds of sound, so that the stop surely comes before the natural end.
    const AudioId device = openSamples(waveFile("a.wav", staircase(22050 * 5), pcm(22050, 1, 8)));
    EXPECT_EQ(stop(device), AudioError::None);
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    ASSERT_EQ(stop(device), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Aborted)});
    // A position short of the end shows that the sound was cut off, not merely reported as
    // aborted.
    EXPECT_LT(*playPosition(device), 22050u * 5);
    EXPECT_EQ(stop(device), AudioError::None);
    // Gives a wrongly sent second notification time to arrive before the count is checked.
    pumpMessagesUntil([] { return false; }, 100);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(AudioDeviceTest, NothingToPlayNotifiesSuccessfulAtOnce)
{
    const AudioId device = openSamples(waveFile("a.wav", staircase(1000), pcm(22050, 1, 8)));
    // Three ways to have nothing to play: an empty range, an end before its start, and a start
    // beyond the 1000 frames. Each play is complete at once, so the next one supersedes nothing
    // and all three report success.
    ASSERT_EQ(play(device, 500, 500, sink_), AudioError::None);
    ASSERT_EQ(play(device, 700, 600, sink_), AudioError::None);
    ASSERT_EQ(play(device, 5000, std::nullopt, sink_), AudioError::None);
    waitForNotices(3);
    EXPECT_EQ(notices, std::vector(3, mciNotice(device, MciNotifyCode::Successful)));
}

TEST_F(AudioDeviceTest, ANewPlaySupersedesThePendingOne)
{
    const AudioId device = openSamples(waveFile("a.wav", staircase(22050 * 5), pcm(22050, 1, 8)));
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    // The second range lasts 20 ms. The first play must give its Superseded notice before the
    // second reports success; a receiver that saw them the other way round would take the new play
    // for the one that was dropped.
    ASSERT_EQ(play(device, 0, 441, sink_), AudioError::None);
    waitForNotices(2);
    EXPECT_EQ(notices, (std::vector{mciNotice(device, MciNotifyCode::Superseded),
                                    mciNotice(device, MciNotifyCode::Successful)}));
}

TEST_F(AudioDeviceTest, ClosingAPlayingDeviceNotifiesAbortedAndAnIdleOneNothing)
{
    const std::string path = waveFile("a.wav", staircase(22050 * 5), pcm(22050, 1, 8));
    // The idle device is closed first. Had that sent a notification, it would stand ahead of the
    // single Aborted expected below.
    const AudioId idle = open(path);
    ASSERT_EQ(close(idle), AudioError::None);
    const AudioId playing = openSamples(path);
    ASSERT_EQ(play(playing, 0, std::nullopt, sink_), AudioError::None);
    ASSERT_EQ(close(playing), AudioError::None);
    // Both devices are closed already.
    opened_.clear();
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(playing, MciNotifyCode::Aborted)});
}

TEST_F(AudioDeviceTest, ABlockPlaysToItsEndOrIsStoppedWithOneDoneEach)
{
    const Bytes block = staircase(2205);
    const AudioOpenResult played = waveOutPlay(block.data(), block.size(), pcm(22050, 1, 8), sink_);
    ASSERT_TRUE(played.ok());
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{doneNotice(played.id)});
    // Stopping a block that has already finished is no error: the output stays known until it is
    // closed.
    EXPECT_EQ(waveOutStop(played.id), AudioError::None);
    EXPECT_EQ(waveOutClose(played.id), AudioError::None);

    notices.clear();
    // Ten seconds, so that the stop lands while the block still plays. A stopped block reports the
    // same done notification as a finished one, so the receiver cannot tell them apart by its
    // code.
    const Bytes longBlock = staircase(22050 * 10);
    const AudioOpenResult stopped = waveOutPlay(longBlock.data(), longBlock.size(), pcm(22050, 1, 8), sink_);
    ASSERT_TRUE(stopped.ok());
    EXPECT_EQ(waveOutStop(stopped.id), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{doneNotice(stopped.id)});
    EXPECT_EQ(waveOutClose(stopped.id), AudioError::None);
    // Closing gives up the id, so a second close finds no output.
    EXPECT_EQ(waveOutClose(stopped.id), AudioError::UnknownDevice);
}

TEST_F(AudioDeviceTest, AnEmptyBlockIsDoneAtOnceAndABadFormatRefused)
{
    // No data pointer is needed when the size is 0; the caller still gets an output that notifies
    // and has to be closed.
    const AudioOpenResult empty = waveOutPlay(nullptr, 0, pcm(22050, 1, 8), sink_);
    ASSERT_TRUE(empty.ok());
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{doneNotice(empty.id)});
    EXPECT_EQ(waveOutClose(empty.id), AudioError::None);

    const Bytes block = staircase(100);
    EXPECT_EQ(waveOutPlay(block.data(), block.size(), pcm(22050, 3, 8), sink_).error,
              AudioError::UnsupportedFormat);
}

TEST_F(AudioDeviceTest, AnOutputLostMidPlayEndsThePlayOrBlockWithOneFailure)
{
    // Ten seconds each: only the lost output can end them within the wait.
    const AudioId device = openSamples(waveFile("a.wav", staircase(22050 * 10), pcm(22050, 1, 8)));
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    simulateOutputLoss(true);
    waitForNotices(1);
    // The simulated loss lasts until it is switched off, so it must end before the next output is
    // started.
    simulateOutputLoss(false);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Failure)});

    notices.clear();
    const Bytes block = staircase(22050 * 10);
    const AudioOpenResult output = waveOutPlay(block.data(), block.size(), pcm(22050, 1, 8), sink_);
    ASSERT_TRUE(output.ok());
    simulateOutputLoss(true);
    waitForNotices(1);
    simulateOutputLoss(false);
    // Unlike a normal end, the done notification carries a code here, so doneNotice() does not
    // fit.
    EXPECT_EQ(notices, (std::vector{Notice{MessageKind::WaveOutDone, output.id,
                                           static_cast<int>(MciNotifyCode::Failure)}}));
    EXPECT_EQ(waveOutClose(output.id), AudioError::None);

    // The device plays again.
    notices.clear();
    // The same device is used, without reopening: a lost output ends the play but leaves the
    // element usable.
    ASSERT_EQ(play(device, 0, 441, sink_), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Successful)});
}

// --- Editing and saving the element ----------------------------------------------------------

Bytes without(Bytes bytes, std::size_t from, std::size_t to)
{
    // The range is in bytes and half open: `from` goes, `to` stays. The vector was passed by
    // value, so the caller's data is unchanged.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                bytes.begin() + static_cast<std::ptrdiff_t>(to));
    return bytes;
}

TEST_F(AudioDeviceTest, DeletedRangesAreMissingFromTheSavedFile)
{
    struct Case {
        PcmFormat format;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> deletes;  // frames
        // Byte ranges for the same deletes: in 16-bit stereo, frames 10 to 20 are bytes 40 to 80.
        // An end past the element is clipped, so 9999 in 8-bit stereo becomes frame 500, byte
        // 1000.
        std::vector<std::pair<std::size_t, std::size_t>> removedBytes;  // applied in order
    };
    const std::vector<Case> cases = {
        {pcm(22050, 1, 8), {{100, 250}}, {{100, 250}}},
        // The second delete spans the seam the first one left.
        {pcm(11025, 1, 8), {{100, 200}, {50, 150}}, {{100, 200}, {50, 150}}},
        {pcm(44100, 2, 16), {{10, 20}}, {{40, 80}}},
        // An end past the element stops at its end; an empty range removes nothing.
        {pcm(22050, 2, 8), {{300, 9999}, {10, 10}}, {{600, 1000}}},
    };
    const Bytes data = staircase(1000);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const AudioId device = openSamples(waveFile("in.wav", data, c.format));
        // Each range counts in the element as the earlier deletes left it. After frames 100 to 200
        // are gone, deleting 50 to 150 takes the original frames 50 to 100 and 200 to 250.
        for (auto [from, to] : c.deletes) ASSERT_EQ(deleteRange(device, from, to), AudioError::None);
        ASSERT_EQ(save(device, dir_.file("out.wav")), AudioError::None);
        Bytes expected = data;
        for (auto [from, to] : c.removedBytes) expected = without(expected, from, to);
        EXPECT_EQ(readFile(dir_.file("out.wav")),
                  waveFileBytes(expected, c.format.samplesPerSecond, c.format.channels,
                                c.format.bitsPerSample));
    }
}

TEST_F(AudioDeviceTest, PositionsAreMillisecondsUntilTheTimeFormatIsSamples)
{
    const Bytes data = staircase(4000);
    // At 2000 frames a second a millisecond is two frames, so mixing up the units would change the
    // result: the later delete of 0 to 10 removes 10 frames, where milliseconds would remove 20.
    const AudioId device = open(waveFile("in.wav", data, pcm(2000, 1, 8)));
    ASSERT_EQ(deleteRange(device, 100, 200), AudioError::None);  // frames 200 .. 400
    ASSERT_EQ(setTimeFormatSamples(device), AudioError::None);
    ASSERT_EQ(deleteRange(device, 0, 10), AudioError::None);
    ASSERT_EQ(save(device, dir_.file("out.wav")), AudioError::None);
    EXPECT_EQ(readFile(dir_.file("out.wav")), waveFileBytes(without(without(data, 200, 400), 0, 10), 2000));
}

TEST_F(AudioDeviceTest, SavingOverTheElementsOwnFileKeepsPlayingItsOldData)
{
    const Bytes data = staircase(600);
    const std::string path = waveFile("in.wav", data, pcm(22050, 1, 8));
    const AudioId device = openSamples(path);
    ASSERT_EQ(deleteRange(device, 0, 100), AudioError::None);
    ASSERT_EQ(save(device, path), AudioError::None);
    // The second save shows that the device still works from its old data plus the edit. Reading
    // the replaced file afresh and applying the delete again would lose another 100 frames.
    ASSERT_EQ(save(device, dir_.file("again.wav")), AudioError::None);
    EXPECT_EQ(readFile(path), waveFileBytes(without(data, 0, 100)));
    EXPECT_EQ(readFile(dir_.file("again.wav")), readFile(path));
}

// Another program cuts the file short while it plays: the play ends early, with one
// Successful notification, and the process goes on (a mapping of the file would fault).
TEST_F(AudioDeviceTest, AFileThatShrinksWhilePlayingEndsThePlayEarly)
{
    constexpr std::uint32_t kFrames = 44100 * 10;  // ten seconds
    const std::string path = waveFile("long.wav", Bytes(kFrames * 4, 0x11), pcm(44100, 2, 16));
    const AudioId device = openSamples(path);
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    // Lets the play get under way, so that the file is cut beneath a running feeder.
    pumpMessagesUntil([] { return false; }, 100);
    // Keeps the 44-byte header and 4002 bytes of data: 1000 whole frames of four bytes and two
    // bytes over, which make no frame.
    ASSERT_EQ(::truncate(path.c_str(), 44 + 4002), 0);  // half a frame at the end
    const auto cut = std::chrono::steady_clock::now();
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Successful)});
    // Almost ten seconds of sound were still to come, so an end within three can only stem from
    // the cut.
    EXPECT_LT(std::chrono::steady_clock::now() - cut, std::chrono::seconds(3));
    EXPECT_LT(*playPosition(device), kFrames / 2);

    // What it no longer holds cannot be saved either; the target stays as it was.
    writeFile(dir_.file("kept.wav"), {1, 2, 3});
    // The save must find out that the source is short before it replaces the target.
    EXPECT_EQ(save(device, dir_.file("kept.wav")), AudioError::CannotSave);
    EXPECT_EQ(readFile(dir_.file("kept.wav")), (Bytes{1, 2, 3}));
}

TEST_F(AudioDeviceTest, AFailedSaveReportsItAndLeavesTheTargetAlone)
{
    const AudioId device = openSamples(waveFile("in.wav", staircase(100), pcm(22050, 1, 8)));
    // One target lies in a folder that does not exist, the other is itself a directory, which must
    // still be there afterwards.
    EXPECT_EQ(save(device, dir_.file("no/such/dir.wav")), AudioError::CannotSave);
    EXPECT_EQ(save(device, dir_.path().string()), AudioError::CannotSave);
    EXPECT_TRUE(std::filesystem::is_directory(dir_.path()));
}

// --- Recording (dummy driver: silence) --------------------------------------------------------

TEST_F(AudioDeviceTest, ARecordingRunsUntilStoppedAndSavesInTheRecordingFormat)
{
    const AudioId device = open("");
    ASSERT_EQ(setTimeFormatSamples(device), AudioError::None);
    // The format must be set before recording starts; once the element holds a recording it is
    // fixed, as the last check shows.
    ASSERT_EQ(setElementFormat(device, pcm(11025, 2, 8)), AudioError::None);
    ASSERT_EQ(record(device, sink_), AudioError::None);
    // While recording, the position counts the frames captured so far. There is no natural end to
    // wait for, so the stop reports Aborted and yet keeps the recording.
    ASSERT_TRUE(pumpMessagesUntil([&] { return *playPosition(device) >= 1000; }, 10000));
    ASSERT_EQ(stop(device), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Aborted)});

    // Read after the stop, when the length no longer grows. Each frame is two bytes of 0x80, the
    // midpoint of unsigned 8-bit samples and thus silence.
    const std::uint64_t frames = *playPosition(device);
    ASSERT_EQ(save(device, dir_.file("rec.wav")), AudioError::None);
    const Bytes saved = readFile(dir_.file("rec.wav"));
    EXPECT_EQ(saved, waveFileBytes(Bytes(frames * 2, 0x80), 11025, 2, 8));
    EXPECT_EQ(setElementFormat(device, pcm(22050, 1, 8)), AudioError::NotNewElement);
}

TEST_F(AudioDeviceTest, OnlyANewElementTakesARecording)
{
    const AudioId device = openSamples(waveFile("in.wav", staircase(100), pcm(22050, 1, 8)));
    // An element opened from a file accepts neither a recording nor a new format, even if the
    // format equals its own.
    EXPECT_EQ(record(device, sink_), AudioError::NotNewElement);
    EXPECT_EQ(setElementFormat(device, pcm(22050, 1, 8)), AudioError::NotNewElement);
    const AudioId fresh = open("");
    // Twelve bits are refused as a recording format, although a 12-bit file can be opened.
    EXPECT_EQ(setElementFormat(fresh, pcm(22050, 1, 12)), AudioError::UnsupportedFormat);
    // An untitled element with nothing recorded saves as an empty WaveFile.
    ASSERT_EQ(save(fresh, dir_.file("empty.wav")), AudioError::None);
    EXPECT_EQ(readFile(dir_.file("empty.wav")), waveFileBytes({}));
    // Neither the refused recording nor the save may notify, so a late message is given time to
    // show up.
    pumpMessagesUntil([] { return false; }, 50);
    EXPECT_TRUE(notices.empty());
}

TEST_F(AudioDeviceTest, TheInputFormatQueryAsksTheInputOrTheOverride)
{
    EXPECT_EQ(checkInputFormat(pcm(22050, 1, 8)), AudioError::None);
    EXPECT_EQ(checkInputFormat(pcm(44100, 2, 16)), AudioError::None);
    EXPECT_EQ(checkInputFormat(pcm(22050, 3, 8)), AudioError::UnsupportedFormat);

    overrideInputFormats([](const PcmFormat& f) { return f.channels == 1; });
    EXPECT_EQ(checkInputFormat(pcm(22050, 1, 8)), AudioError::None);
    // A format that is valid in itself but turned down by the input gives NoInputDevice; three
    // channels are unsupported whatever the input says.
    EXPECT_EQ(checkInputFormat(pcm(22050, 2, 8)), AudioError::NoInputDevice);
    // The override holds for the whole process, so it is taken off again; an empty function puts
    // the real query back.
    overrideInputFormats({});
    EXPECT_EQ(checkInputFormat(pcm(22050, 2, 8)), AudioError::None);
}

// --- The very bytes played (disk driver, in a child process) -----------------------------------

class DiskAudioTest : public AudioDeviceTest {
protected:
    // False in the parent, which has run the test in the child instead.
    bool inChild()
    {
        // The parent gets false and its test returns at once; only the child, started with these
        // variables, runs the body.
        if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"}))
            return false;
        // The disk driver looks up this name when it opens a device, so it has to be set before
        // the first play. The path lies in this process's own temporary directory.
        setenv("SDL_DISKAUDIOFILE", output().c_str(), 1);
        return true;
    }

    std::string output() const { return dir_.file("played.raw"); }

    // The output held `expected` and silence around it: SDL may write a buffer of silence
    // before the first callback, and it pads the last buffer with silence.
    void expectPlayed(const Bytes& expected, std::uint8_t silence)
    {
        // Finds the expected bytes and then demands silence before and after them, so a repeated,
        // extra or stray frame fails too. It relies on the file holding a single play.
        const Bytes played = readFile(output());
        const auto at = std::search(played.begin(), played.end(), expected.begin(), expected.end());
        ASSERT_NE(at, played.end()) << "played " << played.size() << " bytes without the sound";
        const auto isSilence = [&](std::uint8_t b) { return b == silence; };
        EXPECT_TRUE(std::all_of(played.begin(), at, isSilence));
        EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(expected.size()), played.end(), isSilence));
    }
};

// Each case gives the range in frames and the bytes it must produce: frames 100 to 400 of 8-bit
// stereo are bytes 200 to 800. An absent end, or one past the element, means its last byte, 3000.
TEST_F(DiskAudioTest, PlaysExactlyTheFramesAskedFor)
{
    if (!inChild()) return;
    struct Case {
        PcmFormat format;
        std::uint32_t from;
        std::optional<std::uint32_t> to;
        std::size_t firstByte;
        std::size_t lastByte;  // one past
    };
    const std::size_t size = 3000;
    const std::vector<Case> cases = {
        {pcm(22050, 1, 8), 0, std::nullopt, 0, size},
        {pcm(22050, 1, 8), 1000, 1700, 1000, 1700},
        {pcm(11025, 2, 8), 100, 400, 200, 800},
        {pcm(44100, 2, 16), 10, 600, 40, 2400},
        {pcm(22050, 1, 16), 700, std::nullopt, 1400, size},
        {pcm(22050, 2, 16), 300, 99999, 1200, size},
    };
    const Bytes data = staircase(size);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format.channels << "ch " << c.format.bitsPerSample
                                          << "bit from " << c.from);
        notices.clear();
        // The input file is rewritten for each case while the earlier devices stay open until
        // TearDown; their plays are over by then.
        const AudioId device = openSamples(waveFile("in.wav", data, c.format));
        ASSERT_EQ(play(device, c.from, c.to, sink_), AudioError::None);
        waitForNotices(1);
        EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Successful)});
        // The position counts from the start of the element, not of the play: frames 10 to 600 end
        // at 2400 / 4 = 600.
        EXPECT_EQ(playPosition(device), c.lastByte / c.format.blockAlign);
        // Silence is the midpoint 0x80 for unsigned 8-bit samples and zero for signed 16-bit ones.
        expectPlayed(Bytes(data.begin() + c.firstByte, data.begin() + c.lastByte),
                     c.format.bitsPerSample == 8 ? 0x80 : 0x00);
    }
}

TEST_F(DiskAudioTest, PlaysAnEditedElementAcrossItsSeams)
{
    if (!inChild()) return;
    const Bytes data = staircase(5000);
    const AudioId device = openSamples(waveFile("in.wav", data, pcm(22050, 2, 16)));
    // Frames are four bytes, so this removes bytes 400 to 1200. The next delete counts in the
    // shortened element, where its frames 500 to 600 are bytes 2000 to 2400.
    ASSERT_EQ(deleteRange(device, 100, 300), AudioError::None);
    ASSERT_EQ(deleteRange(device, 500, 600), AudioError::None);
    // Frames 50 to 900 cross both seams, at 100 and 500, and map to bytes 200 to 3600 of the
    // edited data.
    ASSERT_EQ(play(device, 50, 900, sink_), AudioError::None);
    waitForNotices(1);
    const Bytes edited = without(without(data, 400, 1200), 2000, 2400);
    expectPlayed(Bytes(edited.begin() + 200, edited.begin() + 3600), 0x00);
}

TEST_F(DiskAudioTest, StopEndsTheOutputAndAbortsOnce)
{
    if (!inChild()) return;
    // The disk driver runs without delay, far faster than real time, so 300 seconds of sound are
    // needed for the stop to arrive before the end.
    const AudioId device = openSamples(waveFile("in.wav", staircase(22050 * 300), pcm(22050, 1, 8)));
    ASSERT_EQ(play(device, 0, std::nullopt, sink_), AudioError::None);
    // Waits for the first progress, so that the stop meets a play that has really started.
    ASSERT_TRUE(pumpMessagesUntil([&] { return *playPosition(device) > 0; }, 10000));
    ASSERT_EQ(stop(device), AudioError::None);
    const std::uint64_t stoppedAt = *playPosition(device);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{mciNotice(device, MciNotifyCode::Aborted)});
    const Bytes played = readFile(output());
    EXPECT_LT(played.size(), 22050u * 300);
    // The position must stay where the stop left it, with nothing more played while the
    // notifications were awaited.
    EXPECT_EQ(playPosition(device), stoppedAt);
}

TEST_F(DiskAudioTest, PlaysAMemoryBlock)
{
    if (!inChild()) return;
    // 3001 bytes hold 1500 samples of 16 bits and one byte over.
    const Bytes block = staircase(3001);
    const AudioOpenResult output = waveOutPlay(block.data(), block.size(), pcm(22050, 1, 16), sink_);
    ASSERT_TRUE(output.ok());
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{doneNotice(output.id)});
    EXPECT_EQ(waveOutClose(output.id), AudioError::None);
    // The odd last byte is no sample.
    expectPlayed(Bytes(block.begin(), block.end() - 1), 0x00);
}

TEST_F(DiskAudioTest, RecordsWhatTheInputDelivers)
{
    if (!inChild()) return;
    const Bytes input = staircase(4000);
    writeFile(dir_.file("input.raw"), input);
    // Set in the child before recording starts, as the driver reads the name when the input is
    // opened.
    setenv("SDL_DISKAUDIOFILEIN", dir_.file("input.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "2", 1);  // a capture at full speed would fill memory

    const AudioId device = open("");
    ASSERT_EQ(setElementFormat(device, pcm(22050, 2, 16)), AudioError::None);
    ASSERT_EQ(record(device, sink_), AudioError::None);
    // The input holds 4000 / 4 = 1000 frames, so at this position all of it has been captured and
    // silence follows.
    ASSERT_TRUE(pumpMessagesUntil([&] { return *playPosition(device) >= 2000; }, 10000));
    ASSERT_EQ(stop(device), AudioError::None);
    waitForNotices(1);
    // Playback further down should run at full speed again.
    setenv("SDL_DISKAUDIODELAY", "0", 1);

    ASSERT_EQ(save(device, dir_.file("rec.wav")), AudioError::None);
    // The input, then the silence the disk driver captures after its end.
    const Bytes saved = readFile(dir_.file("rec.wav"));
    ASSERT_GE(saved.size(), 44u + input.size());
    Bytes expected = input;
    // How much silence follows depends on timing, so the expected length is taken from the saved
    // file, less its 44-byte header.
    expected.resize(saved.size() - 44, 0x00);
    EXPECT_EQ(saved, waveFileBytes(expected, 22050, 2, 16));

    // What was recorded plays back.
    notices.clear();
    ASSERT_EQ(setTimeFormatSamples(device), AudioError::None);
    // 1000 frames are exactly the 4000 input bytes, without the silence recorded after them.
    ASSERT_EQ(play(device, 0, 1000, sink_), AudioError::None);
    waitForNotices(1);
    expectPlayed(input, 0x00);
}

}  // namespace
}  // namespace ardeko::platform
