// The Record WaveFile window on the running program: the Record button, the rate buttons
// and their queries, the read-outs, the recorded waveform strip, and recordings over SDL's
// dummy driver (real-time silence) or, in child processes, the disk driver reading a known
// input file.
#include "audio/record_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/wait_window.h"
#include "platform/sound/audio.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "support/child_process.h"
#include "support/playback_fixture.h"
#include "views/attributes_window.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Icon;
using platform::Rgb;
using test::readFile;
using test::staircase;
using test::waveFileBytes;
using Bytes = std::vector<std::uint8_t>;

// The colours tell the window's state at the two indicator points: grey when idle, red while
// recording, green while playing. Pixels are compared for exact equality, so a blended or slightly
// different shade fails the test.
constexpr Rgb kGrey{128, 128, 128};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
// The strip tests look for this colour one row beyond the end of a waveform line, which proves
// that the line is no longer than its sample calls for.
constexpr Rgb kStripBackground{255, 255, 191};
constexpr platform::Point kLeftIndicator{110, 195};
constexpr platform::Point kRightIndicator{190, 195};

// Each test drives the real window by pressing its buttons, then polls with waitFor until the
// recorder and the sound device report that they have finished. The checks read the program's
// shared state, so what one step leaves open or busy is seen by the next.
class RecordTest : public test::PlaybackTest {
protected:
    // The seams set here act on the platform layer rather than on this object, so they would
    // outlast the test. They are put back before the base class tears down: an empty function,
    // false and nullopt stand for no override.
    void TearDown() override
    {
        platform::overrideInputFormats({});
        platform::simulateInputLoss(false);
        platform::overrideRecordingSizeLimit(std::nullopt);
        platform::failRecordingMemoryAfter(std::nullopt);
        PlaybackTest::TearDown();
    }

    // These accessors return const references to the live state, so a value read through them
    // after a waitFor is the current one. Tests that have to change the recorder do it through
    // recorder() directly.
    const WindowHandles& w() const { return state().windows; }
    const RecordWindows& rw() const { return recordWindows(); }
    const Recorder& rec() const { return recorder(); }

    // The Record button, with the new file named in "Record WaveFile As".
    std::string enterRecordWindow(const std::string& name = "rec.wav")
    {
        const std::string path = dir_.file(name);
        // The file name has to be scripted before the press, because the press itself brings up
        // the dialog that takes it.
        prompter().chooseFile(path);
        press(transportButtons().recordButton);
        platform::processPendingMessages();
        // This is EXPECT and not ASSERT because the function returns a string, and GoogleTest's
        // ASSERT macros work only in functions that return void.
        EXPECT_TRUE(platform::isWindowVisible(rw().record));
        return path;
    }

    // The disk driver's input: the bytes it captures, in order, then silence.
    void feedCapture(const Bytes& input)
    {
        test::writeFile(dir_.file("input.raw"), input);
        // SDL's disk driver looks this variable up when it opens the capture device, so
        // feedCapture must run before Record is pressed. The last argument replaces a value that
        // is already set. The tests call it after entering their child process, so the parent's
        // environment does not change.
        setenv("SDL_DISKAUDIOFILEIN", dir_.file("input.raw").c_str(), 1);
    }

    // Records all of the input, then Stop with the disk full, so the take cannot be saved.
    void recordOntoAFullDisk(const Bytes& input)
    {
        press(rw().recRecordButton);
        // The position is in frames while the size is in bytes, so this comparison means "all of
        // the input" only for 8-bit mono, where a frame is one byte. Both callers keep that
        // format.
        waitFor([&] { return devicePosition() >= input.size(); });
        // The disk becomes full only now, after the capture and before Stop, so the recording runs
        // normally and just its save meets the full disk.
        platform::overrideDiskFault(platform::DiskFault{platform::DiskFault::Kind::NoSpace, 100});
        press(rw().recStopButton);
        // Only busy is awaited. After a failed save the device stays open because it holds the
        // take, so a wait for mciDevice to become 0, as in recordAtLeast, would not end.
        waitFor([&] { return !rec().busy; });
    }

    std::uint64_t devicePosition() const
    {
        // An absent position counts as 0, so a polling loop simply goes on waiting when the device
        // has none to give. The unit is frames, whatever the number of channels or bits.
        return platform::playPosition(state().activity.mciDevice).value_or(0);
    }

    // Record, then Stop once the device has captured at least `frames`, and wait for the
    // notification that saves and reads the recording back.
    void recordAtLeast(std::uint64_t frames)
    {
        // The capture goes on between the last poll and the Stop, so the result is usually longer
        // than asked for. Tests therefore take the real length from the saved file or from
        // dataBytes. A failing ASSERT in here leaves this helper only, not the test that called
        // it.
        press(rw().recRecordButton);
        ASSERT_TRUE(rec().busy);
        waitFor([&] { return devicePosition() >= frames; });
        press(rw().recStopButton);
        // Both conditions are needed: busy says that the recorder is done, and a device of 0 says
        // that the recording was saved and the device closed. Only then are the file and the wave
        // data ready to be examined.
        waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
    }

    // Gray indicators, not busy, the device closed, the main window and every button of
    // the window enabled.
    void expectIdleLook()
    {
        EXPECT_EQ(platform::surfacePixel(rw().record, kLeftIndicator.x, kLeftIndicator.y), kGrey);
        EXPECT_EQ(platform::surfacePixel(rw().record, kRightIndicator.x, kRightIndicator.y), kGrey);
        EXPECT_FALSE(rec().busy);
        EXPECT_EQ(state().activity.mciDevice, 0);
        EXPECT_TRUE(platform::isWindowEnabled(w().main));
        for (Hwnd b : {rw().rate11Button, rw().rate22Button, rw().rate44Button, rw().recRecordButton,
                       rw().recPlayButton, rw().recCloseSaveButton, rw().recCloseDeleteButton})
            EXPECT_TRUE(platform::isWindowEnabled(b));
    }

    // Close / Save of a recording that was saved but not read back: the window closes, the
    // file stays as saved, no WaveFile is open and a box says where the recording is.
    void expectClosedKeeping(const std::string& path, const Bytes& saved)
    {
        EXPECT_FALSE(platform::isWindowVisible(rw().record));
        for (Hwnd h : viewWindows()) EXPECT_TRUE(platform::isWindowVisible(h));
        // The whole file is compared with the copy taken before the button was pressed, so a
        // rewrite or truncation during the closing would show.
        EXPECT_EQ(readFile(path), saved);
        EXPECT_FALSE(waveToSetUp().isOpen());
        EXPECT_FALSE(state().activity.recording);
        EXPECT_EQ(waveToSetUp().displayedName, kNoFileSelected);
        const platform::MessageBoxRequest box = prompter().lastBox();
        EXPECT_EQ(box.caption, "Recording Kept");
        EXPECT_EQ(box.text, "The recording could not be read back, so it is not open.  It is kept in " +
                                path + "; open it with File, Open WaveFile once it can be read.");
        EXPECT_EQ(box.icon, Icon::Information);
        // beepBefore takes the index of a box, counted from 0, so size minus 1 names the box just
        // checked.
        EXPECT_TRUE(prompter().beepBefore(prompter().boxes().size() - 1));
    }

    // How the boxes name the length of frames at rate.
    static std::string lengthOf(std::uint64_t frames, std::uint32_t rate)
    {
        // Whole tenths are cut off, not rounded: 30000 frames at 11025 give 300000 / 11025 = 27
        // tenths, hence "2.7 seconds". Callers may pass a byte count in place of frames only for
        // 8-bit mono, where the two are equal.
        const std::uint64_t tenths = frames * 10 / rate;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " seconds";
    }

    // These five windows give way to the Record window and come back when it closes, so the tests
    // check them as one group. The handles are read from the state at each call.
    std::vector<Hwnd> viewWindows() const
    {
        return {w().compressedView, w().expandedView, w().manipControls, w().attributes,
                w().clipFileWindow};
    }

    // Counts the pixels that are exactly kRed. The right and bottom edges are exclusive, so {0, 0,
    // 252, 60} covers 252 columns and 60 rows.
    int redPixels(Hwnd window, const Rect& area) const
    {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += platform::surfacePixel(window, x, y) == kRed;
        return count;
    }
};

// --- The Record button ----------------------------------------------------------------

TEST_F(RecordTest, TheRecordButtonSwapsTheViewsForTheRecordWindowSetFromTheDefaults)
{
    // A WaveFile is open beforehand so that the test can show the Record button closing it. The
    // defaults on the next line, which are channels, rate and bits, must be in place before the
    // press, since the window takes its first settings from them.
    const std::string played = openWave(staircase(4410));
    recordingDefaults() = {2, 22050, 16};
    const std::string path = enterRecordWindow("new.wav");

    const platform::FileDialogRequest& dialog = prompter().dialogs().back();
    EXPECT_EQ(dialog.caption, "Record WaveFile As");
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_TRUE(state().activity.recording);
    EXPECT_EQ(state().activity.timerInUse, kRecordTimerId);
    for (Hwnd h : viewWindows()) EXPECT_FALSE(platform::isWindowVisible(h));
    EXPECT_TRUE(platform::isWindowVisible(rw().recordWave));
    EXPECT_EQ(platform::windowText(rw().record), "Record WaveFile - new.wav");
    EXPECT_EQ(rec().path, path);

    EXPECT_FALSE(platform::isChecked(rw().rate11Button));
    EXPECT_TRUE(platform::isChecked(rw().rate22Button));
    EXPECT_FALSE(platform::isChecked(rw().rate44Button));
    EXPECT_TRUE(platform::isChecked(rw().stereoCheck));
    EXPECT_TRUE(platform::isChecked(rw().bits16Check));
    EXPECT_EQ(rec().format.samplesPerSecond, 22050u);
    EXPECT_EQ(rec().format.channels, 2);
    EXPECT_EQ(rec().chosenRate, 22050u);

    // Commands that would open, close, change or delete files under a recording are disabled while
    // the window is up, as is Exit. About stays available, which shows that the menu is not
    // disabled as a whole.
    for (int id : {cmd::OpenWaveFile, cmd::CloseCurrentWaveFile, cmd::DeleteWaveFile, cmd::Exit,
                   cmd::OpenClipFile, cmd::MixWaveFile, cmd::ZoomMarkedLeft, cmd::DeleteMidiFile})
        EXPECT_FALSE(platform::isMenuItemEnabled(w().main, id)) << id;
    EXPECT_TRUE(platform::isMenuItemEnabled(w().main, cmd::AboutArdeko));
    // The read-outs start at zero, the indicators gray.
    EXPECT_EQ(recordReadoutTexts(), (std::vector<std::string>{"0", "0 : 0 : 0.0"}));
    EXPECT_EQ(platform::surfacePixel(rw().record, kLeftIndicator.x, kLeftIndicator.y), kGrey);

    // The panels, the icons and the labels stand where the window draws them.
    const Hwnd r = rw().record;
    // Counts near-black pixels, those with all three components below 100. The window's grey of
    // 192 does not count, and neither does white. The checks below ask only for a minimum number,
    // so they prove that an icon or label is drawn there without fixing its exact shape.
    const auto dark = [&](const Rect& area) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const Rgb p = platform::surfacePixel(r, x, y);
                count += p.r < 100 && p.g < 100 && p.b < 100;
            }
        return count;
    };
    EXPECT_EQ(platform::surfacePixel(r, 150, 100), platform::kWhite);       // the options panel
    EXPECT_EQ(platform::surfacePixel(r, 20, 100), (Rgb{192, 192, 192}));    // the window beside it
    EXPECT_EQ(platform::surfacePixel(r, 480, 262), platform::kWhite);       // the read-out panels
    EXPECT_EQ(platform::surfacePixel(r, 480, 297), platform::kWhite);
    for (int top : {37, 67, 97}) EXPECT_GT(dark({245, top, 277, top + 30}), 20) << top;  // icons
    EXPECT_GT(dark({28, 10, 150, 26}), 20);    // "Recording Options"
    EXPECT_GT(dark({302, 254, 350, 268}), 10);  // "Samples:"
    EXPECT_GT(dark({302, 289, 370, 303}), 10);  // "Time Elapsed:"
}

TEST_F(RecordTest, ACancelledRecordWaveFileAsClosesTheCurrentWaveFileAndStaysInTheViews)
{
    openWave(staircase(4410));
    // The current WaveFile is closed even though the dialog is cancelled, so the user is left with
    // the views and no file, not with the old one.
    prompter().cancelFileDialog();
    press(transportButtons().recordButton);
    platform::processPendingMessages();
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().displayedName, kNoFileSelected);
    EXPECT_FALSE(platform::isWindowVisible(rw().record));
    EXPECT_FALSE(state().activity.recording);
    for (Hwnd h : viewWindows()) EXPECT_TRUE(platform::isWindowVisible(h));
    EXPECT_TRUE(platform::isWindowEnabled(w().main));
}

// --- Read-outs and rate buttons ---------------------------------------------------------

TEST_F(RecordTest, TheReadoutsShowTheFramesCountedInTheirFormat)
{
    // Accepting every format keeps the rate buttons independent of the sound hardware of the
    // machine that runs the test.
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    struct Count {
        Hwnd button;
        bool stereo;
        std::int32_t frames;
        std::vector<std::string> shown;
    };
    enterRecordWindow();
    // The first number is frames times channels, the second is the time. Stereo: 26460 x 2 = 52920
    // samples, and 26460 / 22050 = 1.2 s. The last case lasts 3725 s, shown as 1 hour, then all 62
    // whole minutes, then the 5 seconds left over. Its 164272500 frames times 100 exceed 32 bits.
    const std::vector<Count> cases = {
        // 2.498 s: every sample counts, the tenths are truncated.
        {rw().rate11Button, false, 27550, {"27550", "0 : 0 : 2.4"}},
        // Stereo counts both channels' samples.
        {rw().rate22Button, true, 26460, {"52920", "0 : 0 : 1.2"}},
        // An hour and more: minutes are not reduced, and frames x 100 needs 64 bits.
        {rw().rate44Button, false, 44100 * 3725, {"164272500", "1 : 62 : 5.0"}},
    };
    for (const Count& c : cases) {
        SCOPED_TRACE(c.shown[1]);
        // The stereo box has to be set before the rate button is pressed, because the press is
        // what reads it and builds the format.
        platform::setChecked(rw().stereoCheck, c.stereo);
        press(c.button);
        // The counts are written straight into the wave's fields, so DrawReadouts can be checked
        // for lengths, such as an hour, that no test could afford to record.
        waveToSetUp().samplingRate = rec().chosenRate;
        waveToSetUp().sampleFrameCount = c.frames;
        DrawReadouts(rw().record);
        EXPECT_EQ(recordReadoutTexts(), c.shown);
    }
}

TEST_F(RecordTest, EachRateButtonFallsBackWhenTheInputRefusesItsFormat)
{
    std::vector<platform::PcmFormat> asked;
    // The override refuses every format and notes it, so the test sees both the fallback and
    // exactly which questions led to it.
    platform::overrideInputFormats([&](const platform::PcmFormat& f) {
        asked.push_back(f);
        return false;
    });
    enterRecordWindow();
    struct Case {
        Hwnd button;
        bool stereo;
        const char* caption;
        const char* text;
        std::uint32_t rate;       // of the format and the chosen recording rate afterwards
        Hwnd checkedAfterwards;
    };
    // A refused stereo format falls back to mono at the same rate: 22 kHz stereo becomes 22050
    // mono. A refused mono format falls back to 11 kHz mono, so 44.1 kHz mono becomes 11025. The
    // texts are compared exactly, and only the 11 kHz one says "at" before the rate.
    const std::vector<Case> cases = {
        {rw().rate11Button, true, "Recording 11 kHz Stereo Not Supported",
         "The Sound Card in this system does not support recording at 11 kHz stereo.", 11025, rw().rate11Button},
        {rw().rate22Button, true, "Recording 22 kHz Stereo Not Supported",
         "The Sound Card in this system does not support recording 22 kHz stereo.", 22050, rw().rate22Button},
        {rw().rate22Button, false, "Recording 22 kHz Mono Not Supported",
         "The Sound Card in this system does not support recording 22 kHz mono.", 11025, rw().rate11Button},
        {rw().rate44Button, true, "Recording 44.1 kHz Stereo Not Supported",
         "The Sound Card in this system does not support recording 44.1 kHz stereo.", 44100, rw().rate44Button},
        {rw().rate44Button, false, "Recording 44.1 kHz Mono Not Supported",
         "The Sound Card in this system does not support recording 44.1 kHz mono.", 11025, rw().rate11Button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        prompter().clear();
        asked.clear();
        platform::setChecked(rw().stereoCheck, c.stereo);
        press(c.button);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        const platform::MessageBoxRequest box = prompter().lastBox();
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, Icon::Warning);
        EXPECT_TRUE(prompter().beepBefore(0));
        // One question per press: the fallback format is set without asking about it. After 44.1
        // kHz stereo is refused, for example, 44100 mono is taken although this override would
        // refuse that as well.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].channels, c.stereo ? 2 : 1);
        // The formats asked about are 8-bit, so a sample is one byte and the block size equals the
        // number of channels. At 22 kHz stereo that makes 2 bytes a frame and 44100 bytes a
        // second.
        EXPECT_EQ(asked[0].blockAlign, asked[0].channels);
        EXPECT_EQ(asked[0].avgBytesPerSecond, asked[0].samplesPerSecond * asked[0].channels);

        EXPECT_EQ(rec().format.channels, 1);
        EXPECT_EQ(rec().format.blockAlign, 1);
        EXPECT_EQ(rec().format.samplesPerSecond, c.rate);
        EXPECT_EQ(rec().format.avgBytesPerSecond, c.rate);
        EXPECT_EQ(rec().chosenRate, c.rate);
        EXPECT_FALSE(platform::isChecked(rw().stereoCheck));
        // The three rate buttons act as a group: exactly one is checked afterwards, and it has to
        // match the rate that was fallen back to, not the button that was pressed.
        for (Hwnd b : {rw().rate11Button, rw().rate22Button, rw().rate44Button})
            EXPECT_EQ(platform::isChecked(b), b == c.checkedAfterwards);
    }

    // 11 kHz mono is never asked about.
    prompter().clear();
    asked.clear();
    // The override still refuses everything, so an unasked question is the only way this press can
    // pass without a box. It makes 11 kHz mono the floor on which the fallbacks end.
    press(rw().rate11Button);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(rec().format.samplesPerSecond, 11025u);
}

TEST_F(RecordTest, AnAcceptedRateButtonSetsItsFormatAndStereoIsReadOnlyThen)
{
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    enterRecordWindow();
    platform::setChecked(rw().stereoCheck, true);
    EXPECT_EQ(rec().format.channels, 1);  // the box alone changes nothing
    press(rw().rate22Button);
    EXPECT_EQ(rec().format.channels, 2);
    EXPECT_EQ(rec().format.samplesPerSecond, 22050u);
    // Block size is channels times bytes per sample: 2 x 1 = 2 here, which at 22050 gives 44100
    // bytes a second. With the 16-bit box set below it is 2 x 2 = 4, since the stereo box is still
    // checked.
    EXPECT_EQ(rec().format.blockAlign, 2);
    EXPECT_EQ(rec().format.avgBytesPerSecond, 44100u);
    platform::setChecked(rw().bits16Check, true);
    press(rw().rate44Button);
    EXPECT_EQ(rec().format.bitsPerSample, 16);
    EXPECT_EQ(rec().format.blockAlign, 4);
    EXPECT_EQ(rec().format.avgBytesPerSecond, 44100u * 4);
    EXPECT_TRUE(prompter().boxes().empty());
}

// --- Recordings over the dummy driver ---------------------------------------------------

TEST_F(RecordTest, RecordingShowsRedThenStopSavesAndReadsTheRecordingBack)
{
    const std::string path = enterRecordWindow();
    press(rw().recRecordButton);
    ASSERT_TRUE(rec().busy);
    EXPECT_EQ(platform::surfacePixel(rw().record, kLeftIndicator.x, kLeftIndicator.y), kRed);
    EXPECT_TRUE(platform::isTimerRunning(rw().record, kRecordTimerId));
    EXPECT_FALSE(platform::isWindowEnabled(w().main));
    EXPECT_FALSE(platform::isWindowEnabled(rw().rate22Button));
    EXPECT_TRUE(platform::isWindowEnabled(rw().recStopButton));
    // 2205 frames are two tenths of a second at 11025, long enough to pass the minimum length for
    // a recording.
    waitFor([&] { return devicePosition() >= 2205; });
    press(rw().recStopButton);
    // The indicator turns grey within the Stop press itself. The device closes and the file is
    // read back later, on the notification that the next line waits for.
    EXPECT_EQ(platform::surfacePixel(rw().record, kRightIndicator.x, kRightIndicator.y), kGrey);
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });

    expectIdleLook();
    EXPECT_EQ(state().activity.timerInUse, 0);
    EXPECT_FALSE(platform::isTimerRunning(rw().record, kRecordTimerId));
    ASSERT_TRUE(waveToSetUp().isOpen());
    // The 44 bytes are the header of a plain PCM WAVE file, so the file must hold the header and
    // the sound data and nothing else.
    EXPECT_EQ(waveToSetUp().dataBytes + 44u, readFile(path).size());
    EXPECT_EQ(waveToSetUp().samplingRate, 11025u);
    // The scroll range is the length in hundredths of a second: 2205 frames x 100 / 11025 = 20.
    // The recording may be longer than was waited for, hence "at least".
    EXPECT_GE(platform::scrollRangeMax(rw().recordWaveScrollBar), 20);
    EXPECT_TRUE(prompter().boxes().empty());

    // Play runs green to the end of the sound and back to the idle look.
    press(rw().recPlayButton);
    EXPECT_EQ(state().activity.timerInUse, 1);
    EXPECT_EQ(platform::surfacePixel(rw().record, kLeftIndicator.x, kLeftIndicator.y), kGreen);
    EXPECT_FALSE(platform::isWindowEnabled(w().main));
    waitFor([&] { return !rec().busy; });
    expectIdleLook();
    EXPECT_EQ(state().activity.timerInUse, 0);
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(RecordTest, ASecondRecordAsksBeforeOverwritingTheFirst)
{
    enterRecordWindow();
    recordAtLeast(2205);
    const std::uint32_t firstBytes = waveToSetUp().dataBytes;

    press(rw().recRecordButton);  // unscripted: No
    platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "WaveFile Contains Sound Data");
    EXPECT_EQ(box.text, "Current WaveFile Already Contains Sound Data!!  Do You Wish To Overwrite?");
    EXPECT_EQ(box.icon, Icon::Question);
    EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
    EXPECT_EQ(box.owner, rw().record);
    EXPECT_FALSE(rec().busy);
    // Refusing must leave the earlier recording as it was, and the window usable again after the
    // question that it owned.
    EXPECT_EQ(waveToSetUp().dataBytes, firstBytes);
    EXPECT_TRUE(platform::isWindowEnabled(rw().record));

    prompter().answer(platform::Answer::Yes);
    press(rw().recRecordButton);
    EXPECT_TRUE(rec().busy);
    // Once overwriting is agreed to, the old sound is dropped when the new recording starts, not
    // when it ends, so the strip has nothing to scroll while recording.
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(platform::scrollRangeMax(rw().recordWaveScrollBar), 0);
    press(rw().recStopButton);
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
}

TEST_F(RecordTest, CloseSaveRefusesARecordingShorterThanATenthOfASecond)
{
    enterRecordWindow();
    // A recording this short is saved and read back like others; the length is judged only at
    // Close / Save.
    recordAtLeast(64);
    ASSERT_TRUE(waveToSetUp().isOpen());
    // A tenth of a second at 11025 is 1102.5 frames, one byte each, so the data must stay below
    // 1102 for the refusal to apply. If a slow machine captures more before the Stop, the test
    // ends here instead of failing on a misleading box.
    ASSERT_LT(waveToSetUp().dataBytes, 1102u);
    press(rw().recCloseSaveButton);
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "WaveFile Too Small");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_TRUE(platform::isWindowVisible(rw().record));
    EXPECT_TRUE(rec().windowOpen);
}

TEST_F(RecordTest, ARecordingLargerThanFreeMemoryIsRefusedAndStaysOnDisk)
{
    const std::string path = enterRecordWindow();
    press(rw().recRecordButton);
    waitFor([&] { return devicePosition() >= 2205; });
    // The limit is set after the capture and before Stop, so it affects only the read-back. The
    // file has already been written by the time the recording is refused.
    platform::overrideFreeAddressSpace(1000);  // the recording is mapped, not read
    press(rw().recStopButton);
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "WaveFile Size Exceeds Available Memory");
    EXPECT_EQ(box.text,
              "The WaveFile you have just recorded is larger than available system memory.  Please "
              "quit one or more active applications to free memory and try recording again.");
    EXPECT_EQ(box.icon, Icon::Error);
    EXPECT_FALSE(waveToSetUp().isOpen());
    const Bytes saved = readFile(path);
    EXPECT_GE(saved.size(), 44u + 2205u);
    // Nothing to adopt, but the recording is not lost: Close / Save leaves it on disk.
    press(rw().recCloseSaveButton);
    expectClosedKeeping(path, saved);
}

// The sound server goes away: the input is lost and the output with it. The recording is
// saved, and the box says so instead of letting the reader blame the file's format.
TEST_F(RecordTest, ARecordingThatCannotBeReadBackIsKeptByCloseSave)
{
    const std::string path = enterRecordWindow();
    press(rw().recRecordButton);
    waitFor([&] { return devicePosition() >= 2205; });
    // The output goes first, so that it is already unavailable when the lost input ends the
    // recording and the program tries to read the result back.
    platform::overrideOutputAvailable(false);
    platform::simulateInputLoss(true);
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
    const Bytes saved = readFile(path);
    ASSERT_GE(saved.size(), 44u + 2205u);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "Recording Ended");
    // The length comes from the file itself, its size less the 44-byte header, because no wave is
    // open to ask. One byte is one frame in this 8-bit mono format.
    EXPECT_EQ(box.text, "The sound input stopped working, so the recording ended there.  The " +
                            lengthOf(saved.size() - 44, rec().format.samplesPerSecond) + " recorded until then are saved in " +
                            path + ".  The sound output does not work either, so the recording "
                            "cannot be shown or played now; open it later with File, Open WaveFile.");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_FALSE(waveToSetUp().isOpen());

    // Another Record asks before it records over the kept file; No keeps it.
    press(rw().recRecordButton);
    EXPECT_EQ(prompter().lastBox().caption, "WaveFile Contains Sound Data");
    EXPECT_FALSE(rec().busy);
    press(rw().recPlayButton);  // nothing was read back to play
    EXPECT_FALSE(rec().busy);

    press(rw().recCloseSaveButton);
    expectClosedKeeping(path, saved);
}

TEST_F(RecordTest, CloseDeleteRemovesTheRecordingAndBringsTheViewsBack)
{
    const std::string path = enterRecordWindow();
    recordAtLeast(2205);
    ASSERT_TRUE(std::filesystem::exists(path));
    // The test covers both halves of the button: the file on disk goes, and the program returns to
    // its state with no WaveFile, down to the single line in the attributes window and the enabled
    // menu items.
    press(rw().recCloseDeleteButton);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(platform::isWindowVisible(rw().record));
    for (Hwnd h : viewWindows()) EXPECT_TRUE(platform::isWindowVisible(h));
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_FALSE(state().activity.recording);
    EXPECT_EQ(waveToSetUp().displayedName, kNoFileSelected);
    EXPECT_EQ(attributeLines().size(), 1u);
    for (int id : {cmd::OpenWaveFile, cmd::Exit, cmd::MixWaveFile, cmd::OpenClipFile, cmd::DeleteMidiFile})
        EXPECT_TRUE(platform::isMenuItemEnabled(w().main, id)) << id;
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(RecordTest, CloseDeleteBeforeAnyRecordingLeavesAnExistingFileAlone)
{
    const std::string path = dir_.file("keep.wav");
    test::writeFile(path, waveFileBytes(staircase(3000)));
    enterRecordWindow("keep.wav");
    // Nothing was recorded in this window, so there is nothing to discard: the file was there
    // before and only its name was chosen. Deleting by path alone would destroy the user's sound.
    press(rw().recCloseDeleteButton);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(platform::isWindowVisible(rw().record));
}

// The directory went away after the dialog: the take stays with the device, and Close /
// Delete is a way out that discards it.
TEST_F(RecordTest, ARecordingPathThatCannotBeWrittenKeepsTheTakeUntilCloseDelete)
{
    const std::string path = enterRecordWindow("gone/rec.wav");
    press(rw().recRecordButton);
    waitFor([&] { return devicePosition() >= 2205; });
    press(rw().recStopButton);
    // The device stays open with the take after the failed save, so the wait is for busy alone.
    // The checks below confirm this with takeUnsaved and a device that is not 0.
    waitFor([&] { return !rec().busy; });
    ASSERT_FALSE(prompter().boxes().empty());
    EXPECT_EQ(prompter().lastBox().caption, "Recording Not Saved");
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_TRUE(rec().takeUnsaved);
    EXPECT_NE(state().activity.mciDevice, 0);
    // A new recording over it asks first; No keeps the take.
    prompter().answer(platform::Answer::No);
    press(rw().recRecordButton);
    EXPECT_EQ(prompter().lastBox().caption, "WaveFile Contains Sound Data");
    EXPECT_FALSE(rec().busy);
    EXPECT_TRUE(rec().takeUnsaved);
    press(rw().recCloseDeleteButton);
    // The take lives in the device, so closing the device is what discards it.
    EXPECT_EQ(state().activity.mciDevice, 0);
    EXPECT_FALSE(rec().takeUnsaved);
    for (Hwnd h : viewWindows()) EXPECT_TRUE(platform::isWindowVisible(h));
}

TEST_F(RecordTest, AnInputThatVanishesWhileRecordingIsToldWithWhatItRecorded)
{
    const std::string path = enterRecordWindow();
    press(rw().recRecordButton);
    waitFor([&] { return devicePosition() >= 2205; });
    platform::simulateInputLoss(true);
    // No Stop is pressed: the loss alone must lead through the same save, close and read-back, and
    // leave the window looking idle.
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
    expectIdleLook();
    EXPECT_FALSE(platform::isTimerRunning(rw().record, kRecordTimerId));
    ASSERT_TRUE(waveToSetUp().isOpen());
    EXPECT_GE(waveToSetUp().dataBytes, 2205u);
    EXPECT_EQ(readFile(path).size(), 44u + waveToSetUp().dataBytes);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "Recording Ended");
    EXPECT_EQ(box.text, "The sound input stopped working, so the recording ended there.  The " +
                            lengthOf(waveToSetUp().dataBytes, rec().format.samplesPerSecond) + " recorded until then are saved in " +
                            path + ".");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_EQ(recordReadoutTexts().at(0), std::to_string(waveToSetUp().dataBytes));
}

// --- The recorded waveform strip ----------------------------------------------------------

TEST_F(RecordTest, TheStripDrawsOneUnitPerColumnFromItsLeftEdgeAndScrollsInHundredths)
{
    enterRecordWindow();
    const Hwnd strip = rw().recordWave;
    const Hwnd bar = rw().recordWaveScrollBar;
    // Only the red centre line while there is no sound.
    EXPECT_EQ(redPixels(strip, {0, 0, 252, 60}), 252);

    constexpr std::uint32_t kUnits = 20000;
    Bytes data(kUnits);
    // The values step by 7 and wrap at 256, so neighbouring columns differ and a strip drawn one
    // unit too early or too late is noticed.
    for (std::uint32_t i = 0; i < kUnits; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    // The wave is filled in by hand, as if a recording had just been read back. Buffer, byte
    // count, rate, channels, bits and recordedLength must agree, since the strip works from them.
    // The scroll range follows from the same numbers: 20000 x 100 / 11025 = 181.
    waveToSetUp().buffer = WaveBuffer(kUnits);
    std::copy(data.begin(), data.end(), waveToSetUp().buffer.writableData());
    waveToSetUp().dataBytes = kUnits;
    waveToSetUp().samplingRate = 11025;
    waveToSetUp().channels = 1;
    waveToSetUp().bitsPerSample = 8;
    recorder().recordedLength = kUnits;
    platform::setScrollRange(bar, 0, 181);

    // Column x draws unit start + x - 1 as a line of |v - 128| / 5 rows each side.
    const auto expectStripFrom = [&](std::uint32_t start) {
        for (int x : {1, 2, 37, 250}) {
            SCOPED_TRACE(x);
            // Division cuts toward zero, so values above and below 128 are treated alike. With
            // start 0 and x 1 the value is 0: -128 / 5 = -25, so a is 25, rows 6 and 56 are red,
            // and rows 5 and 57 are background. Values within 4 of 128 give 0 and are passed over.
            const int a = std::abs((data[start + x - 1] - 128) / 5);
            if (a == 0) continue;
            EXPECT_EQ(platform::surfacePixel(strip, x, 31 - a), kRed);
            EXPECT_EQ(platform::surfacePixel(strip, x, 31 + a), kRed);
            EXPECT_EQ(platform::surfacePixel(strip, x, 30 - a), kStripBackground);
            EXPECT_EQ(platform::surfacePixel(strip, x, 32 + a), kStripBackground);
        }
    };
    using platform::ScrollCode;
    struct Step {
        ScrollCode code;
        int thumb;
        int position;         // afterwards, in hundredths
        std::uint32_t drawn;  // the first unit drawn
    };
    // The rows depend on their order, because each starts from the position the last one left. A
    // position of 11 draws from 11 x 11025 / 100 = 1212. Page right goes from 50 to 151, which
    // would be unit 16647, so drawing is held at 20000 - 15000 = 5000. Thumb 50 draws from 5512,
    // while paging back to 50 draws from 5000.
    const std::vector<Step> steps = {
        {ScrollCode::Top, 0, 0, 0},
        {ScrollCode::LineLeft, 0, 0, 0},             // at the minimum
        {ScrollCode::ThumbTrack, 50, 0, 0},          // the thumb stays at either end
        {ScrollCode::LineRight, 0, 11, 1212},
        {ScrollCode::ThumbTrack, 50, 50, 5512},
        {ScrollCode::PageRight, 0, 151, 5000},       // never later than 15000 before the end
        {ScrollCode::PageLeft, 0, 50, 5000},
        {ScrollCode::PageLeft, 0, 0, 0},             // clamped to the minimum
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.code));
        platform::scrollControl(bar, step.code, step.thumb);
        EXPECT_EQ(recorder().stripScrollPos, step.position);
        EXPECT_EQ(platform::scrollPos(bar), step.position);
        expectStripFrom(step.drawn);
    }

    // Steps right stop where their first sample would pass the recorded length.
    recorder().recordedLength = 2000;
    platform::scrollControl(bar, ScrollCode::LineRight);
    EXPECT_EQ(recorder().stripScrollPos, 11);
    platform::scrollControl(bar, ScrollCode::LineRight);
    EXPECT_EQ(recorder().stripScrollPos, 11);

    // While busy only the request to the top is heard.
    recorder().busy = true;
    platform::scrollControl(bar, ScrollCode::LineLeft);
    EXPECT_EQ(recorder().stripScrollPos, 11);
    platform::scrollControl(bar, ScrollCode::Top);
    EXPECT_EQ(recorder().stripScrollPos, 0);
    // busy was set by hand with no recording behind it, so it is cleared again before the fixture
    // is torn down.
    recorder().busy = false;
}

// --- Recordings of a known input over the disk driver ------------------------------------

TEST_F(RecordTest, ARecordingHoldsExactlyTheInputsBytesAndCloseSaveMakesItCurrent)
{
    // SDL chooses its audio driver from the environment when its audio starts, so these settings
    // need a process of their own. The call returns false where the test should not go on, and
    // true in the child, which runs the rest.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=2"})) return;
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    setenv("SDL_DISKAUDIOFILE", dir_.file("played.raw").c_str(), 1);
    struct Case {
        Hwnd button;
        bool stereo;
        bool sixteen;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint16_t bits;
    };
    // The same 8000 input bytes are 8000 frames in the first format, 4000 in the second and 2000
    // in the third. This shows that the captured bytes are stored unchanged whatever the frame
    // size.
    const std::vector<Case> cases = {
        {rw().rate11Button, false, false, 11025, 1, 8},
        {rw().rate22Button, true, false, 22050, 2, 8},
        {rw().rate22Button, true, true, 22050, 2, 16},
    };
    const Bytes input = staircase(8000);
    feedCapture(input);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        const std::string title = "rec" + std::to_string(i) + ".wav";
        const std::string path = enterRecordWindow(title);
        platform::setChecked(rw().stereoCheck, c.stereo);
        platform::setChecked(rw().bits16Check, c.sixteen);
        press(c.button);
        // Frames, not bytes, are what recordAtLeast waits for, so the input size is divided by the
        // frame size: 2 channels x 16 bits / 8 = 4 bytes, and 8000 / 4 = 2000 frames.
        const std::uint32_t frameBytes = c.channels * c.bits / 8u;
        recordAtLeast(input.size() / frameBytes);

        // The input, then the silence the driver captures after its end.
        const Bytes saved = readFile(path);
        ASSERT_GE(saved.size(), 44u + input.size());
        Bytes expected = input;
        // Silence is 0x80 in unsigned 8-bit samples and 0x00 in signed 16-bit ones. The recording
        // is at least as long as the input, as asserted above, so the resize only adds bytes.
        expected.resize(saved.size() - 44, c.bits == 8 ? 0x80 : 0x00);
        EXPECT_EQ(saved, waveFileBytes(expected, c.rate, c.channels, c.bits));
        EXPECT_TRUE(prompter().boxes().empty());

        if (i == 0) {
            // What plays back is the recording.
            press(rw().recPlayButton);
            waitFor([&] { return !rec().busy; });
            const Bytes played = readFile(dir_.file("played.raw"));
            // The input is searched for within the output and not compared with all of it, because
            // the driver may write silence before and after the sound.
            EXPECT_NE(std::search(played.begin(), played.end(), input.begin(), input.end()), played.end());

            for (Hwnd h : viewWindows()) EXPECT_FALSE(platform::isWindowVisible(h));
            // Until Close / Save the recording belongs to the Record window alone: the main views
            // are hidden and must not have drawn it yet.
            EXPECT_EQ(redPixels(w().compressedView, {0, 0, 633, 30}), 0);
            press(rw().recCloseSaveButton);
            platform::processPendingMessages();
            EXPECT_FALSE(platform::isWindowVisible(rw().record));
            for (Hwnd h : viewWindows()) EXPECT_TRUE(platform::isWindowVisible(h));
            EXPECT_TRUE(waveToSetUp().isOpen());
            EXPECT_EQ(waveToSetUp().path, path);
            EXPECT_EQ(waveToSetUp().displayedName, title);
            EXPECT_EQ(waveToSetUp().chosenTitle, title);
            // The length is counted in whole tenths, with 11025 / 10 cut to 1102. A length of 1.2
            // s would thus be 1102 x 2 + 11025 = 13229 samples.
            EXPECT_EQ(waveToSetUp().lengthInSamples, 11025u / 10 * waveToSetUp().lengthTenths +
                                                        11025u * waveToSetUp().lengthSeconds);
            EXPECT_FALSE(state().activity.recording);
            EXPECT_EQ(attributeLines().at(0).value, title);
            EXPECT_EQ(attributeLines().at(2).value, "11.025 Khz");
            EXPECT_GT(redPixels(w().compressedView, {0, 0, 633, 30}), 100);
            EXPECT_EQ(platform::surfacePixel(w().compressedView, 29, 5), platform::kBlack)
                << "the position cursor at the start, over the repainted waveform";
            EXPECT_GT(redPixels(w().expandedView, {0, 0, 633, 120}), 100);
            EXPECT_TRUE(platform::isMenuItemEnabled(w().main, cmd::MixWaveFile));
            // Play on the transport panel plays the adopted recording.
            press(transportButtons().playButton);
            EXPECT_TRUE(state().activity.playing);
            // Playback has to end before the loop goes on, because the next case opens the Record
            // window and uses the sound device again.
            waitUntilIdle();
        } else {
            press(rw().recCloseDeleteButton);
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST_F(RecordTest, ARecordingThatReachesAMillionBytesShowsTheWaitWindowWhileReadBack)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1"})) return;
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    feedCapture(staircase(100));
    enterRecordWindow();
    // 44.1 kHz 16-bit stereo fills a million bytes in half a second.
    platform::setChecked(rw().stereoCheck, true);
    platform::setChecked(rw().bits16Check, true);
    press(rw().rate44Button);
    ASSERT_EQ(currentWaitMessage(), WaitMessage::None);
    // Frames here are 4 bytes, so 250000 of them make exactly the 1000000 bytes that bring up the
    // wait window.
    recordAtLeast(250000);
    // The message is still set after the window has been hidden again, so it serves as evidence
    // that the wait window was used during the read-back. The check before the recording rules out
    // a leftover from earlier.
    EXPECT_EQ(currentWaitMessage(), WaitMessage::LargeFileWriting);
    EXPECT_FALSE(platform::isWindowVisible(waitWindows().waitWindow));
    EXPECT_GE(waveToSetUp().dataBytes, 1000000u);
    // Bytes are halved to samples first and the two channels divided out last. 1000000 bytes give
    // 500000 x 100 / 44100 = 1133, then 566 hundredths. The 64-bit type keeps the product from
    // overflowing for longer recordings.
    const std::uint64_t hundredths = std::uint64_t{waveToSetUp().dataBytes} / 2 * 100 / 44100 / 2;
    EXPECT_EQ(platform::scrollRangeMax(rw().recordWaveScrollBar), static_cast<int>(hundredths));
}

// Bytes without a short period, so a lost or repeated stretch cannot pass for the input.
Bytes noise(std::size_t bytes)
{
    Bytes v(bytes);
    // The generator is a xorshift with a fixed start, so each run gets the same bytes, and a
    // shorter result is the beginning of a longer one. The start must not be 0, because shifting
    // and xoring zero yields only zeros.
    std::uint32_t x = 2463534242u;
    for (std::uint8_t& b : v) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return v;
}

// A fast capture of 44.1 kHz 16-bit stereo that ends by itself: the capture store's memory
// runs out, the free memory comes within the margin, or the sound reaches the largest a
// WAVE file may hold (each through its seam). Each keeps what it captured up to there.
TEST_F(RecordTest, ARecordingThatEndsByItselfSavesExactlyWhatItCaptured)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    // The input is longer than the largest amount kept below, 196608 bytes, so each recording ends
    // within the noise and never in the silence after it.
    const Bytes input = noise(400000);
    feedCapture(input);
    using platform::AudioError;
    struct Case {
        const char* name;
        std::function<void()> limit;
        std::size_t keptBytes;
        AudioError why;
    };
    // Only whole 4-byte frames are kept. Room for 150002 bytes holds 37500 frames, or 150000
    // bytes, and a limit of 123457 holds 30864 frames, or 123456 bytes. A store that fails after 3
    // keeps 3 x 65536 = 196608 bytes.
    const Case cases[] = {
        {"the store's memory runs out", [] { platform::failRecordingMemoryAfter(3); }, 3u << 16,
         AudioError::OutOfMemory},
        {"free memory within the margin",
         [] { platform::overrideFreeMemory(platform::kRecordingMemoryMargin + 150002); }, 150000,
         AudioError::OutOfMemory},
        {"the WAVE size limit", [] { platform::overrideRecordingSizeLimit(123457); }, 123456,
         AudioError::SizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        // The index is the distance from c to the start of the array, which works only because c
        // is a reference to the element and not a copy. Each case thus gets a file name of its
        // own.
        const std::string path = enterRecordWindow(std::string("rec") + std::to_string(&c - cases) + ".wav");
        platform::setChecked(rw().stereoCheck, true);
        platform::setChecked(rw().bits16Check, true);
        press(rw().rate44Button);
        c.limit();
        press(rw().recRecordButton);
        // Stop is never pressed. The limit has to end the recording, save it and close the device
        // by itself.
        waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });

        ASSERT_EQ(prompter().boxes().size(), 1u);
        const platform::MessageBoxRequest box = prompter().lastBox();
        EXPECT_EQ(box.caption, "Audio Error");
        EXPECT_EQ(box.text, platform::errorText(c.why));
        EXPECT_EQ(box.icon, Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(0));
        expectIdleLook();
        const Bytes kept(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(c.keptBytes));
        EXPECT_EQ(readFile(path), waveFileBytes(kept, 44100, 2, 16));
        EXPECT_EQ(waveToSetUp().dataBytes, c.keptBytes);

        // The limits are lifted before the next turn, so that each case ends for its own reason
        // and not through the limit of the one before.
        platform::failRecordingMemoryAfter(std::nullopt);
        platform::overrideFreeMemory(std::nullopt);
        platform::overrideRecordingSizeLimit(std::nullopt);
        press(rw().recCloseDeleteButton);
    }
}

// The disk fills while the take is saved: the device keeps it, Play plays it, and Close /
// Save asks for a file until one takes it. Nothing is lost on the way.
TEST_F(RecordTest, ATakeWhoseSaveFailsIsKeptUntilCloseSaveSavesItElsewhere)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1"})) return;
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    setenv("SDL_DISKAUDIOFILE", dir_.file("played.raw").c_str(), 1);
    const Bytes input = noise(30000);
    feedCapture(input);
    const std::string path = enterRecordWindow("take.wav");
    recordOntoAFullDisk(input);
    // The position is still available after the Stop because the failed save leaves the device
    // open. It is the full length of the take, trailing silence included, and the later checks
    // rely on it.
    const std::uint64_t captured = devicePosition();

    // The device's box says why, the window's what now.
    const auto expectNotSavedBoxes = [&](const std::string& where) {
        const std::vector<platform::MessageBoxRequest>& boxes = prompter().boxes();
        ASSERT_GE(boxes.size(), 2u);
        // Two boxes appear for each failed save, and they are addressed from the end of the list,
        // so the same check also works after the second failure, when there are four.
        const platform::MessageBoxRequest& why = boxes[boxes.size() - 2];
        EXPECT_EQ(why.caption, "Audio Error");
        EXPECT_EQ(why.text, platform::errorText(platform::AudioError::CannotSave));
        const platform::MessageBoxRequest& box = boxes.back();
        EXPECT_EQ(box.caption, "Recording Not Saved");
        EXPECT_EQ(box.text, "The " + lengthOf(captured, 11025) + " recorded could not be saved in " +
                                where + ".  Nothing is lost: Close / Save asks for another file to "
                                "save the recording in, and Close / Delete discards it.");
        EXPECT_EQ(box.icon, Icon::Warning);
        EXPECT_TRUE(prompter().beepBefore(boxes.size() - 1));
    };
    ASSERT_EQ(prompter().boxes().size(), 2u);
    expectNotSavedBoxes(path);
    EXPECT_EQ(readFile(path).size(), 44u) << "only the empty WaveFile of the Stop";
    EXPECT_TRUE(rec().takeUnsaved);
    EXPECT_EQ(recordReadoutTexts().at(0), std::to_string(captured));
    EXPECT_EQ(platform::surfacePixel(rw().record, kLeftIndicator.x, kLeftIndicator.y), kGrey);
    EXPECT_TRUE(platform::isWindowEnabled(rw().recCloseSaveButton));

    // The take plays from the device that holds it, which stays open.
    press(rw().recPlayButton);
    EXPECT_TRUE(rec().busy);
    waitFor([&] { return !rec().busy; });
    const Bytes played = readFile(dir_.file("played.raw"));
    EXPECT_NE(std::search(played.begin(), played.end(), input.begin(), input.end()), played.end());
    EXPECT_NE(state().activity.mciDevice, 0);

    // Another file on the full disk fails the same way; a cancelled dialog changes nothing.
    prompter().chooseFile(dir_.file("other.wav"));
    press(rw().recCloseSaveButton);
    ASSERT_EQ(prompter().boxes().size(), 4u);
    expectNotSavedBoxes(dir_.file("other.wav"));
    EXPECT_EQ(prompter().dialogs().back().caption, "Record WaveFile As");
    prompter().cancelFileDialog();
    press(rw().recCloseSaveButton);
    // Still four boxes: cancelling is not a failure, so nothing is reported and the take stays
    // where it was.
    EXPECT_EQ(prompter().boxes().size(), 4u);
    EXPECT_TRUE(platform::isWindowVisible(rw().record));
    EXPECT_TRUE(rec().takeUnsaved);

    // The disk has room again from here on, so the same button that failed above can now succeed
    // with the same take.
    platform::overrideDiskFault(std::nullopt);
    const std::string kept = dir_.file("kept.wav");
    prompter().chooseFile(kept);
    press(rw().recCloseSaveButton);
    Bytes expected = input;
    expected.resize(captured, 0x80);  // the silence the driver captures after its input
    EXPECT_EQ(readFile(kept), waveFileBytes(expected, 11025, 1, 8));
    // The files left by the two failed attempts must be gone, so only the file that really holds
    // the recording remains.
    EXPECT_FALSE(std::filesystem::exists(path)) << "the empty WaveFile is removed";
    EXPECT_FALSE(std::filesystem::exists(dir_.file("other.wav")));
    EXPECT_EQ(prompter().boxes().size(), 4u);
    EXPECT_FALSE(platform::isWindowVisible(rw().record));
    EXPECT_EQ(state().activity.mciDevice, 0);
    ASSERT_TRUE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().path, kept);
    EXPECT_EQ(waveToSetUp().displayedName, "kept.wav");
    EXPECT_EQ(waveToSetUp().dataBytes, captured);
}

// Recording over a file the user chose to replace: until a save succeeds it stays whole.
TEST_F(RecordTest, AFileChosenToBeReplacedSurvivesASaveThatFails)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1"})) return;
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    setenv("SDL_DISKAUDIOFILE", dir_.file("played.raw").c_str(), 1);
    const Bytes input = noise(20000);
    feedCapture(input);
    // The user's file has another rate and length than the take, so it cannot be mistaken for a
    // saved recording, although its noise begins with the same bytes.
    const Bytes users = waveFileBytes(noise(5000), 22050, 1, 8);
    test::writeFile(dir_.file("take.wav"), users);
    const std::string path = enterRecordWindow("take.wav");
    recordOntoAFullDisk(input);
    platform::overrideDiskFault(std::nullopt);

    EXPECT_EQ(prompter().lastBox().caption, "Recording Not Saved");
    EXPECT_TRUE(rec().takeUnsaved);
    // The bytes are compared, not just the file's existence: a save that emptied the file before
    // failing would be caught here.
    EXPECT_EQ(readFile(path), users);
    press(rw().recCloseDeleteButton);
    EXPECT_EQ(readFile(path), users) << "Close / Delete discards the take, not the user's file";
}

// A capture many times faster than the 100 ms ticks: the read-outs count what it holds.
TEST_F(RecordTest, TheReadoutsShowWhatTheCaptureHolds)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1"})) return;
    platform::overrideInputFormats([](const platform::PcmFormat&) { return true; });
    feedCapture(staircase(4000));
    enterRecordWindow();
    platform::setChecked(rw().stereoCheck, true);
    press(rw().rate22Button);
    press(rw().recRecordButton);
    // Running, each tick shows at least what was captured before it.
    waitFor([&] { return devicePosition() >= 22050; });
    // The tick is sent directly instead of waited for, so the read-outs are known to have been
    // refreshed after the position was polled.
    platform::sendMessage(rw().record, platform::Message::of(platform::MessageKind::Timer, kRecordTimerId));
    // Stereo counts two samples a frame, so 22050 frames must show as at least 44100.
    EXPECT_GE(std::stoull(recordReadoutTexts().at(0)), 2u * 22050u);
    waitFor([&] { return devicePosition() >= 5 * 22050; });
    press(rw().recStopButton);
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
    ASSERT_TRUE(waveToSetUp().isOpen());
    const std::uint32_t samples = waveToSetUp().dataBytes;
    EXPECT_EQ(readFile(rec().path).size(), 44u + samples);
    // At one byte a sample, 230000 samples are 115000 frames, or 52 whole tenths, shown as "5.2".
    // The expected text has fixed zeros for hours and minutes, so it holds for captures shorter
    // than a minute.
    const std::uint32_t tenths = samples / 2 * 10 / 22050;
    EXPECT_EQ(recordReadoutTexts(), (std::vector<std::string>{std::to_string(samples),
                                                              "0 : 0 : " + std::to_string(tenths / 10) +
                                                                  "." + std::to_string(tenths % 10)}));
    // The strip's length is the shown time turned back into frames, so the part of a tenth left
    // over is dropped: 5.2 s give 2205 x 2 + 22050 x 5 = 114660 frames out of the 115000.
    EXPECT_EQ(rec().recordedLength, 22050u / 10 * (tenths % 10) + 22050u * (tenths / 10));
}

// Stopped before the input gives its first bytes (the disk driver waits a second for each
// buffer): nothing was recorded, which is the too-short refusal, not a reader error.
TEST_F(RecordTest, RecordThenStopAtOnceIsTooSmall)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=1000"})) return;
    feedCapture(staircase(4000));
    const std::string path = enterRecordWindow();
    press(rw().recRecordButton);
    ASSERT_TRUE(rec().busy);
    // Stop follows at once, well within the second that the driver takes for its first buffer, so
    // the device has no bytes to save.
    press(rw().recStopButton);
    waitFor([&] { return !rec().busy && state().activity.mciDevice == 0; });
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "WaveFile Too Small");
    EXPECT_EQ(box.text, "This recording is too short for Ardeko to play or edit.  Please record it again.");
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(0));
    expectIdleLook();
    EXPECT_FALSE(waveToSetUp().isOpen());
    // The saved file is a header without sound data, and it is left on disk.
    EXPECT_EQ(readFile(path).size(), 44u);
}

TEST_F(RecordTest, ARefusedCaptureOpenShowsAudioErrorAndTheIdleLook)
{
    // The disk driver cannot open an input file that does not exist, so opening the capture device
    // fails in the same way as on a machine without an input.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILEIN=/nonexistent/input.raw"}))
        return;
    enterRecordWindow();
    press(rw().recRecordButton);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest box = prompter().lastBox();
    EXPECT_EQ(box.caption, "Audio Error");
    EXPECT_EQ(box.text, platform::errorText(platform::AudioError::NoInputDevice));
    EXPECT_EQ(box.icon, Icon::Information);
    EXPECT_TRUE(prompter().beepBefore(0));
    expectIdleLook();
    // The window must undo what Record had begun: had the tick timer been left running, it would
    // go on updating read-outs for a recording that never started.
    EXPECT_FALSE(platform::isTimerRunning(rw().record, kRecordTimerId));
}

}  // namespace
}  // namespace ardeko
