// The MIDI Control Panel on the running program: its buttons pressed as a user would, MIDI
// files written by the tests, FluidSynth with the installed SoundFont over SDL's dummy
// driver; the sound played is checked in a child process whose SDL uses the disk driver.
#include "audio/midi_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/safe_write.h"
#include "platform/sound/sequencer.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/midi_files.h"
#include "support/playback_fixture.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Icon;
using platform::Rgb;
using test::MidiBytes;

constexpr const char* kNotRecognized = "MIDI File Not Recognized";
constexpr const char* kNotRecognizedText =
    "The Current MIDI File is not a standard MIDI File or has been corrupted.  Please choose "
    "another.";
// The two colours of the status line; statusShows looks for exactly these values.
constexpr Rgb kPlayingGreen{0, 100, 0};
constexpr Rgb kStoppedRed{255, 0, 0};

// Kept outside the test because sinkProc is a plain function with no object to store into. A test
// that uses it clears it first.
std::vector<platform::Message> sinkMessages;

// Stands in for the panel as the window that is told of the end of playback: it records the
// notifications and leaves other messages to the default procedure.
long sinkProc(Hwnd window, const platform::Message& message)
{
    if (message.kind == platform::MessageKind::MciNotify) {
        sinkMessages.push_back(message);
        return 0;
    }
    return platform::defWindowProc(window, message);
}

// Each test starts with an open WaveFile and the MIDI Control Panel showing with no file selected.
// Files are chosen through the prompter, which also keeps the boxes shown for the tests to
// compare.
class MidiPanelTest : public test::PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        // The path is kept because the tests need the WaveFile again: as a file that is not MIDI,
        // and to open it anew after Close.
        wave_ = openWave(test::staircase(22050));
        platform::chooseMenuItem(w().main, cmd::MidiControlPanel);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test presses buttons
        // of a hidden panel.
        ASSERT_TRUE(platform::isWindowVisible(midiPanelWindows().midiPanel));
    }
    void TearDown() override
    {
        // Done here and not in the test that overrides the path: a failed ASSERT leaves that test
        // early, but TearDown still runs.
        platform::overrideSoundFontPath("");
        PlaybackTest::TearDown();
    }

    const WindowHandles& w() const { return state().windows; }
    const MidiPanelWindows& mw() const { return midiPanelWindows(); }
    const MidiState& midi() const { return midiState(); }

    // Returns the full path, for the tests to compare with filePath and the box texts. Using a
    // name again, as the broken files do, writes to the same path.
    std::string file(const std::string& name, const MidiBytes& bytes)
    {
        const std::string path = dir_.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    // Open, with the file chosen in the dialog.
    void select(const std::string& path)
    {
        // The choice has to be laid down before the press, because the dialog asks for it while
        // the press is being handled.
        prompter().chooseFile(path);
        press(mw().midiOpenButton);
    }
    // The panel has no file: its name, its flag and no device.
    void expectNoFile()
    {
        EXPECT_EQ(midi().fileName, "No File Selected");
        EXPECT_TRUE(midi().noFile);
        EXPECT_FALSE(midi().playing);
        EXPECT_EQ(midi().deviceId, 0);
        EXPECT_EQ(midi().status, "Stopped");
    }
    // The main window is disabled while a file plays, so a path that forgets to enable it again
    // would leave the user locked out.
    void expectUsable()
    {
        EXPECT_TRUE(platform::isWindowEnabled(w().main));
        EXPECT_TRUE(platform::isWindowEnabled(mw().midiPanel));
    }
    void waitUntilMidiEnds()
    {
        // Both conditions are needed: after Stop the playing flag is already false while the
        // device is still open.
        waitFor([&] { return !midi().playing && midi().deviceId == 0; });
    }
    // Whether the status line shows the colour anywhere.
    bool statusShows(Rgb colour) const
    {
        // One pixel of the exact colour in columns 205 to 274 and rows 80 to 103 is enough, so the
        // test does not depend on the shapes of the letters.
        for (int y = 80; y < 104; ++y)
            for (int x = 205; x < 275; ++x)
                if (platform::surfacePixel(mw().midiPanel, x, y) == colour) return true;
        return false;
    }

    std::string wave_;
};

TEST_F(MidiPanelTest, OpenPlayAndTheEndOfTheFile)
{
    press(mw().midiPlayButton);
    EXPECT_FALSE(midi().playing) << "Play with no file selected does nothing";

    // A cancelled dialog must leave the panel as it was, here without a file, and both windows
    // enabled.
    prompter().cancelFileDialog();
    press(mw().midiOpenButton);
    expectNoFile();
    expectUsable();

    const std::string song = file("song.mid", test::twoNotes());
    select(song);
    EXPECT_EQ(midi().fileName, "song.mid");
    EXPECT_EQ(midi().filePath, song);
    EXPECT_FALSE(midi().noFile);
    expectUsable();
    EXPECT_TRUE(statusShows(kStoppedRed));

    press(mw().midiPlayButton);
    EXPECT_TRUE(midi().playing);
    EXPECT_NE(midi().deviceId, 0);
    EXPECT_EQ(midi().status, "Playing");
    EXPECT_TRUE(statusShows(kPlayingGreen));
    // The red must be gone as well: new text drawn over the old without erasing it would show both
    // colours.
    EXPECT_FALSE(statusShows(kStoppedRed));
    EXPECT_FALSE(platform::isWindowEnabled(w().main));
    // Close is refused here because the device is still in use; the windows it would bring back
    // stay as they are.
    press(mw().midiCloseButton);
    EXPECT_TRUE(platform::isWindowVisible(mw().midiPanel)) << "Close while playing does nothing";

    // Stop is not pressed: the file runs out, and the notification alone has to reset the panel.
    waitUntilMidiEnds();
    EXPECT_EQ(midi().status, "Stopped");
    EXPECT_TRUE(statusShows(kStoppedRed));
    EXPECT_EQ(midi().fileName, "song.mid") << "the file stays selected for another play";
    EXPECT_FALSE(midi().noFile);
    expectUsable();
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(MidiPanelTest, StopShowsStoppedAtOnceAndTheNotificationClosesTheDevice)
{
    // Sixty quarter notes long, so that the file cannot run out before Stop is pressed and hide
    // what Stop does.
    select(file("long.mid", test::midiFile({60}, test::kTicksPerQuarter * 60)));
    press(mw().midiPlayButton);
    ASSERT_TRUE(midi().playing);
    press(mw().midiStopButton);
    // Stop works in two steps. The flag and the status line change during the press; the device
    // number and the disabled main window wait for the notification, which the pumping in
    // waitUntilMidiEnds lets through.
    EXPECT_FALSE(midi().playing);
    EXPECT_EQ(midi().status, "Stopped");
    EXPECT_TRUE(statusShows(kStoppedRed));
    EXPECT_NE(midi().deviceId, 0) << "the device stays open until its notification";
    EXPECT_FALSE(platform::isWindowEnabled(w().main));

    waitUntilMidiEnds();
    expectUsable();
    EXPECT_FALSE(midi().noFile);
}

TEST_F(MidiPanelTest, EveryBrokenFileIsRefusedBeforeAnythingPlays)
{
    using test::chunk;
    using test::concat;
    using test::header;
    MidiBytes cutInTrack = test::twoNotes();
    // Only the end is cut off, so the track chunk still declares its full length and promises six
    // bytes more than the file holds.
    cutInTrack.resize(cutInTrack.size() - 6);
    const MidiBytes notes = test::pianoTrack({60}, 48);
    // In the running status case, the first event after the delta time 0x00 is the data byte 60,
    // with no earlier status to apply to. The chunk of length 0xFFFFFFFC is followed by a good
    // track: a 32-bit sum of that length and the 8-byte chunk header would wrap around to 4, so a
    // reader must compare the length with the bytes that are left.
    const struct Case {
        const char* name;
        MidiBytes bytes;
    } cases[] = {
        {"truncated inside a track", cutInTrack},
        {"track length past the end", concat({header(0, 1), chunk("MTrk", 4000, notes)})},
        {"zero tracks", header(0, 0)},
        {"running status at the start", concat({header(0, 1), chunk("MTrk", {0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00})})},
        {"0 bytes", {}},
        {"a WAV renamed .MID", test::readFile(wave_)},
        {"a chunk of length 0xFFFFFFFC", concat({header(0, 1), chunk("XXXX", 0xFFFFFFFC, {}), chunk("MTrk", notes)})},
        {"a sysex of 256 MB", concat({header(0, 1), chunk("MTrk", {0x00, 0xF0, 0x80, 0x80, 0x80, 0x01})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        select(file("broken.mid", c.bytes));
        press(mw().midiPlayButton);
        // Counted after both Open and Play, so the test asks for one refusal in total and leaves
        // open which of the two gives it.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, kNotRecognized);
        EXPECT_EQ(prompter().lastBox().text, kNotRecognizedText);
        EXPECT_EQ(prompter().lastBox().icon, Icon::Warning);
        // The argument is the index of the box: the beep has to come before the first one.
        EXPECT_TRUE(prompter().beepBefore(0));
        expectNoFile();
        expectUsable();
        // The refused file has been forgotten, so a second Play has nothing to try and brings no
        // second box.
        press(mw().midiPlayButton);
        EXPECT_EQ(prompter().boxes().size(), 1u) << "with no file selected Play does nothing";
    }

    // The panel goes on playing good files.
    select(file("song.mid", test::twoNotes()));
    // A good file after all the refusals shows that none of them left a device or a flag behind.
    press(mw().midiPlayButton);
    EXPECT_TRUE(midi().playing);
    waitUntilMidiEnds();
}

TEST_F(MidiPanelTest, WithoutTheSoundFontPlayTellsOfTheMapperInsteadOfPlayingSilence)
{
    // No file of this name is ever written, so the SoundFont cannot be found. The MIDI file itself
    // is good.
    platform::overrideSoundFontPath(dir_.file("missing.sf2"));
    select(file("song.mid", test::twoNotes()));
    press(mw().midiPlayButton);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "MIDI Mapper Configuration Problem");
    EXPECT_EQ(prompter().lastBox().text,
              "The Windows MIDI MAPPER is not currently installed on this system or is configured "
              "incorrectly to play MIDI Files.  Please reconfigure and try again.");
    EXPECT_EQ(prompter().lastBox().icon, Icon::Warning);
    // This box comes without a beep, unlike the one for a file that is not recognized.
    EXPECT_EQ(prompter().beeps(), 0);
    // The selection is dropped although nothing is wrong with the file; the user has to open it
    // again.
    expectNoFile();
    expectUsable();
}

TEST_F(MidiPanelTest, PlayThatCannotStartTellsOfTheMapperSettings)
{
    // SDL knows no driver of this name, so opening the sound output fails in the child. The
    // SoundFont is not overridden here, which makes this a different failure from the one in the
    // test before.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=nosuchdriver"})) return;
    select(file("song.mid", test::twoNotes()));
    press(mw().midiPlayButton);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "MIDI Mapper Configuration Problem");
    EXPECT_EQ(prompter().lastBox().text,
              "The current MIDI Mapper Settings in the Windows Control Panel do not match those of "
              "the current MIDI driver or the MIDI Mapper is not currently installed.  Please "
              "reconfigure the MIDI Mapper and try again.");
    // An Information icon and a text of its own tell this failure from the missing SoundFont,
    // which has the same caption but shows a Warning.
    EXPECT_EQ(prompter().lastBox().icon, Icon::Information);
    expectNoFile();
    expectUsable();
}

TEST_F(MidiPanelTest, OpenOnARefusedDriveChangesNothing)
{
    const std::string song = file("song.mid", test::twoNotes());
    select(song);
    // Overridden only after the first file was accepted, so there is a selection that the refusal
    // could damage.
    platform::overrideDriveType(platform::DriveType::CdRom);
    // The second file is a valid one too: the drive is the only reason to refuse it.
    select(file("other.mid", test::twoNotes()));
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "CD-ROM or Network Access Denied");
    EXPECT_EQ(midi().fileName, "song.mid");
    EXPECT_EQ(midi().filePath, song);
    expectUsable();
}

TEST_F(MidiPanelTest, DeleteAsksAndOnYesTheFileIsGone)
{
    const std::string song = file("song.mid", test::twoNotes());
    press(mw().midiDeleteButton);
    EXPECT_TRUE(prompter().boxes().empty()) << "nothing to delete";

    select(song);
    // No Yes was laid down for this question, so the file must survive and stay selected.
    press(mw().midiDeleteButton);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Delete song.mid");
    EXPECT_EQ(prompter().lastBox().text,
              "Warning:  All MIDI File Data Will Be Lost!!  Proceed Anyway?");
    EXPECT_EQ(prompter().lastBox().icon, Icon::Error);
    EXPECT_EQ(prompter().lastBox().buttons, platform::Buttons::YesNo);
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_TRUE(std::filesystem::exists(song));
    EXPECT_EQ(midi().fileName, "song.mid");
    expectUsable();

    prompter().answer(platform::Answer::Yes);
    press(mw().midiDeleteButton);
    EXPECT_FALSE(std::filesystem::exists(song));
    expectNoFile();
    expectUsable();
    press(mw().midiPlayButton);
    // The two boxes are the two questions; Play has added none.
    EXPECT_EQ(prompter().boxes().size(), 2u) << "Play does nothing afterwards";
}

// The menu's Delete MIDI File chooses a file of its own: the panel's file stays the one it
// shows, plays and deletes, unless the file deleted was that very file.
TEST_F(MidiPanelTest, DeleteMidiFileLeavesThePanelItsOwnFile)
{
    const std::string a = file("A.mid", test::twoNotes());
    // Not a MIDI file: a Play of it would be refused.
    const std::string b = file("B.mid", MidiBytes(200, 'b'));
    select(a);

    prompter().chooseFile(b);
    prompter().answer(platform::Answer::No);
    platform::chooseMenuItem(w().main, cmd::DeleteMidiFile);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    // The menu command names the full path in its question, while the panel's Delete shows only
    // the file name.
    EXPECT_EQ(prompter().lastBox().caption, "Delete " + b);
    EXPECT_TRUE(std::filesystem::exists(b));
    EXPECT_EQ(midi().fileName, "A.mid");
    EXPECT_EQ(midi().filePath, a);

    // Playing tells which file the panel really holds: had B.mid taken its place, Play would bring
    // a refusal box and the count below would be 2.
    press(mw().midiPlayButton);
    EXPECT_TRUE(midi().playing) << "A.mid plays";
    EXPECT_EQ(prompter().boxes().size(), 1u);
    press(mw().midiStopButton);
    // The device has to be closed before the test goes on to Delete, as Stop alone leaves it open.
    waitUntilMidiEnds();

    prompter().answer(platform::Answer::Yes);
    press(mw().midiDeleteButton);
    EXPECT_EQ(prompter().lastBox().caption, "Delete A.mid");
    EXPECT_FALSE(std::filesystem::exists(a));
    EXPECT_TRUE(std::filesystem::exists(b)) << "the file the user chose to keep";
    expectNoFile();

    // Yes for another file leaves the panel's; Yes for the panel's own forgets it.
    const std::string c = file("C.mid", test::twoNotes());
    select(c);
    // The order matters: B.mid is deleted while the panel holds C.mid, then C.mid itself. Only the
    // second deletion may empty the panel.
    for (const std::string& chosen : {b, c}) {
        prompter().chooseFile(chosen);
        prompter().answer(platform::Answer::Yes);
        platform::chooseMenuItem(w().main, cmd::DeleteMidiFile);
        EXPECT_FALSE(std::filesystem::exists(chosen));
    }
    expectNoFile();
    expectUsable();
    // Several questions have been counted by now, so the test compares with the number before Play
    // and not with a fixed one.
    const std::size_t boxes = prompter().boxes().size();
    press(mw().midiPlayButton);
    EXPECT_EQ(prompter().boxes().size(), boxes) << "Play does nothing with the file gone";
}

// A file that stays is named in the platform's box and stays the panel's; a file already
// gone is forgotten without a word.
TEST_F(MidiPanelTest, ADeleteThatFailsSaysSoAndTheFileStays)
{
    const std::string song = file("song.mid", test::twoNotes());
    select(song);
    const std::string cannotDelete = "Cannot delete " + song + ": Permission denied.";
    // The panel's Delete, and Delete MIDI File choosing the panel's file.
    const std::vector<std::function<void()>> deletes = {
        [&] { press(mw().midiDeleteButton); },
        [&] {
            prompter().chooseFile(song);
            platform::chooseMenuItem(w().main, cmd::DeleteMidiFile);
        },
    };
    // The fault makes the deletion fail as in a directory that cannot be written to, without
    // changing the real directory.
    platform::overrideDiskFault(platform::DiskFault{platform::DiskFault::Kind::ReadOnlyDirectory});
    for (const auto& deleteSong : deletes) {
        prompter().clear();
        prompter().answer(platform::Answer::Yes);
        deleteSong();
        // The question is box 0 and the error box 1, so the error's caption, text, icon and beep
        // are looked up at index 1.
        ASSERT_EQ(prompter().boxes().size(), 2u);
        EXPECT_EQ(prompter().boxes()[1].caption, "Error Deleting File");
        EXPECT_EQ(prompter().boxes()[1].text, cannotDelete);
        EXPECT_EQ(prompter().boxes()[1].icon, Icon::Error);
        EXPECT_TRUE(prompter().beepBefore(1));
        EXPECT_TRUE(std::filesystem::exists(song));
        EXPECT_EQ(midi().fileName, "song.mid");
        EXPECT_FALSE(midi().noFile);
        expectUsable();
    }
    // Lifted before the second half, where a deletion must fail only because the file is no longer
    // there.
    platform::overrideDiskFault(std::nullopt);

    // Removed without the program's knowledge: the panel still holds the name when Delete is
    // pressed.
    std::filesystem::remove(song);
    for (const auto& deleteSong : deletes) {
        prompter().clear();
        // Selected again in each round, since the round before made the panel forget it. The clear
        // comes first, so a box shown by Open would be counted too.
        select(song);
        prompter().answer(platform::Answer::Yes);
        deleteSong();
        EXPECT_EQ(prompter().boxes().size(), 1u) << "only the question";
        expectNoFile();
    }
}

TEST_F(MidiPanelTest, CloseBringsTheWaveFileWindowsAndTheMenuBack)
{
    select(file("song.mid", test::twoNotes()));
    press(mw().midiCloseButton);
    EXPECT_FALSE(platform::isWindowVisible(mw().midiPanel));
    for (Hwnd view : {w().compressedView, w().expandedView, w().manipControls, w().attributes,
                      w().clipFileWindow})
        EXPECT_TRUE(platform::isWindowVisible(view));
    EXPECT_EQ(platform::focusWindow(), w().main);
    EXPECT_EQ(midi().fileName, "No File Selected");
    EXPECT_EQ(midi().status, "Stopped");
    // Close does not bring back the WaveFile opened in SetUp; the editor returns with none
    // selected.
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().displayedName, "No File Selected");

    // As at start with no WaveFile: only what needs an Edit Level or a Marked Area is grey.
    for (const platform::MenuPopup& popup : platform::menuOf(w().main)) {
        for (const platform::MenuItem& item : popup.items) {
            // A separator is no command and has no enabled state to compare.
            if (item.separator()) continue;
            const bool grey = item.id == cmd::UndoLastEdit || item.id == cmd::SaveNewWaveFile ||
                              item.id == cmd::ZoomMarkedLeft || item.id == cmd::ZoomMarkedRight;
            EXPECT_EQ(platform::isMenuItemEnabled(w().main, item.id), !grey) << item.text;
        }
    }

    // The editor is back: the WaveFile opens again.
    prompter().chooseFile(wave_);
    // The same file as in SetUp: opening it shows that the panel left neither the command nor the
    // file blocked.
    platform::chooseMenuItem(w().main, cmd::OpenWaveFile);
    EXPECT_TRUE(waveToSetUp().isOpen());
}

// --- The sound played (disk driver, in a child process) -------------------------------------

TEST_F(MidiPanelTest, ATinyMidiFileIsHeardAndNotifiedOnce)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    // A window class is registered once for the process, so a second run of this test in the same
    // process must not register it again.
    if (!platform::isClassRegistered("MidiSink")) {
        ASSERT_TRUE(platform::registerClass({"MidiSink", sinkProc, platform::kWhite}));
    }
    const Hwnd sink = platform::createWindow(
        {"MidiSink", "sink", platform::WindowKind::Main, {0, 0, 100, 100}, 0, false});
    // The list outlives a single test, and an old entry would end the wait below at once.
    sinkMessages.clear();
    select(file("song.mid", test::twoNotes()));
    const test::DiskAudioCapture capture(dir_.file("out.fifo"));

    // Started directly and not with the Play button, so that the notification goes to the sink,
    // where it can be counted.
    ASSERT_EQ(StartMidi(sink), 1);
    waitFor([] { return !sinkMessages.empty(); });
    // The condition is never true, so messages are pumped for the full 300 ms. A second
    // notification would arrive in that time and break the count of one.
    platform::pumpMessagesUntil([] { return false; }, 300);
    EXPECT_EQ(sinkMessages.size(), 1u);
    // The panel's window was not notified and so does not close the device; the test has to do it.
    CloseMidiDevice();

    const std::vector<std::uint8_t> played = capture.bytes();
    int peak = 0;
    // Two bytes make a signed 16-bit sample, the low byte first: 0x18 and 0xFC give 0xFC18, which
    // is -1000. The sample is widened to int before abs, so -32768 does not overflow, and an odd
    // last byte is left out.
    for (std::size_t i = 0; i + 1 < played.size(); i += 2)
        peak = std::max(peak, std::abs(static_cast<std::int16_t>(played[i] | played[i + 1] << 8)));
    // Silence also fills the capture with bytes, so the number of bytes proves nothing; the peak
    // has to pass 1000 of at most 32768.
    EXPECT_GT(peak, 1000) << "the notes were not heard in " << played.size() << " bytes";
    platform::destroyWindow(sink);
}

}  // namespace
}  // namespace ardeko
