// The sequencer device over FluidSynth and real SDL drivers: the dummy driver plays in real
// time into nothing; the bytes played are checked in a child process whose SDL uses the
// disk driver, which writes them to a file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sound/sequencer.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/child_process.h"
#include "support/midi_files.h"
#include "support/temp_dir.h"

namespace ardeko::platform {
namespace {

using test::kTicksPerQuarter;
using test::midiFile;
using test::readFile;
using test::riffMidi;
using test::twoNotes;
using test::TempDir;
using test::writeFile;
using Bytes = std::vector<std::uint8_t>;

// Plays small MIDI files through the sequencer and checks the notifications that come back to a
// window. The window procedure sinkProc appends each MciNotify message to the global notices,
// which tests compare as a whole, so order and count both matter. A test opens a file, plays it
// with sink_ as the target and pumps messages until enough notices have arrived. Since one device
// can be open at a time, the fixture remembers it in device_ for TearDown, and a test that closes
// it sets device_ back to 0. The last test instead reads the bytes SDL's disk driver wrote.
struct Notice {
    int id;
    int code;
    friend bool operator==(const Notice&, const Notice&) = default;
};

// sinkProc is a free function that gets just a window and a message, so what it records goes into
// a global instead of the fixture.
std::vector<Notice> notices;

long sinkProc(Hwnd window, const Message& message)
{
    if (message.kind == MessageKind::MciNotify) {
        notices.push_back({message.id, message.code});
        return 0;
    }
    return defWindowProc(window, message);
}

// Builds an expected entry: an MciNotify message carries the device in its id and the outcome in
// its code, so two notices are equal when both agree.
Notice notice(AudioId device, MciNotifyCode code) { return {device, static_cast<int>(code)}; }

// A hidden window that collects the sequencer's notifications.
class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        notices.clear();
        // TearDown destroys the window but leaves the class registered, so later tests in the same
        // process find it already there.
        if (!isClassRegistered("SequencerSink")) {
            ASSERT_TRUE(registerClass({"SequencerSink", sinkProc, kWhite}));
        }
        sink_ = createWindow({"SequencerSink", "sink", WindowKind::Main, {0, 0, 200, 100}, 0, false});
        ASSERT_NE(sink_, 0u);
    }

    void TearDown() override
    {
        // Runs first, while sink_ still exists, because closing a device that is playing sends it
        // an Aborted notice.
        if (device_ != 0) closeSequencer(device_);
        overrideSoundFontPath("");
        destroyWindow(sink_);
        // Handles what closing and destroying may have left in the queue before the next test
        // starts.
        processPendingMessages();
    }

    std::string file(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir_.file(name);
        writeFile(path, bytes);
        return path;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // open the id is 0, which TearDown takes as nothing to close.
    AudioId open(const std::string& path)
    {
        const AudioOpenResult result = openSequencer(path);
        EXPECT_TRUE(result.ok()) << errorText(result.error).value_or("?");
        EXPECT_NE(result.id, 0);
        device_ = result.id;
        return result.id;
    }

    // Waits until `count` notifications have arrived, then a little longer, so that a
    // second notification for the same play would be seen.
    void waitForNotices(std::size_t count)
    {
        // A failed assertion leaves this helper but not the test, which goes on to its own
        // comparison of the notices.
        ASSERT_TRUE(pumpMessagesUntil([&] { return notices.size() >= count; }, 10000))
            << "notifications: " << notices.size();
        // The condition is never true, so this pumps for the whole time.
        pumpMessagesUntil([] { return false; }, 200);
    }

    TempDir dir_;
    Hwnd sink_ = 0;
    AudioId device_ = 0;
};

TEST_F(SequencerTest, AMidiFilePlaysOnTheMapperToOneSuccessful)
{
    const Bytes notes = test::pianoTrack({60, 64}, 48);
    // The header's 2 counts the MTrk chunks alone. One unknown chunk stands before the first track
    // and an empty one between the tracks, so the reader has to step over each by its length and
    // still find both tracks.
    const Bytes unknownChunks =
        test::concat({test::header(1, 2), test::chunk("XFIH", {1, 2, 3}), test::chunk("MTrk", notes),
                      test::chunk("XFKM", {}), test::chunk("MTrk", notes)});
    for (const Bytes& bytes : {twoNotes(), riffMidi(twoNotes()), unknownChunks}) {
        notices.clear();
        const AudioId device = open(file("song.mid", bytes));
        EXPECT_EQ(sequencerPort(device), SequencerPort::Mapper);
        EXPECT_EQ(setSequencerTimeFormatMilliseconds(device), AudioError::None);
        ASSERT_EQ(playSequencer(device, sink_), AudioError::None);
        waitForNotices(1);
        EXPECT_EQ(notices, std::vector{notice(device, MciNotifyCode::Successful)});
        // Has to happen before the next round, whose open would otherwise be refused with
        // TooManyDevices.
        EXPECT_EQ(closeSequencer(device), AudioError::None);
        device_ = 0;
    }
}

TEST_F(SequencerTest, StopAndCloseEndThePlayWithOneAborted)
{
    // Sixty quarter notes, so that the play is still running when it is ended below.
    const std::string song = file("long.mid", midiFile({60}, kTicksPerQuarter * 60));
    // Both functions take a device and return an AudioError, so one loop can end the play either
    // way.
    for (const auto end : {stopSequencer, closeSequencer}) {
        notices.clear();
        const AudioId device = open(song);
        ASSERT_EQ(playSequencer(device, sink_), AudioError::None);
        pumpMessagesUntil([] { return false; }, 100);
        EXPECT_EQ(end(device), AudioError::None);
        waitForNotices(1);
        EXPECT_EQ(notices, std::vector{notice(device, MciNotifyCode::Aborted)});
        // After stopSequencer the device is still open and would block the next round's open.
        // After closeSequencer this second call finds no device and just returns UnknownDevice.
        closeSequencer(device);
        device_ = 0;
    }
}

TEST_F(SequencerTest, AStopWhenIdleAndANewPlayEachGiveTheirOwnNotice)
{
    const AudioId device = open(file("song.mid", twoNotes()));
    // Comes before a play has named a window; the list compared at the end has no room for a
    // notice from it.
    EXPECT_EQ(stopSequencer(device), AudioError::None);
    ASSERT_EQ(playSequencer(device, sink_), AudioError::None);
    // Starts while the first play is running: the first ends as Superseded, and the second runs to
    // its end as Successful.
    ASSERT_EQ(playSequencer(device, sink_), AudioError::None);
    waitForNotices(2);
    EXPECT_EQ(notices, (std::vector{notice(device, MciNotifyCode::Superseded),
                                    notice(device, MciNotifyCode::Successful)}));
}

TEST_F(SequencerTest, OpenRefusesWhatIsNoReadableMidiFile)
{
    Bytes brokenHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    brokenHeader.resize(64, 'x');
    Bytes truncated = twoNotes();
    // The header chunk takes 14 bytes (8 of tag and length, 6 of data), so 20 bytes end inside the
    // 8-byte start of the first track chunk.
    truncated.resize(20);
    // An odd chunk whose pad byte would lie past the end of the file.
    const Bytes oddLastChunk = {'R', 'I', 'F', 'F', 13,  0,   0,   0,   'R', 'M', 'I',
                                'D', 'I', 'N', 'F', 'O', 1,   0,   0,   0,   'x'};
    const struct Case {
        const char* name;
        std::string path;
        AudioError error;
    } cases[] = {
        {"text file", file("notes.mid", Bytes(200, 'a')), AudioError::NotMidiFile},
        {"header but no MIDI data", file("header.mid", brokenHeader), AudioError::NotMidiFile},
        {"cut short", file("short.mid", truncated), AudioError::NotMidiFile},
        {"RIFF file with empty MIDI data", file("empty.rmi", riffMidi({})), AudioError::NotMidiFile},
        {"RIFF file without MIDI data", file("info.rmi", oddLastChunk), AudioError::NotMidiFile},
        // Each would make the synthesizer's own reader loop for ever or allocate 256 MB.
        {"chunk length 0xFFFFFFFC",
         file("loop.mid", test::concat({test::header(0, 1), test::chunk("XXXX", 0xFFFFFFFC, {})})),
         AudioError::NotMidiFile},
        {"sysex length 256 MB",
         file("sysex.mid", test::concat({test::header(0, 1),
                                         test::chunk("MTrk", {0x00, 0xF0, 0x80, 0x80, 0x80, 0x01})})),
         AudioError::NotMidiFile},
        {"missing file", dir_.file("missing.mid"), AudioError::CannotOpenFile},
        {"directory", dir_.path().string(), AudioError::CannotOpenFile},
        {"FIFO, never waited on", dir_.file("pipe.mid"), AudioError::CannotOpenFile},
    };
    // The table above holds just the path, so the FIFO can be made here, before the loop opens it.
    // Opening a FIFO for reading normally blocks until a writer appears, which would hang the
    // test.
    ASSERT_EQ(::mkfifo(dir_.file("pipe.mid").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioOpenResult result = openSequencer(c.path);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.id, 0);
        EXPECT_TRUE(errorText(result.error).has_value());
    }
}

TEST_F(SequencerTest, OneSequencerAtATimeAndAClosedOneIsGone)
{
    const std::string song = file("song.mid", twoNotes());
    const AudioId device = open(song);
    // The limit counts open devices, not files: even the same song is refused.
    EXPECT_EQ(openSequencer(song).error, AudioError::TooManyDevices);
    EXPECT_EQ(closeSequencer(device), AudioError::None);
    device_ = 0;
    EXPECT_EQ(sequencerPort(device), std::nullopt);
    EXPECT_EQ(playSequencer(device, sink_), AudioError::UnknownDevice);
    EXPECT_EQ(stopSequencer(device), AudioError::UnknownDevice);
    EXPECT_EQ(setSequencerTimeFormatMilliseconds(device), AudioError::UnknownDevice);
    EXPECT_EQ(closeSequencer(device), AudioError::UnknownDevice);
    // The new device gets a different id, so an id kept from the closed one cannot reach it by
    // mistake.
    const AudioId next = open(song);
    EXPECT_NE(next, device);
}

TEST_F(SequencerTest, WithoutAGeneralMidiSoundFontThePortIsNotTheMapper)
{
    // Set before the open. The open itself still succeeds, as the helper checks, and the missing
    // sound font shows in the port alone.
    overrideSoundFontPath(dir_.file("missing.sf2"));
    EXPECT_EQ(sequencerPort(open(file("song.mid", twoNotes()))), SequencerPort::NoSoundFont);
}

// --- The sound played (disk driver, in a child process) ---------------------------------------

TEST_F(SequencerTest, TheNotesAreHeardAndTheOutputEndsSoonAfterThem)
{
    // The disk driver at its own pace writes what real time would play: at full speed the
    // length written would depend on how soon the busy machine closes the output.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk"})) return;
    // The parent has returned above, so only the child gets here. Both variables are settled
    // before the device is opened, because the disk driver reads them when it opens its output.
    unsetenv("SDL_DISKAUDIODELAY");
    const std::string output = dir_.file("played.raw");
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    const AudioId device = open(file("song.mid", twoNotes()));
    ASSERT_EQ(playSequencer(device, sink_), AudioError::None);
    waitForNotices(1);
    EXPECT_EQ(notices, std::vector{notice(device, MciNotifyCode::Successful)});

    const Bytes played = readFile(output);
    // 44100 frames of two channels with two bytes each make 176400 bytes, so the size must be at
    // least 88200 and below 352800.
    const std::size_t bytesPerSecond = 44100 * 2 * 2;
    // Half a second of notes, a little release and drain, but not the player's own two
    // seconds of waiting after the last note.
    EXPECT_GE(played.size(), bytesPerSecond / 2);
    EXPECT_LT(played.size(), bytesPerSecond * 2);
    int peak = 0;
    // Looks at the first half second, two bytes at a time with the low byte first. The cast to 16
    // bits restores the sign, and i + 1 keeps an odd last byte from being read as half a sample.
    for (std::size_t i = 0; i + 1 < std::min(played.size(), bytesPerSecond / 2); i += 2)
        peak = std::max(peak, std::abs(static_cast<std::int16_t>(played[i] | played[i + 1] << 8)));
    EXPECT_GT(peak, 1000) << "the notes were not heard";
}

}  // namespace
}  // namespace ardeko::platform
