// The Compressed View painted into its retained surface on the running program: ruler,
// ticks, waveform, Marked Area band, position cursor clicks and the progress bar.
#include "views/compressed_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/program_state.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/app_fixture.h"
#include "views/view_colours.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using test::kBackground;
using test::kBlack;
using test::kPurple;
using test::kRed;
using test::kYellow;

using platform::Message;
using platform::MessageKind;
using platform::Rgb;

constexpr int kCentre = 15;  // (47 - 17) / 2

// A one-second 8-bit mono file at 22050 Hz: L = 22050, 39 positions per column, and the
// waveform reads one byte every 39, so column j shows the byte at (j - 30) x 39.
constexpr std::uint32_t kOneSecond = 22050;
// Column 40 gives 10 x 39 = 390 and column 580 gives 21450. Columns left of 30 would wrap to huge
// offsets, so callers must pass 30 or more.
constexpr std::uint32_t offsetOfColumn(int column) { return std::uint32_t(column - 30) * 39; }

// Runs the whole program, then sets the wave, marks and view state directly, so a test controls
// every byte without opening a file. Results are read back as pixels of the view's surface or as
// fields of the view state.
class CompressedViewTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_ && startup_->run);
        view_ = state().windows.compressedView;
        ASSERT_TRUE(platform::isWindow(view_));
    }

    // As Open WaveFile leaves things: buffer and format set, view state reset, lengths
    // derived, geometry recomputed (which paints the view and the cursor at its start).
    void load(const std::vector<std::uint8_t>& bytes, std::uint32_t rate = 22050,
              std::uint32_t channels = 1, std::uint32_t bits = 8)
    {
        CurrentWave& w = waveToSetUp();
        w.buffer = WaveBuffer(bytes.size());
        std::memcpy(w.buffer.writableData(), bytes.data(), bytes.size());
        w.dataBytes = static_cast<std::uint32_t>(bytes.size());
        w.samplingRate = rate;
        w.channels = channels;
        w.bitsPerSample = bits;
        w.displayedName = "fixture.wav";
        // The order matters: the length is derived from the format and size set above, and the
        // announcement comes last because it recomputes the geometry and paints from all of them.
        resetViewState();
        document().deriveLength();
        announce(Change::Rescaled);
    }

    void repaintWhole()
    {
        platform::invalidateRect(view_, std::nullopt, true);
        platform::updateWindow(view_);
    }

    void click(int x) { platform::sendMessage(view_, Message::mouse(MessageKind::LButtonDown, {x, 10})); }
    // Delivers the play timer's message by hand, so the bar advances one step per call without
    // waiting for real time.
    void tick() { platform::sendMessage(view_, Message::of(MessageKind::Timer, state().activity.playTimerId)); }

    Rgb at(int x, int y) const { return platform::surfacePixel(view_, x, y); }

    // Pixels are stored row by row, so pixel (x, y) is at index y x width + x; the partial paint
    // test turns indices back into coordinates on that basis.
    std::vector<Rgb> surface() const
    {
        std::vector<Rgb> pixels;
        const platform::Rect client = platform::clientRect(view_);
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels.push_back(at(x, y));
        return pixels;
    }

    void expectColumn(int column, int halfHeight) const
    {
        test::expectWaveColumn(view_, kCentre, column, halfHeight);
    }

    Hwnd view_ = 0;
};

// 128 is the midpoint of unsigned 8-bit samples: it draws no vertical line, which leaves the
// background clear for cursor and band checks.
std::vector<std::uint8_t> silence(std::size_t bytes) { return std::vector<std::uint8_t>(bytes, 128); }

TEST_F(CompressedViewTest, RulerBandAndTicksWithAFileOpen)
{
    load(silence(kOneSecond));
    EXPECT_EQ(platform::clientRect(view_), (platform::Rect{0, 0, 632, 47}));
    EXPECT_EQ(at(70, 45), kYellow);
    EXPECT_EQ(at(70, 30), kBlack) << "top edge of the ruler band";
    EXPECT_EQ(at(0, 40), kBlack) << "left edge of the ruler band";

    // Seven major ticks, at 30, 125, 220 and so on up to 600.
    for (int x = 30; x <= 600; x += 95) {  // two pixels wide, on x - 1 and x
        SCOPED_TRACE(x);
        for (int y : {31, 32}) {
            EXPECT_EQ(at(x - 1, y), kBlack);
            EXPECT_EQ(at(x, y), kBlack);
        }
    }
    // Minor ticks stand every 19 columns from 30 to 600, and one more step out on each side: 30 -
    // 19 = 11 and 600 + 19 = 619. Every fifth one falls on a major tick.
    std::vector<int> minor{11, 619};
    for (int x = 30; x <= 600; x += 19) minor.push_back(x);
    for (int x : minor) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(x, 31), kBlack);
        EXPECT_EQ(at(x, 32), kBlack);
    }
    // Each of these is right beside a tick: 12 after 11, 50 after 49, 123 before the two-pixel
    // tick at 124 and 125, and 618 and 620 on either side of 619.
    for (int x : {12, 50, 123, 618, 620}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(x, 31), kYellow) << "no tick here";
    }
    for (int x : {3, 100, 195, 290, 385, 480, 574}) {
        SCOPED_TRACE(x);
        // Only the presence of text is checked, in rows 34 to 46, below the tick rows tested
        // above; its wording is not.
        int black = 0;
        for (int y = 34; y < 47; ++y)
            for (int dx = 0; dx < 40; ++dx) black += at(x + dx, y) == kBlack;
        EXPECT_GT(black, 0) << "a time label";
    }
}

TEST_F(CompressedViewTest, WithoutAFileOnlyTheRulerBandIsDrawn)
{
    repaintWhole();
    EXPECT_EQ(at(70, 45), kYellow);
    EXPECT_EQ(at(11, 31), kYellow) << "no ticks";
    EXPECT_EQ(at(125, 31), kYellow) << "no ticks";
    EXPECT_EQ(at(5, kCentre), kBackground) << "no centre line";
    EXPECT_EQ(at(29, 5), kBackground) << "no cursor";
}

// One row serves both the 8-bit and the 16-bit test, so its two values must draw alike: for 0x0AFF
// the high byte is 10, and 10 + 128 = 138, the byte beside it. A change to one needs the same
// change to the other.
struct ColumnCase {
    int column;
    std::uint8_t byte;     // for 8-bit data
    std::int16_t sample;   // for 16-bit data: it draws as (sample >> 8) + 128
    int halfHeight;        // 0: no vertical line, only the centre line
};

// Each chosen column gets its value; every other unit is silence.
const ColumnCase kColumns[] = {
    {40, 255, 0x7F00, 11},   // 127 / 11
    {41, 0, -32768, 11},     // -128 / 11 truncates toward zero
    {42, 139, 0x0B00, 1},
    {43, 138, 0x0AFF, 0},    // 10 / 11
    {44, 117, -2561, 1},     // -11 / 11; the shift floors -2561 to -11
    {45, 118, -2560, 0},     // -10 / 11
    {580, 255, 0x7F00, 11},  // read at 21450: 21451 + 603 reaches D = 22054, the walk stops
    {581, 255, 0x7F00, 0},
};

// 22054 units still give L = 22050 and a stride of 39, and put the stop exactly after 580.
constexpr std::uint32_t kStopFixtureUnits = 22054;

TEST_F(CompressedViewTest, WaveformShowsOneByteEveryStrideUpToTheStopRule)
{
    std::vector<std::uint8_t> bytes = silence(kStopFixtureUnits);
    for (const ColumnCase& c : kColumns) bytes[offsetOfColumn(c.column)] = c.byte;
    // Loud bytes just beside a sampled one are never read.
    bytes[offsetOfColumn(46) - 1] = 255;
    // Column 46 samples byte 16 x 39 = 624, so the loud neighbours are 623 and 625. Either would
    // give a half height of 11 where 0 is expected.
    bytes[offsetOfColumn(46) + 1] = 0;
    load(bytes);

    for (const ColumnCase& c : kColumns) expectColumn(c.column, c.halfHeight);
    expectColumn(46, 0);
    EXPECT_EQ(at(0, kCentre), kRed) << "the centre line spans the view";
    EXPECT_EQ(at(631, kCentre), kRed);
}

TEST_F(CompressedViewTest, SixteenBitSamplesDrawByTheirHighByte)
{
    // 16-bit mono of the same unit count, so the same columns.
    std::vector<std::uint8_t> bytes(2 * kStopFixtureUnits, 0);
    for (const ColumnCase& c : kColumns) {
        // The unsigned copy splits into bytes without sign trouble, low byte first: -2561 is
        // 0xF5FF, stored as FF then F5. Silence is 0 here, not 128 as in the 8-bit data.
        const auto u = static_cast<std::uint16_t>(c.sample);
        bytes[2 * offsetOfColumn(c.column)] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[2 * offsetOfColumn(c.column) + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    load(bytes, 22050, 1, 16);
    for (const ColumnCase& c : kColumns) expectColumn(c.column, c.halfHeight);
}

TEST_F(CompressedViewTest, AFileShorterThanTheStopMarginShowsOneColumn)
{
    // 200 units at 1000 Hz: L = 200; the first unit read is already past D - 603.
    load(std::vector<std::uint8_t>(200, 255), 1000);
    ASSERT_EQ(waveToSetUp().lengthInSamples, 200u);
    click(300);  // the cursor off column 30
    repaintWhole();
    // Every byte of the file is 255, so the flat column 31 shows that the walk stopped, not that
    // it met silence.
    expectColumn(30, 11);
    expectColumn(31, 0);
}

TEST_F(CompressedViewTest, CursorIsTwoBlackColumnsAtTheStart)
{
    load(silence(kOneSecond));
    // Right and bottom edges are exclusive: the rectangle covers columns 29 and 30 and rows 0 to
    // 29.
    EXPECT_EQ(viewState().cursorRect, (platform::Rect{29, 0, 31, 30}));
    for (int y = 0; y < 30; ++y) {
        EXPECT_EQ(at(29, y), kBlack) << y;
        EXPECT_EQ(at(30, y), kBlack) << y;
    }
    EXPECT_EQ(at(28, 5), kBackground);
    EXPECT_EQ(at(31, 5), kBackground);
}

TEST_F(CompressedViewTest, MarkedAreaBandIsBlackUnderTheWaveform)
{
    load(silence(kOneSecond));
    marksToSetUp().markedArea = true;
    viewState().compressedBand = {100, 0, 200, 30};
    repaintWhole();
    // Samples the band's corners and inner edges, keeping off the red centre line in row 15.
    // Column 199 is the last one inside; 99 and 200, checked next, are the first outside.
    for (Rgb p : {at(100, 0), at(199, 0), at(150, 29), at(100, 29), at(199, 14)}) EXPECT_EQ(p, kBlack);
    EXPECT_EQ(at(99, 5), kBackground);
    EXPECT_EQ(at(200, 5), kBackground);
    EXPECT_EQ(at(150, kCentre), kRed) << "the centre line is drawn over the band";

    // The band's rectangle is left in place, so the flag alone must keep it from being drawn.
    marksToSetUp().markedArea = false;
    repaintWhole();
    EXPECT_EQ(at(150, 5), kBackground) << "no band without a Marked Area";
}

TEST_F(CompressedViewTest, PartialPaintsTouchOnlyTheirRectangle)
{
    std::vector<std::uint8_t> bytes = silence(kOneSecond);
    for (const ColumnCase& c : kColumns) bytes[offsetOfColumn(c.column)] = c.byte;
    load(bytes);
    // Pointers to members let one loop body drive both paint modes. Since the rectangles lie over
    // loud columns 40 and 41, each paint must also cover the waveform there.
    struct Mode {
        const char* name;
        bool ViewState::*flag;
        Rect ViewState::*rect;
        Rect where;
        Rgb colour;
    };
    const Mode modes[] = {
        {"cursor", &ViewState::cursorPaint, &ViewState::cursorRect, {40, 0, 42, 30}, kBlack},
        {"progress", &ViewState::progressPaint, &ViewState::progressRect, {35, 0, 90, 30}, kPurple},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        ViewState& v = viewState();
        // Taken while the view is fully painted, so a difference outside the rectangle must come
        // from the partial paint.
        const std::vector<Rgb> before = surface();
        v.*m.rect = m.where;
        v.*m.flag = true;
        platform::invalidateRect(view_, m.where, true);
        platform::updateWindow(view_);
        EXPECT_FALSE(v.*m.flag) << "the paint clears its mode";
        // Should the check above fail, this keeps the flag from leaking into the full repaint and
        // the next mode.
        v.*m.flag = false;

        const std::vector<Rgb> after = surface();
        const int width = platform::clientRect(view_).right;
        int changedOutside = 0, wrongInside = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            const bool inside = x >= m.where.left && x < m.where.right && y >= m.where.top &&
                                y < m.where.bottom;
            if (inside && after[i] != m.colour) ++wrongInside;
            if (!inside && after[i] != before[i]) ++changedOutside;
        }
        EXPECT_EQ(wrongInside, 0);
        EXPECT_EQ(changedOutside, 0);
        // Brings back the waveform under the filled rectangle before the next mode takes its
        // snapshot.
        repaintWhole();
    }
}

struct ClickCase {
    const char* what;
    std::uint32_t fileBytes, rate;
    int x;
    int cursor;
    std::uint32_t playStart;
};

// Play start counts from column 29, one left of the first waveform column: 129 gives 100 x 39 =
// 3900, and 579 in the short file gives 550 x 2 = 1100. The cursor is held between columns 29 and
// 601, the position between 0 and L.
TEST_F(CompressedViewTest, ClickMovesTheCursorAndPlayStart)
{
    const ClickCase cases[] = {
        {"left of the waveform", kOneSecond, 22050, 0, 29, 0},
        {"column 28", kOneSecond, 22050, 28, 29, 0},
        {"column 29", kOneSecond, 22050, 29, 29, 0},
        {"column 129: 100 x 39", kOneSecond, 22050, 129, 129, 3900},
        {"column 601 would be 22308: clamped to L", kOneSecond, 22050, 601, 601, kOneSecond},
        {"column 602", kOneSecond, 22050, 602, 601, kOneSecond},
        {"column 620", kOneSecond, 22050, 620, 601, kOneSecond},
        // 1103 bytes at 11025 Hz: L = 1102, two positions per column.
        {"short file, column 579", 1103, 11025, 579, 579, 1100},
        {"short file, column 580 reaches L", 1103, 11025, 580, 580, 1102},
        {"short file, column 595 clamped", 1103, 11025, 595, 595, 1102},
        {"short file, column 601 clamped", 1103, 11025, 601, 601, 1102},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading again for each case puts the cursor back at column 29, which the erase check at
        // the end depends on.
        load(silence(c.fileBytes), c.rate);
        click(c.x);
        const ViewState& v = viewState();
        EXPECT_EQ(marksToSetUp().playStart, c.playStart);
        EXPECT_LE(marksToSetUp().playStart, waveToSetUp().lengthInSamples);
        EXPECT_EQ(v.cursorRect, (platform::Rect{c.cursor, 0, c.cursor + 2, 30}));
        EXPECT_EQ(v.progressOrigin, c.cursor + 2);
        EXPECT_EQ(v.progressBase, c.cursor + 4);
        EXPECT_EQ(at(c.cursor, 10), kBlack);
        EXPECT_EQ(at(c.cursor + 1, 10), kBlack);
        EXPECT_EQ(at(c.cursor + 2, 10), kBackground);
        // At 29 the new cursor covers the old one, so that column is rightly black.
        if (c.cursor != 29) {
            EXPECT_EQ(at(29, 10), kBackground) << "the old cursor is erased";
        }
    }
}

TEST_F(CompressedViewTest, ClicksWhilePlayingOrWithoutAFileChangeNothing)
{
    click(300);
    EXPECT_EQ(marksToSetUp().playStart, 0u);
    EXPECT_EQ(at(300, 10), kBackground);

    load(silence(kOneSecond));
    click(129);
    state().activity.playing = true;
    // The flag is set without starting a timer, so nothing but the click could alter the surface
    // after this snapshot.
    const std::vector<Rgb> before = surface();
    click(400);
    EXPECT_EQ(marksToSetUp().playStart, 3900u);
    EXPECT_EQ(viewState().cursorRect, (platform::Rect{129, 0, 131, 30}));
    EXPECT_EQ(surface(), before);
    state().activity.playing = false;
}

// lastTick is the tick on which the bar must stop, and lastRight is its right edge then, cut to
// the limit.
struct StopCase {
    const char* what;
    bool markedArea, playingMarked;
    std::int16_t endColumn;
    int lastTick;
    int lastRight;
};

TEST_F(CompressedViewTest, TimerGrowsTheBarUntilItsStop)
{
    // 62.82 columns per tick: trunc(n x 62.82) + base 32.
    const int rights[] = {94, 157, 220, 283, 346, 408, 471, 534, 597};
    // The tenth tick would reach 628 + 32 = 660 and is cut to 602. With the end at 300, the fifth
    // would reach 346 and is cut to 300. An end of 283 equals the fourth tick's edge, so the bar
    // must stop there and not one tick later.
    const StopCase cases[] = {
        {"whole file: stops at column 602", false, false, 0, 10, 602},
        {"Play Marked: stops at the band's end", true, true, 300, 5, 300},
        {"Play Marked: stops on reaching the end exactly", true, true, 283, 4, 283},
        {"a band but not Play Marked: runs on", true, false, 300, 10, 602},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.what);
        load(silence(kOneSecond));
        ProgramState& s = state();
        marksToSetUp().markedArea = c.markedArea;
        s.activity.playingMarked = c.playingMarked;
        viewState().compressedEndColumn = c.endColumn;
        s.activity.playing = true;
        // The timer has to be running for the checks below to see it stop. A period of a minute
        // keeps it from firing by itself between the ticks sent by hand.
        ASSERT_TRUE(platform::setTimer(view_, s.activity.playTimerId, 60000));

        // The first column right of the cursor. Each tick paints only a new slice, from the last
        // right edge to the next: 31 to 94, then 94 to 157.
        int left = 31;
        for (int n = 1; n <= c.lastTick; ++n) {
            SCOPED_TRACE(n);
            EXPECT_TRUE(platform::isTimerRunning(view_, s.activity.playTimerId));
            tick();
            const int right = n == c.lastTick ? c.lastRight : rights[n - 1];
            EXPECT_EQ(viewState().progressTicks, n);
            EXPECT_EQ(viewState().progressRect, (platform::Rect{left, 0, right, 30}));
            EXPECT_EQ(at(left, 29), kPurple);
            EXPECT_EQ(at(right - 1, 0), kPurple);
            // The right edge is exclusive, so this column must not be purple yet.
            EXPECT_NE(at(right, 0), kPurple);
            left = right;
        }
        EXPECT_FALSE(platform::isTimerRunning(view_, s.activity.playTimerId));
        EXPECT_EQ(at(30, 5), kBlack) << "the cursor stays left of the bar";
        // Matters when the check above failed: the next case then still starts without a leftover
        // timer.
        platform::killTimer(view_, s.activity.playTimerId);
        s.activity.playing = false;
    }
}

}  // namespace
}  // namespace ardeko
