// The transport buttons on the running program, over SDL's dummy driver with files of a
// fraction of a second; the bytes played are checked in child processes whose SDL uses the
// disk driver.
#include "audio/loop_play.h"
#include "audio/record_window.h"
#include "shell/transport_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "storage/wave_columns.h"
#include "commands/window_modes.h"
#include "platform/sound/audio.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/disk_faults.h"
#include "support/playback_fixture.h"
#include "views/view_colours.h"
#include "views/view_geometry.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::Rgb;
using test::staircase;
using Bytes = std::vector<std::uint8_t>;

using test::kBackground;
// Presses the transport buttons of the running program and checks the activity flags, the timer,
// the marks, the enabled windows and single pixels of the Compressed View, where purple is the
// progress bar. A play goes on after press() returns: waitFor() lets it reach a given point, and
// waitUntilIdle() lets it run until its notification has closed the device. The tests near the end
// compare the very bytes played with the span of the wave they should come from. They carry on in
// a child process, because SDL takes its driver from the environment when it starts.
constexpr Rgb kPurple{128, 0, 128};
constexpr Rgb kBlack = platform::kBlack;
constexpr int kRow = 1;  // above the waveform, below nothing else

// A fifth of a second at 22050 Hz: L = 4410, 8 positions per Compressed View column and a
// step of 441. A click at column x puts the play start at (x - 29) x 8.
constexpr std::uint32_t kShort = 4410;
// Long enough for a button to be pressed while the play is still going on; a tenth of it, the step
// of Rew and FF, is 2205.
constexpr std::uint32_t kOneSecond = 22050;

// One entry for each window that playWindowsEnabled() reports. The window with the transport
// buttons is not judged by this list; the first test looks at it separately.
const std::vector<bool> kAllEnabled(5, true);

// Adds to the playback fixture the means to read what a play shows, as pixels, timer and cursor,
// and to set a Marked Area without going through the views.
class TransportTest : public test::PlaybackTest {
protected:
    const WindowHandles& w() const { return state().windows; }
    Rgb compressedPixel(int x) const { return platform::surfacePixel(w().compressedView, x, kRow); }
    bool timerRunning() const
    {
        // The timer belongs to the Compressed View and is known by the id kept in the activity
        // state.
        return platform::isTimerRunning(w().compressedView, state().activity.playTimerId);
    }

    // A Marked Area as Mrk B Clip and Mrk E Clip leave it, for spans the Expanded View
    // would need scrolling to reach.
    void setMarkedArea(std::uint32_t begin, std::uint32_t end)
    {
        // Marks and view state are set together, since the view keeps the columns of the area
        // beside the positions. A test that set only the marks would leave the two at odds. The
        // play start is not touched.
        Marks& m = marksToSetUp();
        m.beginMarked = m.markedArea = true;
        m.beginMark = begin;
        m.endMark = end;
        viewState().compressedBeginColumn = CompressedColumn(begin);
        viewState().compressedEndColumn = CompressedColumn(end);
        viewState().compressedBand = {CompressedColumn(begin), 0, CompressedColumn(end), 30};
    }

    // The cursor is two columns wide. Both the rectangle in the view state and the pixels are
    // compared, so a cursor that was moved but not drawn is found out.
    void expectCursorAt(int column)
    {
        EXPECT_EQ(viewState().cursorRect, (platform::Rect{column, 0, column + 2, 30}));
        EXPECT_EQ(compressedPixel(column), kBlack);
        EXPECT_EQ(compressedPixel(column + 1), kBlack);
    }
};

TEST_F(TransportTest, PlayHoldsTheViewsButTheCompressedViewUntilItsNotification)
{
    openWave(staircase(kShort));
    press(transportButtons().playButton);
    EXPECT_TRUE(state().activity.playing);
    EXPECT_NE(state().activity.mciDevice, 0);
    EXPECT_TRUE(timerRunning());
    // Only the second entry, the Compressed View, stays enabled, so that clicks elsewhere cannot
    // change the file or the marks during the play.
    EXPECT_EQ(playWindowsEnabled(), (std::vector<bool>{false, true, false, false, false}));
    // Stop, Rew and FF have to work while the play goes on.
    EXPECT_TRUE(platform::isWindowEnabled(w().manipControls));

    waitUntilIdle();
    // The device is closed by the notification at the end of the play, not by the press that
    // started it.
    EXPECT_EQ(state().activity.mciDevice, 0);
    EXPECT_FALSE(timerRunning());
    EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(TransportTest, ButtonsWhosePreconditionsFailDoNothing)
{
    struct Case {
        const char* name;
        bool open;
        int cursorX;  // where the position cursor is put first
        // A pointer to the member and not a handle: the button is looked up at the moment it is
        // pressed.
        Hwnd TransportButtons::*button;
    };
    // For this file the Compressed View runs from column 29 to column 601. An x of 620 therefore
    // puts the cursor at the end of the file and an x of 0 at its start, where there is nothing
    // left to play or to step over.
    const std::vector<Case> cases = {
        {"Play without a file", false, 0, &TransportButtons::playButton},
        {"Loop Play without a file", false, 0, &TransportButtons::loopPlayButton},
        {"Stop without a file", false, 0, &TransportButtons::stopButton},
        {"Stop while idle", true, 200, &TransportButtons::stopButton},
        {"Play at the end", true, 620, &TransportButtons::playButton},
        {"FF at the end", true, 620, &TransportButtons::ffButton},
        {"Rew at the start", true, 0, &TransportButtons::rewButton},
        {"Play Marked without a Marked Area", true, 200, &TransportButtons::playMarkedButton},
        {"Set Start", true, 200, &TransportButtons::setStartButton},
        {"Trans Cursor", true, 200, &TransportButtons::transCursorButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open) {
            openWave(staircase(kShort));
            clickCompressedView(c.cursorX);
        } else {
            // Cases without a file close whatever the case before has left open.
            platform::sendMessage(w().main, platform::Message::command(cmd::CloseCurrentWaveFile));
        }
        // Lets pending painting finish first, so that a pixel changed below can only come from the
        // button.
        platform::processPendingMessages();
        // Copies, not references: the live state is compared with them after the press.
        const Activity before = state().activity;
        const ViewState view = viewState();
        const std::uint32_t playStart = marksToSetUp().playStart;
        std::vector<Rgb> pixels;
        for (int x = 0; x < 633; ++x) pixels.push_back(compressedPixel(x));

        press(transportButtons().*c.button);
        platform::processPendingMessages();
        EXPECT_EQ(state().activity.playing, before.playing);
        EXPECT_EQ(state().activity.mciDevice, 0);
        EXPECT_EQ(state().activity.looping, before.looping);
        EXPECT_EQ(state().activity.resumeAfterStep, before.resumeAfterStep);
        EXPECT_EQ(marksToSetUp().playStart, playStart);
        EXPECT_EQ(viewState().cursorRect, view.cursorRect);
        EXPECT_EQ(viewState().progressOrigin, view.progressOrigin);
        EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
        EXPECT_FALSE(platform::isWindowVisible(loopPlayWindows().loopPlay));
        std::vector<Rgb> after;
        for (int x = 0; x < 633; ++x) after.push_back(compressedPixel(x));
        EXPECT_EQ(after, pixels);
        EXPECT_TRUE(prompter().boxes().empty());
    }
}

TEST_F(TransportTest, StopEndsThePlayAtOnceAndItsNotificationClosesTheDevice)
{
    openWave(staircase(kOneSecond));
    press(transportButtons().playButton);
    // Three ticks give the progress bar some width before the stop, so its removal can be seen.
    waitFor([] { return viewState().progressTicks >= 3; });
    // Kept before the stop, which resets the bar. The right edge is exclusive, so the last purple
    // column is right - 1.
    const int right = viewState().progressRect.right;
    const int origin = viewState().progressOrigin;
    ASSERT_EQ(compressedPixel(right - 1), kPurple);

    press(transportButtons().stopButton);
    // All this holds as soon as press() returns, before any notification has been handled; only
    // the device stays open a little longer.
    EXPECT_FALSE(state().activity.playing);
    EXPECT_FALSE(timerRunning());
    EXPECT_EQ(viewState().progressTicks, 0);
    EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
    EXPECT_NE(state().activity.mciDevice, 0);  // until the device reports the stop

    waitUntilIdle();
    EXPECT_EQ(state().activity.mciDevice, 0);
    EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
    // The bar is gone to its last column; the cursor is drawn again.
    for (int x = origin; x < right; ++x) EXPECT_EQ(compressedPixel(x), kBackground) << x;
    // The play began at 0, and Stop leaves the play start where it was: column 29 is position (29
    // - 29) x 8 = 0.
    expectCursorAt(29);
    EXPECT_TRUE(prompter().boxes().empty());
}

// However a play ends, no column of the progress colour stays in the Compressed View.
TEST_F(TransportTest, NoProgressColourOutlastsAPlayOrALoopPlay)
{
    // Looks at all 633 columns of one row, not just at those the bar should have covered.
    const auto noPurpleLeft = [&] {
        for (int x = 0; x < 633; ++x)
            if (compressedPixel(x) == kPurple) return false;
        return true;
    };
    openWave(staircase(kShort));
    press(transportButtons().playButton);
    // Without a tick there may have been no bar yet, and finding no purple afterwards would prove
    // nothing.
    waitFor([] { return viewState().progressTicks >= 1; });
    waitUntilIdle();
    EXPECT_TRUE(noPurpleLeft()) << "Play to the end";
    expectCursorAt(29);

    press(transportButtons().loopPlayButton);
    waitFor([] { return loopTimes().passes == 1 && viewState().progressTicks >= 1; });
    // Makes sure that there is purple to take away before Stop is pressed.
    ASSERT_FALSE(noPurpleLeft());
    press(transportButtons().stopButton);
    EXPECT_TRUE(noPurpleLeft()) << "Stop of Loop Play";
    waitUntilIdle();
    // Checked a second time, because the notification arrives after Stop and must not paint the
    // bar again.
    EXPECT_TRUE(noPurpleLeft()) << "its notification";
    expectCursorAt(29);
}

TEST_F(TransportTest, RewAndFFStepATenthOfTheFileAndStopAtItsEnds)
{
    openWave(staircase(kShort));
    struct Case {
        const char* name;
        int cursorX;
        Hwnd TransportButtons::*button;
        std::uint32_t position;
        int column;
    };
    // The step is 441 and positions are cut down to whole columns. Column 154 is (154 - 29) x 8 =
    // 1000; Rew gives 559, column 29 + 69 = 98, and FF gives 1441, column 29 + 180 = 209. Column
    // 66 is 296, less than a step, so Rew stops at 0. Column 529 is 4000, and 4441 would lie past
    // the end, so FF stops at 4410.
    const std::vector<Case> cases = {
        {"Rew", 154, &TransportButtons::rewButton, 1000 - 441, 29 + (1000 - 441) / 8},
        {"Rew past the start", 66, &TransportButtons::rewButton, 0, 29},
        {"FF", 154, &TransportButtons::ffButton, 1000 + 441, 29 + (1000 + 441) / 8},
        {"FF past the end", 529, &TransportButtons::ffButton, kShort, 601},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickCompressedView(c.cursorX);
        const int oldColumn = viewState().cursorRect.left;
        press(transportButtons().*c.button);
        EXPECT_EQ(marksToSetUp().playStart, c.position);
        expectCursorAt(c.column);
        // The progress of a later play starts right behind the two columns of the cursor, so it
        // has to move along with every step.
        EXPECT_EQ(viewState().progressOrigin, c.column + 2);
        EXPECT_EQ(viewState().progressBase, c.column + 4);
        // The cursor must be wiped from its old place, not only drawn at the new one.
        EXPECT_EQ(compressedPixel(oldColumn), kBackground);
        EXPECT_FALSE(state().activity.playing);
        // With no play going on, a step only moves the position and leaves nothing to resume.
        EXPECT_FALSE(state().activity.resumeAfterStep);
    }
}

TEST_F(TransportTest, AStepDuringPlayOrPlayMarkedResumesFromTheNewPositionToTheEnd)
{
    openWave(staircase(kOneSecond));
    struct Case {
        const char* name;
        std::function<void()> start;
        Hwnd TransportButtons::*step;
        std::uint32_t resumed;
    };
    const auto play = [&] { press(transportButtons().playButton); };
    const auto playMarked = [&] {
        // The area begins at the position of the click, 14469, so a step lands on the same place
        // whether Play or Play Marked was running.
        setMarkedArea(14469, 21000);
        press(transportButtons().playMarkedButton);
    };
    // A step is 2205 here: Rew goes from 14469 to 12264 and FF to 16674.
    const std::vector<Case> cases = {
        {"Rew during Play", play, &TransportButtons::rewButton, 14469u - 2205u},
        {"Rew during Play Marked", playMarked, &TransportButtons::rewButton, 14469u - 2205u},
        {"FF during Play", play, &TransportButtons::ffButton, 14469u + 2205u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickCompressedView(400);  // play start 14469
        c.start();
        ASSERT_TRUE(state().activity.playing);
        waitFor([] { return viewState().progressTicks >= 1; });
        press(transportButtons().*c.step);
        // The step ends the running play at once and only notes that another is to follow. The new
        // play starts later, while messages are being handled, which is why the test sees a moment
        // with neither flag of a play set.
        EXPECT_TRUE(state().activity.resumeAfterStep);
        EXPECT_FALSE(state().activity.playing);
        EXPECT_FALSE(state().activity.playingMarked);
        EXPECT_FALSE(timerRunning());
        EXPECT_EQ(marksToSetUp().playStart, c.resumed);

        waitFor([] { return state().activity.playing; });
        EXPECT_FALSE(state().activity.resumeAfterStep);
        // A play resumed after a step is a plain Play to the end of the file, even when Play
        // Marked was interrupted.
        EXPECT_FALSE(state().activity.playingMarked);
        EXPECT_EQ(marksToSetUp().playStart, c.resumed);
        EXPECT_TRUE(timerRunning());
        // Shows the same thing from outside: Play holds the main window, while Play Marked would
        // have left it enabled.
        EXPECT_FALSE(platform::isWindowEnabled(w().main));
        waitUntilIdle();
        EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
    }
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(TransportTest, PlayMarkedStartsAtTheBeginMarkWithTheWindowsEnabled)
{
    openWave(staircase(kOneSecond));
    markArea(100, 300);
    // A reference, so the checks after the press read the marks as they are then.
    const Marks& m = marksToSetUp();
    const int begin = viewState().compressedBeginColumn;
    press(transportButtons().playMarkedButton);
    EXPECT_TRUE(state().activity.playing);
    EXPECT_TRUE(state().activity.playingMarked);
    EXPECT_EQ(m.playStart, m.beginMark);
    // The cursor stands in the two columns just before the Marked Area and so does not cover its
    // first column.
    EXPECT_EQ(viewState().cursorRect, (platform::Rect{begin - 2, 0, begin, 30}));
    EXPECT_EQ(compressedPixel(begin - 2), kBlack);
    // Play Marked holds none of the windows, unlike Play, which leaves just the Compressed View
    // enabled.
    EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
    waitUntilIdle();
    EXPECT_FALSE(state().activity.playingMarked);
}

TEST_F(TransportTest, MarkingButtonsSetTheMarksAndRefuseAnEndBeforeTheBegin)
{
    openWave(staircase(kOneSecond));
    markArea(100, 300);
    EXPECT_EQ(marksToSetUp().beginMark, ColumnToPosition(100));
    EXPECT_EQ(marksToSetUp().endMark, ColumnToPosition(300));

    // Clears the first area, so that the marks set below start from nothing.
    platform::sendMessage(w().main, platform::Message::command(cmd::ClearMarkedArea));
    platform::sendMessage(w().expandedView, platform::Message::mouse(platform::MessageKind::LButtonDown, {300, 50}));
    press(transportButtons().markBeginButton);
    // The same click as for the begin mark, so the end does not lie beyond the begin; it is
    // refused with a box, and no Marked Area comes about.
    platform::sendMessage(w().expandedView, platform::Message::mouse(platform::MessageKind::LButtonDown, {300, 50}));
    press(transportButtons().markEndButton);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Current Sample Less Than First");
    EXPECT_FALSE(marksToSetUp().markedArea);
}

TEST_F(TransportTest, PlayOfAFileTheDeviceCannotOpenShowsOneBox)
{
    const std::string path = openWaveOpenForWriting(staircase(kShort));
    // The device opens the file by its name when the play starts. With the name gone the play
    // fails, although the program opened the wave without trouble.
    std::filesystem::remove(path);
    press(transportButtons().playButton);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().lastBox().caption, "Audio Error");
    EXPECT_EQ(prompter().lastBox().text, platform::errorText(platform::AudioError::CannotOpenFile));
    EXPECT_FALSE(state().activity.playing);
    EXPECT_EQ(state().activity.mciDevice, 0);
    EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
}

TEST_F(TransportTest, PlayThatCannotStartShowsOneBoxAndLeavesTheWindowsEnabled)
{
    // The driver's name is one that SDL does not know, so no output can be opened. The parent
    // returns here and the child runs the rest.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=nosuchdriver"})) return;
    openWave(staircase(kShort));
    for (Hwnd TransportButtons::*button : {&TransportButtons::playButton, &TransportButtons::playMarkedButton}) {
        prompter().clear();
        // Needed for Play Marked only; Play takes no notice of it and goes through the same
        // checks.
        setMarkedArea(100, 2000);
        press(transportButtons().*button);
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().text, platform::errorText(platform::AudioError::NoOutputDevice));
        EXPECT_FALSE(state().activity.playing);
        // Play Marked must not leave its own flag behind either, or the program would take itself
        // for playing.
        EXPECT_FALSE(state().activity.playingMarked);
        EXPECT_EQ(state().activity.mciDevice, 0);
        EXPECT_FALSE(timerRunning());
        EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
    }
}

TEST_F(TransportTest, RecordModeSwapsTheViewWindowsForTheRecordWindow)
{
    // The five tool windows that make up the normal screen; the main window stays and is not among
    // them.
    const std::vector<Hwnd> views{w().compressedView, w().expandedView, w().manipControls,
                                  w().attributes, w().clipFileWindow};
    const std::vector<int> fileCommands{cmd::CloseCurrentWaveFile, cmd::OpenWaveFile,
                                        cmd::DeleteWaveFile, cmd::Exit};
    const RecordWindows& r = recordWindows();
    EnterRecordMode();
    for (Hwnd h : views) EXPECT_FALSE(platform::isWindowVisible(h));
    EXPECT_TRUE(platform::isWindowVisible(r.record));
    EXPECT_TRUE(platform::isWindowVisible(r.recordWave));
    for (int id : fileCommands) EXPECT_FALSE(platform::isMenuItemEnabled(w().main, id)) << id;

    // Checked by hand, so that leaving the mode can be seen to clear them. Otherwise the next
    // recording would open with the choices of the last one still showing.
    for (Hwnd button : {r.rate11Button, r.rate44Button, r.stereoCheck}) platform::setChecked(button, true);
    LeaveRecordMode();
    for (Hwnd h : views) EXPECT_TRUE(platform::isWindowVisible(h));
    EXPECT_FALSE(platform::isWindowVisible(r.record));
    EXPECT_FALSE(platform::isWindowVisible(r.recordWave));
    for (int id : fileCommands) EXPECT_TRUE(platform::isMenuItemEnabled(w().main, id)) << id;
    for (Hwnd button : {r.rate11Button, r.rate44Button, r.stereoCheck})
        EXPECT_FALSE(platform::isChecked(button));
    EXPECT_EQ(platform::focusWindow(), w().main);
}

// --- The very bytes played ------------------------------------------------------------------

bool isSilence(std::uint8_t b) { return b == 0x80; }

TEST_F(TransportTest, PlayAndPlayMarkedPlayExactlyTheirSpan)
{
    // A delay of 0 lets the disk driver write buffer after buffer without waiting, so the play
    // takes less than its real time.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    // 5000 bytes hold two whole tenths: the file ends at L = 4410 for every play.
    const Bytes data = staircase(5000);
    openWave(data);
    struct Case {
        const char* name;
        std::function<void()> start;
        // A half-open span: the byte at `from` is played, the one at `to` no longer.
        std::uint32_t from, to;
    };
    const std::vector<Case> cases = {
        {"Play from the cursor", [&] {
             clickCompressedView(154);
             press(transportButtons().playButton);
         }, 1000, kShort},
        {"Play Marked", [&] {
             setMarkedArea(1200, 3300);
             press(transportButtons().playMarkedButton);
         }, 1200, 3300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In place before the play starts, so that the output is caught from its first byte, and
        // made anew for each case.
        const test::DiskAudioCapture capture(dir_.file("out.fifo"));
        c.start();
        waitUntilIdle();
        const Bytes played = capture.bytes();
        const Bytes span(data.begin() + c.from, data.begin() + c.to);
        // Finds each place where the span follows on silence; exactly one means that it was played
        // whole and not repeated. 0x80 is the middle of unsigned 8-bit sound and so its silence.
        const std::vector<std::size_t> copies = test::copiesAfterSilence(played, span, 0x80);
        ASSERT_EQ(copies.size(), 1u);
        // Anything but silence behind the span would be sound from beyond its end.
        EXPECT_TRUE(std::all_of(played.begin() + copies[0] + span.size(), played.end(), isSilence));
        // Frees the name for the capture of the next case.
        std::filesystem::remove(dir_.file("out.fifo"));
    }
}

TEST_F(TransportTest, AnOutputLostMidPlayIsSaidAndStopsThePlayReadyToPlayAgain)
{
    // The disk driver's file on a disk that fills after 4 KB of a second of sound.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0", "SDL_DISKAUDIOFILE=/dev/null"})) return;
    const Bytes data = staircase(kOneSecond);
    openWave(data);
    const std::string lost = dir_.file("lost.raw");
    struct Case {
        const char* name;
        std::function<void()> start;
    };
    const std::vector<Case> cases = {
        {"Play", [&] { press(transportButtons().playButton); }},
        {"Play Marked", [&] {
             setMarkedArea(1000, 20000);
             press(transportButtons().playMarkedButton);
         }},
        {"Loop Play", [&] { press(transportButtons().loopPlayButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter().clear();
        ::setenv("SDL_DISKAUDIOFILE", lost.c_str(), 1);
        {
            // The limit holds only inside these braces, so the checks below and the play at the
            // end are free of it.
            const test::FileSizeLimit full(4096);
            c.start();
            waitUntilIdle();
        }
        // One box for the whole play, however many buffers fail once the limit is reached.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        const auto& box = prompter().lastBox();
        EXPECT_EQ(box.caption, "Audio Error");
        EXPECT_EQ(box.text, "The sound output stopped working during the play, so the play has been "
                            "stopped.  Make sure the sound output works and play again.");
        EXPECT_EQ(box.icon, platform::Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(0));
        // Also shows that the driver really wrote to this file: file_size would throw if it did
        // not exist.
        EXPECT_LE(std::filesystem::file_size(lost), 4096u);
        EXPECT_FALSE(state().activity.playing);
        // Loop Play must not begin another pass on an output that is gone.
        EXPECT_FALSE(state().activity.looping);
        EXPECT_FALSE(platform::isWindowVisible(loopPlayWindows().loopPlay));
        EXPECT_FALSE(timerRunning());
        EXPECT_EQ(playWindowsEnabled(), kAllEnabled);
        platform::sendMessage(w().main, platform::Message::command(cmd::ClearMarkedArea));
        // Puts back the play start as well as the marks, so the next case begins as if the file
        // had just been opened.
        marksToSetUp() = Marks{};
    }

    // With the output back, Play plays the whole file again.
    prompter().clear();
    const test::DiskAudioCapture capture(dir_.file("out.fifo"));
    // Column 29 is position 0, so this play covers the file from its first byte.
    clickCompressedView(29);
    press(transportButtons().playButton);
    waitUntilIdle();
    EXPECT_TRUE(prompter().boxes().empty());
    // All 22050 bytes: ten tenths of 2205 leave no remainder, so nothing is cut off at the end as
    // with the 5000 bytes above.
    const Bytes span(data.begin(), data.end());
    EXPECT_EQ(test::copiesAfterSilence(capture.bytes(), span, 0x80).size(), 1u);
}

TEST_F(TransportTest, AfterRewTheOutputContinuesFromTheNewPositionToTheEnd)
{
    // A buffer every 10 ms: about real time, so that the step falls within the play.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=10"})) return;
    const Bytes data = staircase(kOneSecond);
    openWave(data);
    // The resumed play begins at 12264, so part of what was heard before the step is heard again.
    const std::uint32_t start = 14469, resumed = 14469 - 2205;
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "Play Marked" : "Play");
        const test::DiskAudioCapture capture(dir_.file("out.fifo"));
        clickCompressedView(400);
        if (marked) {
            setMarkedArea(start, 21000);
            press(transportButtons().playMarkedButton);
        } else {
            press(transportButtons().playButton);
        }
        // A position that cannot be read counts as 0 and keeps the test waiting. The margin of
        // 1000 makes sure that enough of the first play has been heard for the check below.
        waitFor([&] { return platform::playPosition(state().activity.mciDevice).value_or(0) > start + 1000; });
        press(transportButtons().rewButton);
        waitUntilIdle();

        // The first play's sound until the step, then the rest of the file from the new
        // position, with silence around them.
        const Bytes played = capture.bytes();
        // From 12264 to the end at 22050, 9786 bytes. In the marked case too it runs past the end
        // mark at 21000, since the resumed play is a plain one.
        const Bytes rest(data.begin() + resumed, data.end());
        const auto at = std::search(played.begin(), played.end(), rest.begin(), rest.end());
        // Has to hold before `at` is used as the start and the end of the ranges below.
        ASSERT_NE(at, played.end());
        EXPECT_TRUE(std::all_of(at + static_cast<std::ptrdiff_t>(rest.size()), played.end(), isSilence));
        // Skips the silence before the first play; the loop below then counts how many bytes agree
        // with the wave from the old start on.
        auto first = std::find_if_not(played.begin(), at, isSilence);
        std::size_t heard = 0;
        while (first + static_cast<std::ptrdiff_t>(heard) < at && first[heard] == data[start + heard]) ++heard;
        // The first play was really heard, from the right place and without a gap, for at least as
        // long as the wait above demanded.
        EXPECT_GT(heard, 1000u);
        // Between the last byte that agrees and the resumed sound there is only silence, so
        // nothing else of the old play comes through after the step.
        EXPECT_TRUE(std::all_of(first + static_cast<std::ptrdiff_t>(heard), at, isSilence));
        std::filesystem::remove(dir_.file("out.fifo"));
    }
}

}  // namespace
}  // namespace ardeko
