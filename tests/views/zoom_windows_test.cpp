// The zoom windows on the running program: a WaveFile opened through File > Open, a Marked
// Area marked in the Expanded View, the zoom commands chosen from the menu and the mark
// lines dragged as a user would; the zoomed span's sound is checked in a child process
// whose SDL uses the disk driver.
#include "views/zoom_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/playback_fixture.h"
#include "views/expanded_view.h"
#include "views/view_colours.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using platform::MessageKind;
using platform::Rect;
using test::kBackground;
using test::kBlack;
using test::kRed;
using Bytes = std::vector<std::uint8_t>;

constexpr int kCentre = 166;  // (331 + 1) / 2
// One second at 22050 Hz: the Expanded View draws every fourth position.
constexpr std::uint32_t kOneSecond = 22050;
// Columns 100 and 300 of the Expanded View at its start.
constexpr std::uint32_t kBegin = 400;
constexpr std::uint32_t kEnd = 1200;

// How far a staircase byte's waveform line reaches either side of the zoom's centre line.
int halfHeight(std::uint32_t position) { return std::abs(int(position % 256) - 95); }

class ZoomTest : public test::PlaybackTest {
protected:
    const WindowHandles& w() const { return state().windows; }
    const ZoomWindows& zw() const { return zoomWindows(); }
    const Marks& marks() const { return marksToSetUp(); }

    void choose(int id) { platform::chooseMenuItem(w().main, id); }
    void dragLine(Hwnd window, int from, int to)
    {
        platform::sendMessage(window, platform::Message::mouse(MessageKind::LButtonDown, {from, 100}));
        platform::sendMessage(window, platform::Message::mouse(MessageKind::LButtonUp, {to, 100}));
    }
    bool zoomMenuEnabled() const
    {
        return platform::isMenuItemEnabled(w().main, cmd::ZoomMarkedLeft) &&
               platform::isMenuItemEnabled(w().main, cmd::ZoomMarkedRight);
    }
    std::vector<bool> viewsEnabled() const
    {
        std::vector<bool> enabled;
        for (Hwnd h : {w().main, w().compressedView, w().expandedView, w().manipControls,
                       w().attributes, w().clipFileWindow})
            enabled.push_back(platform::isWindowEnabled(h));
        return enabled;
    }
    bool zoomOpen() const
    {
        return platform::isWindowVisible(zw().zoomLeft) || platform::isWindowVisible(zw().zoomRight) ||
               platform::isWindowVisible(zw().zoomControls);
    }
    // The zoom ended: its windows hidden, the views and the menu back, the working copies gone.
    void expectZoomEnded()
    {
        EXPECT_FALSE(zoomOpen());
        EXPECT_EQ(viewsEnabled(), std::vector<bool>(6, true));
        EXPECT_FALSE(state().activity.zoomLeft || state().activity.zoomRight);
        EXPECT_EQ(zoomState().leftBand, (Rect{157, 0, 316, 331}));
        EXPECT_EQ(zoomState().rightBand, (Rect{0, 0, 157, 331}));
        EXPECT_EQ(marks().zoomedBegin, 0);
        EXPECT_EQ(marks().zoomedEnd, 0);
        EXPECT_TRUE(platform::isMenuItemEnabled(w().main, cmd::OpenWaveFile));
        EXPECT_TRUE(platform::isMenuItemEnabled(w().main, cmd::AboutArdeko));
        EXPECT_FALSE(platform::isMenuItemEnabled(w().main, cmd::UndoLastEdit)) << "no Edit Level";
    }
    void expectRefusal(const std::string& caption, const std::string& text)
    {
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().lastBox().caption, caption);
        EXPECT_EQ(prompter().lastBox().text, text);
        EXPECT_EQ(prompter().lastBox().icon, platform::Icon::Information);
        EXPECT_TRUE(prompter().beepBefore(0));
    }
};

TEST_F(ZoomTest, TheZoomCommandsAreEnabledWhileAMarkedAreaExists)
{
    EXPECT_FALSE(zoomMenuEnabled());
    openWave(test::staircase(kOneSecond));
    EXPECT_FALSE(zoomMenuEnabled());
    markArea(100, 300);
    EXPECT_TRUE(zoomMenuEnabled());
    choose(cmd::ClearMarkedArea);
    EXPECT_FALSE(zoomMenuEnabled());
    markArea(100, 300);
    choose(cmd::CloseCurrentWaveFile);
    EXPECT_FALSE(zoomMenuEnabled());
}

TEST_F(ZoomTest, ZoomMarkedLeftShowsTheBeginMarkOverItsOwnSample)
{
    openWave(test::staircase(kOneSecond));
    markArea(100, 300);
    ASSERT_EQ(marks().beginMark, kBegin);
    choose(cmd::ZoomMarkedLeft);
    ASSERT_TRUE(platform::isWindowVisible(zw().zoomLeft));
    EXPECT_TRUE(platform::isWindowVisible(zw().zoomControls));
    EXPECT_FALSE(platform::isWindowVisible(zw().zoomRight));
    EXPECT_TRUE(state().activity.zoomLeft);
    EXPECT_EQ(marks().zoomedBegin, static_cast<std::int32_t>(kBegin));
    EXPECT_EQ(viewsEnabled(), std::vector<bool>(6, false));
    EXPECT_FALSE(platform::isMenuItemEnabled(w().main, cmd::OpenWaveFile));
    EXPECT_FALSE(platform::isMenuItemEnabled(w().main, cmd::HelpContents));
    platform::processPendingMessages();

    // Column i shows position 400 - 157 + i, one staircase byte (position mod 256) per
    // column, its line reaching |byte - 95| rows either side of the centre. The begin line
    // at column 157 stands between positions 399 and 401: over the begin mark.
    const Hwnd zoom = zw().zoomLeft;
    for (const int column : {0, 100, 156}) {
        SCOPED_TRACE(column);
        const int h = halfHeight(kBegin - 157 + column);
        EXPECT_EQ(platform::surfacePixel(zoom, column, kCentre - h), kRed);
        EXPECT_EQ(platform::surfacePixel(zoom, column, kCentre - h - 1), kBackground);
        EXPECT_EQ(platform::surfacePixel(zoom, column, 2), kBackground) << "before the Marked Area";
    }
    EXPECT_EQ(platform::surfacePixel(zoom, 157, kCentre), kBlack) << "the begin line";
    EXPECT_EQ(platform::surfacePixel(zoom, 157, 2), kBlack);
    // After it, the Marked Area is black with the waveform in red over it.
    const int h = halfHeight(kBegin + 1);
    EXPECT_EQ(platform::surfacePixel(zoom, 158, kCentre - h), kRed);
    EXPECT_EQ(platform::surfacePixel(zoom, 158, kCentre - h - 1), kBlack);
    EXPECT_EQ(platform::surfacePixel(zoom, 315, 2), kBlack);
}

TEST_F(ZoomTest, TheEndLineStandsOverTheLastMarkedSample)
{
    openWave(test::staircase(kOneSecond));
    markArea(100, 300);
    ASSERT_EQ(marks().endMark, kEnd);
    choose(cmd::ZoomMarkedRight);
    ASSERT_TRUE(platform::isWindowVisible(zw().zoomRight));
    EXPECT_EQ(marks().zoomedEnd, static_cast<std::int32_t>(kEnd));
    platform::processPendingMessages();
    // Column 155 shows position 1198, inside the Marked Area; column 157 shows the end mark
    // 1200, the first position after it; the end line at 156 stands over 1199, the last.
    const Hwnd zoom = zw().zoomRight;
    EXPECT_EQ(platform::surfacePixel(zoom, 155, kCentre - halfHeight(kEnd - 2)), kRed);
    EXPECT_EQ(platform::surfacePixel(zoom, 155, kCentre - halfHeight(kEnd - 2) - 1), kBlack);
    EXPECT_EQ(platform::surfacePixel(zoom, 156, kCentre), kBlack) << "the end line";
    EXPECT_EQ(platform::surfacePixel(zoom, 157, kCentre - halfHeight(kEnd)), kRed);
    EXPECT_EQ(platform::surfacePixel(zoom, 157, kCentre - halfHeight(kEnd) - 1), kBackground);
    EXPECT_EQ(platform::surfacePixel(zoom, 0, 2), kBlack);
}

TEST_F(ZoomTest, AStereoFileShowsOnePositionPerColumnSoADragMovesWhatItShows)
{
    // The first channel a staircase, the second on the zero line: a column showing a unit
    // of the second channel would draw no line at all.
    Bytes data;
    for (std::uint32_t i = 0; i < kOneSecond; ++i) data.insert(data.end(), {std::uint8_t(i % 256), 95});
    openWave(data, 22050, 2);
    markArea(100, 300);
    const std::uint32_t begin = marks().beginMark;
    choose(cmd::ZoomMarkedLeft);
    ASSERT_TRUE(platform::isWindowVisible(zw().zoomLeft));
    platform::processPendingMessages();
    for (const int column : {60, 101, 156, 158, 159}) {
        SCOPED_TRACE(column);
        const int h = halfHeight(begin - 157 + column);
        EXPECT_EQ(platform::surfacePixel(zw().zoomLeft, column, kCentre - h), kRed);
        EXPECT_NE(platform::surfacePixel(zw().zoomLeft, column, kCentre - h - 1), kRed);
    }
}

TEST_F(ZoomTest, DraggingTheBeginLineSevenColumnsLeftMovesTheBeginMarkSevenPositions)
{
    openWave(test::staircase(kOneSecond));
    markArea(100, 300);
    choose(cmd::ZoomMarkedLeft);
    dragLine(zw().zoomLeft, 150, 150);
    EXPECT_EQ(marks().zoomedBegin, static_cast<std::int32_t>(kBegin)) << "a press 7 columns off grabs nothing";
    dragLine(zw().zoomLeft, 160, 150);
    EXPECT_EQ(marks().zoomedBegin, static_cast<std::int32_t>(kBegin - 7));
    EXPECT_EQ(zoomState().leftBand, (Rect{150, 0, 316, 331}));
    EXPECT_EQ(platform::surfacePixel(zw().zoomLeft, 150, 2), kBlack);
    EXPECT_EQ(marks().beginMark, kBegin) << "the mark moves only at OK";

    press(zw().zoomOkButton);
    expectZoomEnded();
    EXPECT_EQ(marks().beginMark, kBegin - 7);
    EXPECT_EQ(marks().endMark, kEnd);
    EXPECT_TRUE(marks().markedArea);
    EXPECT_TRUE(prompter().boxes().empty());
    // The Expanded View's begin line and band follow the mark: column 99 draws position
    // 396, the first drawn at or after 393.
    EXPECT_EQ(viewState().beginColumn, 99);
    EXPECT_EQ(viewState().beginLineX, 99);
    EXPECT_EQ(viewState().expandedBand.left, 98);
    EXPECT_EQ(marks().markedAreaSize, static_cast<std::int32_t>(kEnd - (kBegin - 7)));
    platform::processPendingMessages();
    EXPECT_EQ(platform::surfacePixel(w().expandedView, 99, 2), kBlack);
    EXPECT_EQ(platform::surfacePixel(w().expandedView, 97, 2), kBackground);
}

TEST_F(ZoomTest, CancelAfterDragsAndOkWithoutOneLeaveTheMarksAlone)
{
    openWave(test::staircase(kOneSecond));
    markArea(100, 300);
    const Rect band = viewState().expandedBand;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "OK");
        choose(cmd::ZoomMarkedRight);
        if (cancel) dragLine(zw().zoomRight, 157, 200);
        press(cancel ? zw().zoomCancelButton : zw().zoomOkButton);
        expectZoomEnded();
        EXPECT_EQ(marks().beginMark, kBegin);
        EXPECT_EQ(marks().endMark, kEnd);
        EXPECT_EQ(viewState().expandedBand, band);
    }
}

TEST_F(ZoomTest, OkRefusesMarksThatWouldNotEncloseAMarkedArea)
{
    openWave(test::staircase(kOneSecond));
    markArea(100, 130);  // positions 400 to 520
    const std::uint32_t end = marks().endMark;

    choose(cmd::ZoomMarkedLeft);
    dragLine(zw().zoomLeft, 157, 300);  // begin 543
    press(zw().zoomOkButton);
    expectRefusal("Beginning Mark Can't Exceed End",
                  "You may not adjust the beginning mark past the ending mark position.");
    EXPECT_TRUE(platform::isWindowVisible(zw().zoomLeft)) << "the zoom stays for another drag";
    EXPECT_EQ(viewsEnabled(), std::vector<bool>(6, false));
    EXPECT_EQ(marks().beginMark, kBegin);
    press(zw().zoomCancelButton);

    prompter().clear();
    choose(cmd::ZoomMarkedRight);
    dragLine(zw().zoomRight, 157, 30);  // end 393
    press(zw().zoomOkButton);
    expectRefusal("Ending Mark Must Follow Beginning",
                  "You may not adjust the ending mark in front of the beginning mark position.");
    EXPECT_TRUE(platform::isWindowVisible(zw().zoomRight));
    EXPECT_EQ(marks().endMark, end);
    dragLine(zw().zoomRight, 30, 157);
    press(zw().zoomOkButton);
    expectZoomEnded();
    EXPECT_EQ(marks().endMark, end);
}

TEST_F(ZoomTest, OkRefusesAnEndMarkBeyondTheEndOfTheFile)
{
    // Ten seconds and a bit: L = 220500, and the data goes on past it. Line steps as far as
    // they go bring the end of the file into the Expanded View, at about column 533.
    constexpr std::uint32_t kLength = 10 * kOneSecond;
    openWave(test::staircase(kLength + 2000));
    for (int i = 0; i < 100; ++i)
        platform::sendMessage(w().expandedView, platform::Message::scroll(platform::ScrollCode::LineRight, expandedViewWindows().expandedScrollBar));
    markArea(300, 532);
    const std::uint32_t end = marks().endMark;
    ASSERT_LT(end, kLength);
    ASSERT_GT(end + 60, kLength);

    choose(cmd::ZoomMarkedRight);
    ASSERT_TRUE(platform::isWindowVisible(zw().zoomRight));
    dragLine(zw().zoomRight, 157, 217);
    press(zw().zoomOkButton);
    expectRefusal("Marked Sample Beyond File End",
                  "You cannot mark a ClipArea beyond the end of the file.  Please reposition the "
                  "cursor.");
    EXPECT_EQ(marks().endMark, end);
    EXPECT_TRUE(platform::isWindowVisible(zw().zoomRight));
}

// A file of 2.7 GB, 8-bit mono at 22050 Hz (a whole number of tenths, so that L = D), put in
// place as Open leaves it, with a block that is never written: only the pages the views
// read are ever touched.
class HugeFileTest : public ZoomTest {
protected:
    static constexpr std::uint32_t kBytes = 2205u * 1217400u;

    void SetUp() override
    {
        ZoomTest::SetUp();
        CurrentWave& wave = waveToSetUp();
        wave.path = dir_.file("huge.wav");
        test::writeFile(wave.path, Bytes(8000, 0));  // clicks and steps measure only its size
        wave.buffer = WaveBuffer(kBytes);
        wave.dataBytes = kBytes;
        wave.samplingRate = 22050;
        wave.channels = 1;
        wave.bitsPerSample = 8;
        wave.displayedName = "huge.wav";
        resetViewState();
        document().deriveLength();
        announce(Change::Rescaled);
        ASSERT_EQ(wave.lengthInSamples, kBytes);
    }

    void viewAt(std::int64_t p)
    {
        viewState().scrollPosition = p;
        platform::sendMessage(w().expandedView, platform::Message::scroll(platform::ScrollCode::Bottom,
                                                                          expandedViewWindows().expandedScrollBar));
    }
    void indicate(int x)
    {
        platform::sendMessage(w().expandedView, platform::Message::mouse(MessageKind::LButtonDown, {x, 50}));
    }

    static constexpr std::int64_t kPastTwoToTheThirtyFirst = 10956549;  // draws from 2^31 + 2^28 - 50
};

TEST_F(HugeFileTest, MarksPastTwoToTheThirtyFirstZoomMoveAndComeBack)
{
    viewAt(kPastTwoToTheThirtyFirst);
    markArea(100, 300);
    const std::uint32_t begin = marks().beginMark, end = marks().endMark;
    ASSERT_GT(begin, 1u << 31);

    choose(cmd::ZoomMarkedRight);
    ASSERT_TRUE(platform::isWindowVisible(zw().zoomRight));
    dragLine(zw().zoomRight, 157, 150);
    press(zw().zoomOkButton);
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(marks().endMark, end - 7);

    choose(cmd::ZoomMarkedLeft);
    ASSERT_TRUE(platform::isWindowVisible(zw().zoomLeft));
    dragLine(zw().zoomLeft, 157, 160);
    press(zw().zoomOkButton);
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(marks().beginMark, begin + 3);
    EXPECT_EQ(marks().endMark, end - 7);
    expectZoomEnded();
}

TEST_F(HugeFileTest, AMarkedAreaOfMoreThanTwoToTheThirtyFirstUnitsHasItsSize)
{
    indicate(100);
    press(transportButtons().markBeginButton);
    viewAt(kPastTwoToTheThirtyFirst);
    indicate(300);
    press(transportButtons().markEndButton);
    ASSERT_TRUE(marks().markedArea);
    ASSERT_GT(marks().endMark - marks().beginMark, 1u << 31);
    EXPECT_EQ(marks().markedAreaSize, std::int64_t{marks().endMark} - marks().beginMark);
}

TEST_F(ZoomTest, AMarkWhoseNeighbourhoodIsOffScreenIsNotZoomed)
{
    openWave(test::staircase(kOneSecond));
    markArea(25, 300);  // begin at position 100: 158 positions to its left are off screen
    choose(cmd::ZoomMarkedLeft);
    expectRefusal("Beginning Position Not Visible",
                  "Since the beginning position of the Marked Area is not visible on the screen, "
                  "you may not zoom in on it's position.  Please scroll it into view before "
                  "attempting to zoom.");
    EXPECT_FALSE(zoomOpen());
    EXPECT_EQ(viewsEnabled(), std::vector<bool>(6, true));

    prompter().clear();
    choose(cmd::ClearMarkedArea);
    markArea(300, 620);  // end at position 2480: its right neighbourhood is off screen
    choose(cmd::ZoomMarkedRight);
    expectRefusal("Ending Position Not Visible",
                  "Since the ending position of the Marked Area is not visible on the screen, you "
                  "may not zoom in on it's position.  Please scroll it into view before attempting "
                  "to zoom.");
    EXPECT_FALSE(zoomOpen());
}

// --- The very bytes played ------------------------------------------------------------------

TEST_F(ZoomTest, PlayMarkedPlaysExactlyTheZoomedSpan)
{
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0"})) return;
    const Bytes data = test::staircase(kOneSecond);
    openWave(data);
    markArea(100, 300);
    choose(cmd::ZoomMarkedLeft);
    dragLine(zw().zoomLeft, 157, 57);  // begin 300
    const test::DiskAudioCapture capture(dir_.file("out.fifo"));
    press(zw().zoomPlayMarkedButton);
    EXPECT_TRUE(state().activity.playing);
    EXPECT_EQ(viewsEnabled(), std::vector<bool>(6, false)) << "the zoom holds the views still";
    waitUntilIdle();

    const Bytes span(data.begin() + (kBegin - 100), data.begin() + kEnd);
    const Bytes played = capture.bytes();
    const std::vector<std::size_t> copies = test::copiesAfterSilence(played, span, 0x80);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(copies[0] + span.size()),
                            played.end(), [](std::uint8_t b) { return b == 0x80; }));
    EXPECT_TRUE(platform::isWindowVisible(zw().zoomLeft));
}

TEST_F(ZoomTest, StopEndsTheZoomedPlay)
{
    openWave(test::staircase(kOneSecond));
    markArea(100, 300);
    choose(cmd::ZoomMarkedRight);
    dragLine(zw().zoomRight, 157, 300);
    press(zw().zoomPlayMarkedButton);
    ASSERT_TRUE(state().activity.playing);
    press(zw().zoomOkButton);
    EXPECT_TRUE(zoomOpen()) << "OK waits while the zoomed span plays";
    press(zw().zoomStopButton);
    EXPECT_FALSE(state().activity.playing);
    waitUntilIdle();
    EXPECT_EQ(state().activity.mciDevice, 0);
    press(zw().zoomOkButton);
    expectZoomEnded();
    EXPECT_EQ(marks().endMark, kEnd + 143);
}

}  // namespace
}  // namespace ardeko
