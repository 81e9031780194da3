// The Expanded View on the running program: what a full paint and a line-only paint put
// into the retained surface, the mark drags and their drop rules, and the line steps.
#include "views/expanded_view.h"

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "views/expanded_view_fixture.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {
namespace {

using platform::Rect;
using platform::Rgb;
using platform::ScrollCode;

// A refused press and a refused line step bring up different boxes, so there are two caption and
// text pairs. expectBox compares the strings exactly, down to the double spaces between sentences.
constexpr const char* kTooSmallCaption = "WaveFile Too Small To Edit";
constexpr const char* kTooSmallText =
    "This WaveFile is too small for editing.  Note: Normal playback, reversing, and loop play "
    "is still functional through the 'WaveFile Manipulation Controls' and 'Waveform Data - "
    "Compressed View' Windows.";
constexpr const char* kStepTooSmallCaption = "Current WaveFile Too Small To Edit";
constexpr const char* kStepTooSmallText =
    "The currently open WaveFile is too small for editing.  Please open a larger file for "
    "editing procedures.";

class ExpandedViewPaintTest : public ExpandedViewTest {
protected:
    // Invalidates the whole client area and forces the paint at once, so pixels read afterwards
    // come from a full paint and not from a line-only one left by an earlier click.
    void repaintWhole()
    {
        platform::invalidateRect(view_, std::nullopt, true);
        platform::updateWindow(view_);
    }

    // halfHeight counts pixels from the centre row, without sign: a value of -31 is expected as
    // 31, and 0 means a column that shows nothing but the centre line.
    void expectColumn(int column, int halfHeight) const
    {
        test::expectWaveColumn(view_, kCentre, column, halfHeight);
    }

    // Looks at a half-open rectangle and counts every colour but the band's yellow as ink. The
    // rectangle must therefore stay clear of the band's edges at rows 124 and 141 and of the ticks
    // at 125 and 126; the callers use rows 128 to 139.
    bool anyInk(int left, int right, int top, int bottom) const
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (at(x, y) != kYellow) return true;
        return false;
    }
};

// Nothing is loaded here. Columns 79 and 11 are where the first long and the first short tick
// stand once there is a file, so yellow at both shows that the ticks are missing and not merely
// elsewhere.
TEST_F(ExpandedViewPaintTest, WithoutAFileOnlyTheRulerBandIsDrawn)
{
    repaintWhole();
    EXPECT_EQ(platform::clientRect(view_), (Rect{0, 0, 632, 157}));
    EXPECT_EQ(at(5, 135), kYellow);
    EXPECT_EQ(at(79, 125), kYellow) << "no ticks";
    EXPECT_EQ(at(11, 125), kYellow) << "no ticks";
    EXPECT_FALSE(anyInk(40, 600, 128, 140)) << "no labels";
    EXPECT_EQ(at(5, kCentre), kBackground) << "no centre line";
}

TEST_F(ExpandedViewPaintTest, RulerBandTicksAndLabels)
{
    load(flat(kOneSecond));
    repaintWhole();
    EXPECT_EQ(at(5, 135), kYellow);
    EXPECT_EQ(at(5, 124), kBlack) << "top edge of the band";
    EXPECT_EQ(at(5, 141), kBlack) << "bottom edge of the band";
    EXPECT_EQ(at(0, 135), kBlack) << "left edge of the band";

    // Long ticks stand at 79, 158 and so on up to 553. An eighth would be at 632, one past the
    // last column of the view.
    for (int k = 1; k <= 7; ++k) {  // two pixels wide, on x - 1 and x
        const int x = 79 * k;
        SCOPED_TRACE(x);
        for (int y : {125, 126}) {
            EXPECT_EQ(at(x - 1, y), kBlack);
            EXPECT_EQ(at(x, y), kBlack);
        }
        EXPECT_EQ(at(x + 1, 125), kYellow);
    }
    // Six short ticks follow the left edge and each long tick, 11 columns apart: 11 to 66, then 90
    // to 145, and at the end 564 to 619. A seventh would fall on 77, right beside the long tick
    // that covers 78 and 79.
    for (int k = 0; k <= 7; ++k) {
        for (int j = 1; j <= 6; ++j) {
            const int x = 79 * k + 11 * j;
            SCOPED_TRACE(x);
            EXPECT_EQ(at(x, 125), kBlack);
            EXPECT_EQ(at(x, 126), kBlack);
            EXPECT_EQ(at(x + 1, 125), kYellow);
        }
    }
    // Each label starts 32 columns left of its tick; nothing is written before the first.
    EXPECT_FALSE(anyInk(36, 47, 128, 140));
    // Tests for ink, not for the wording: for k = 1 the label is looked for in columns 47 to 86,
    // below the ticks.
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(anyInk(79 * k - 32, 79 * k - 32 + 40, 128, 140));
    }
}

// The name becomes the suffix of the generated test's name, so it has to be unique and made of
// characters GoogleTest accepts there.
struct WaveformCase {
    const char* name;
    std::uint32_t bits;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const WaveformCase& c, std::ostream* os) { *os << c.name; }

class WaveformTest : public ExpandedViewPaintTest,
                     public ::testing::WithParamInterface<WaveformCase> {};

// Bytes (or 16-bit samples by their high byte) on the view's 95 zero line, offset 95 and
// divisor 3: column k reads unit 4k.
TEST_P(WaveformTest, ColumnsShowEveryFourthUnitAroundTheNinetyFiveLine)
{
    // byte and sample describe the same height in the two widths: the signed high byte of the
    // sample plus 128 gives the byte. 0x4800 has the high byte 72, and 72 + 128 = 200. A new row
    // must keep the two in step, since both widths share the expected columns.
    struct Unit {
        std::uint32_t index;
        std::uint8_t byte;
        std::int16_t sample;
    };
    const Unit units[] = {
        {40, 200, 0x4800},   // column 10: (200 - 95) / 3 = 35
        {120, 0, -32768},    // column 30: -95 / 3 truncates to -31
        {42, 255, 0x7F00},   // between two columns: never read
    };
    const bool wide = GetParam().bits == 16;
    std::vector<std::uint8_t> data(kOneSecond * (wide ? 2 : 1));
    // Writes unit i in the width under test. A 16-bit sample goes in low byte first, as WAVE data
    // stores it: the background -33 * 256 is 0xDF00, stored as 00 DF, and its high byte -33 + 128
    // = 95 lies on the zero line.
    auto put = [&](std::uint32_t i, std::uint8_t byte, std::int16_t sample) {
        if (!wide) {
            data[i] = byte;
            return;
        }
        const auto u = static_cast<std::uint16_t>(sample);
        data[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        data[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    };
    for (std::uint32_t i = 0; i < kOneSecond; ++i) put(i, 95, -33 * 256);
    for (const Unit& u : units) put(u.index, u.byte, u.sample);
    load(data, GetParam().bits);

    // Column 10 reads unit 40 and column 11 reads unit 44, so the 255 in unit 42 must leave no
    // trace. Were it read, a half height of (255 - 95) / 3 = 53 would show up near column 10.
    expectColumn(10, 35);
    expectColumn(30, 31);
    expectColumn(11, 0);
    expectColumn(20, 0);
    EXPECT_EQ(at(0, kCentre), kRed) << "the centre line spans the view";
    EXPECT_EQ(at(631, kCentre), kRed);
}

INSTANTIATE_TEST_SUITE_P(Bits, WaveformTest,
                         ::testing::Values(WaveformCase{"eight", 8}, WaveformCase{"sixteen", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExpandedViewPaintTest, WalkStopsAtTheLastDrawOffset)
{
    load(std::vector<std::uint8_t>(kOneSecond, 200));
    expectColumn(631, 35);  // from the start the walk crosses the whole view
    standAt(89);  // starts at 19624; the unit read for column 448 is the last before 21416
    // The last draw offset lies 634 bytes before the end of the data: 22050 - 634 = 21416. Column
    // 448 stands 448 * 4 = 1792 positions after 19624 and is the last one drawn; column 449 keeps
    // just the centre line although the view goes on to 631.
    EXPECT_EQ(viewState().lastDrawOffset, 21416);
    expectColumn(448, 35);
    expectColumn(449, 0);
    EXPECT_GE(static_cast<std::int64_t>(viewState().drawPointer), viewState().lastDrawOffset);
}

// From about 4 M units on, the stride between columns is longer than the margin the last
// draw offset leaves: the walk must stop at the end of the data instead of reading on.
TEST_F(ExpandedViewPaintTest, WalkNeverReadsPastTheData)
{
    // The margin is again 634 bytes, 4035787 - 4035153, but the stride of 637 is longer. A pointer
    // at 4035150 is still below the last draw offset, yet one more stride takes it out of the
    // data, so a comparison with that offset alone cannot end the walk in time.
    constexpr std::size_t bytes = 4035787;  // stride 637, last draw offset 4035153
    load(std::vector<std::uint8_t>(bytes, 200));
    standAt(18300);  // column 0 reads unit 4035150; the next would be 4035788
    EXPECT_EQ(waveToSetUp().expandedStartOffset, 4035150u);
    expectColumn(0, 35);
    expectColumn(1, 0);
}

TEST_F(ExpandedViewPaintTest, MarkedAreaBandAndMarkLines)
{
    load(flat(kOneSecond));
    click(100);
    markBeginClip();
    EXPECT_EQ(at(100, 0), kBlack);
    EXPECT_EQ(at(100, 123), kBlack);
    EXPECT_EQ(at(101, 40), kBackground);
    repaintWhole();
    EXPECT_EQ(at(100, 40), kBlack) << "the begin line belongs to the full paint";

    click(300);
    markEndClip();
    // The first pass reads what marking itself painted, the second what a full repaint produces;
    // both must agree. The band starts one column left of the begin mark and includes the end
    // mark's column, here 99 to 300.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as marked" : "repainted");
        for (int x : {99, 100, 200, 300}) EXPECT_EQ(at(x, 5), kBlack) << x;
        EXPECT_EQ(at(98, 5), kBackground);
        EXPECT_EQ(at(301, 5), kBackground);
        EXPECT_EQ(at(200, kCentre), kRed) << "the waveform is drawn over the band";
        repaintWhole();
    }
}

TEST_F(ExpandedViewPaintTest, LineOnlyPaintLeavesEveryOtherPixel)
{
    std::vector<std::uint8_t> data(kOneSecond);
    // The product wraps at 256, so neighbouring columns get different heights. A line erased with
    // the wrong pixels would then show up, which a flat waveform could hide.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    load(data);
    repaintWhole();
    const std::vector<Rgb> before = surface();
    const int width = platform::clientRect(view_).width();

    // Compares the whole surface with the picture taken before the first click, except for the
    // rows above 124 in the given column. surface() lists pixels row by row, so index i splits
    // into x = i % width and y = i / width.
    auto expectOnlyLineAt = [&](int column) {
        const std::vector<Rgb> after = surface();
        int differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int x = static_cast<int>(i) % width;
            const int y = static_cast<int>(i) / width;
            const Rgb expected = x == column && y < 124 ? kBlack : before[i];
            if (after[i] != expected) ++differing;
        }
        EXPECT_EQ(differing, 0) << "line at " << column;
    };
    click(300);
    expectOnlyLineAt(300);
    click(400);  // the old line is erased back to what the full paint drew
    expectOnlyLineAt(400);
    EXPECT_FALSE(viewState().lineOnlyPaint);
}

TEST_F(ExpandedViewTest, FileOfSevenThousandBytesOnDiskCannotBeClickedOrStepped)
{
    // The loaded data is the same in both rounds and just the size on disk differs, so the refusal
    // depends on the measured file: 7000 bytes are still refused, 7001 are accepted.
    for (const std::size_t disk : {std::size_t{7000}, std::size_t{7001}}) {
        SCOPED_TRACE(disk);
        const bool refused = disk == 7000;
        prompter().clear();
        load(flat(kOneSecond), 8, disk);

        click(100);
        EXPECT_EQ(flags(), (Flags{!refused, false, false}));
        if (refused) expectBox(kTooSmallCaption, kTooSmallText);
        EXPECT_EQ(waveToSetUp().measuredFileSize, static_cast<std::int64_t>(disk));

        scroll(ScrollCode::LineRight);
        EXPECT_EQ(p(), refused ? 0 : 11);
        if (refused) expectBox(kStepTooSmallCaption, kStepTooSmallText);

        // Gives the step to the left room to move, since a refused file never left 0. The repaint
        // inside standAt adds no box, so the refused round ends with three: the click, the step
        // right and the step left.
        standAt(11);
        scroll(ScrollCode::LineLeft);
        EXPECT_EQ(p(), refused ? 11 : 0);
        if (refused) expectBox(kStepTooSmallCaption, kStepTooSmallText);
        EXPECT_EQ(prompter().boxes().size(), refused ? 3u : 0u);
    }
}

// P is the scroll position and N the step count, given before and after one scroll request.
struct StepCase {
    std::size_t bytes;
    ScrollCode code;
    int fromP, fromN;
    int toP, toN;
    const char* why;
};

// With a maximum of 100, a step from 78 lands on 89 = 100 - 11 and is allowed, while 79 would give
// 90 and stays. In the three-second rows 632 columns of 11 bytes cover 6952 bytes: from P = 264
// (byte 58212) the paint ends at 65164, short of the 66150 bytes, but from P = 275 (byte 60637) it
// would need 67589, so the end has been reached.
const StepCase kSteps[] = {
    {kOneSecond, ScrollCode::LineRight, 0, 0, 11, 1, "a first step"},
    {kOneSecond, ScrollCode::LineRight, 78, 7, 89, 8, "the new P may reach max - 11"},
    {kOneSecond, ScrollCode::LineRight, 79, 7, 79, 7, "but not pass it"},
    {3 * kOneSecond, ScrollCode::LineRight, 264, 24, 275, 25, "the last paint left data"},
    {3 * kOneSecond, ScrollCode::LineRight, 275, 25, 275, 25, "the last paint reached the end"},
    {kOneSecond, ScrollCode::LineLeft, 22, 2, 11, 1, "a step back"},
    {kOneSecond, ScrollCode::LineLeft, 5, 1, 0, 0, "the left end is the minimum"},
    {kOneSecond, ScrollCode::LineLeft, 0, 0, 0, 0, "already at the left end"},
};

TEST_F(ExpandedViewTest, LineStepsMoveByElevenWhileTheRulesAllow)
{
    for (const StepCase& c : kSteps) {
        SCOPED_TRACE(c.why);
        load(flat(c.bytes));
        // This must come before the step, because the right step depends on how far the last paint
        // got and standAt repaints at the new P. It sets P alone, so the step count is written
        // separately.
        standAt(c.fromP);
        marksToSetUp().scrollStepCount = c.fromN;
        scroll(c.code);
        EXPECT_EQ(p(), c.toP);
        EXPECT_EQ(n(), c.toN);
        EXPECT_EQ(platform::scrollPos(bar_), c.toP);
        // Integer division drops the half byte: P = 11 gives 242550 / 100 = 2425.
        EXPECT_EQ(waveToSetUp().expandedStartOffset, std::uint32_t(c.toP) * 22050u / 100u);
    }
    // The boxes are not cleared between the cases, so this covers the whole table: a step stopped
    // by the range or by the end of the data is silent, unlike one refused for the file's size.
    EXPECT_TRUE(prompter().boxes().empty());
}

TEST_F(ExpandedViewTest, ThumbMovesAndPageStepsLeaveTheView)
{
    load(flat(kOneSecond));
    EXPECT_EQ(platform::scrollRangeMax(bar_), 100);
    // Goes through the scroll bar control itself, whereas scroll() sends the request straight to
    // the view. Both routes are tried so that neither the bar nor the view moves on a page step.
    platform::scrollControl(bar_, ScrollCode::LineRight);
    ASSERT_EQ(p(), 11);
    for (ScrollCode code : {ScrollCode::ThumbPosition, ScrollCode::ThumbTrack, ScrollCode::PageLeft,
                            ScrollCode::PageRight, ScrollCode::EndScroll}) {
        SCOPED_TRACE(static_cast<int>(code));
        scroll(code, 50);
        EXPECT_EQ(p(), 11);
        EXPECT_EQ(n(), 1);
        EXPECT_EQ(platform::scrollPos(bar_), 11);
    }
    platform::scrollControl(bar_, ScrollCode::PageRight);
    EXPECT_EQ(p(), 11);
}

TEST_F(ExpandedViewTest, MarksFollowTheStepsAndTheLeftEnd)
{
    load(flat(kOneSecond));
    click(100);
    markBeginClip();  // position 400
    // Two steps start the drawing at 22 x 22050 / 100 = 4851: position 400 lies 4451
    // positions, 1112.75 columns of four, left of the view.
    stepRight(2);
    // The line's column keeps its true place outside the view, with -1112.75 truncated towards
    // zero, while beginColumn is held at 0 for the band.
    EXPECT_EQ(viewState().beginLineX, -1112);
    EXPECT_EQ(viewState().beginColumn, 0);
    EXPECT_EQ(viewState().indicatedLine[0], (Rect{-1112, 0, -1111, 124}));

    scroll(ScrollCode::Bottom);
    EXPECT_EQ(p(), 22);
    EXPECT_EQ(viewState().beginLineX, -1112);

    scroll(ScrollCode::Top);  // back at the start, the mark is where it was set
    EXPECT_EQ(p(), 0);
    EXPECT_EQ(n(), 0);
    EXPECT_EQ(viewState().beginLineX, 100);
    EXPECT_EQ(viewState().beginColumn, 100);
    EXPECT_EQ(at(100, 40), kBlack);
}

TEST_F(ExpandedViewTest, BackAtTheLeftEndAPositionClickedFurtherRightIsDropped)
{
    load(flat(kOneSecond));
    stepRight(1);
    // After one step the view starts at 2425, so column 200 is position 3225. Seen from the start
    // that is column 806, beyond the last column 631, and the indicated position is given up.
    click(200);
    scroll(ScrollCode::Top);
    EXPECT_EQ(p(), 0);
    EXPECT_EQ(flags(), (Flags{false, false, false}));
}

// Three seconds: the walk reads every eleventh byte, and a step starts it 2425.5 bytes on.
TEST_F(ExpandedViewTest, MarkedAreaBandStopsAtTheViewEdges)
{
    load(flat(3 * kOneSecond));
    markArea(100, 400);  // positions 1100 and 4400
    scroll(ScrollCode::LineRight);  // from 2425: 4400 is drawn at column 179.5, so 180
    // The begin mark at 1100 lies before the view's start at 2425 and is held at column 0. The
    // band's right side is exclusive, hence 181 for an end mark on column 180.
    EXPECT_EQ(viewState().beginColumn, 0);
    EXPECT_EQ(viewState().endColumn, 180);
    EXPECT_EQ(viewState().expandedBand, (Rect{0, 0, 181, 124}));
    EXPECT_EQ(at(0, 5), kBlack);
    EXPECT_EQ(at(180, 5), kBlack);
    EXPECT_EQ(at(181, 5), kBackground);

    scroll(ScrollCode::LineRight);
    EXPECT_EQ(viewState().expandedBand, (Rect{0, 0, 0, 124})) << "both marks left of the view";
    EXPECT_EQ(at(0, 5), kBackground);

    stepRight(2);
    document().clearMarkedArea();  // a fresh Marked Area from 9702: 10802 and 14102
    markArea(100, 400);
    scroll(ScrollCode::LineLeft);
    scroll(ScrollCode::LineLeft);  // from 4851: columns 541 and 841
    // Columns to the right of the view are held at 633, beyond the client width of 632, and the
    // band ends there without the usual extra column. Its left side is still one before the begin
    // column: 541 - 1 = 540.
    EXPECT_EQ(viewState().endColumn, 633);
    EXPECT_EQ(viewState().expandedBand, (Rect{540, 0, 633, 124}));
    scroll(ScrollCode::LineLeft);
    EXPECT_EQ(viewState().expandedBand, (Rect{633, 0, 633, 124})) << "both right of the view";
}

struct PressCase {
    int x;
    bool begin, end;
};

TEST_F(ExpandedViewTest, APressWithinSixColumnsOfAMarkStartsItsDrag)
{
    load(flat(kOneSecond));
    markArea(100, 300);
    // The reach of six columns is inclusive on both sides: 94 to 106 for the mark at 100 and 294
    // to 306 for the one at 300. The cases sit on each limit and one column beyond it.
    const PressCase cases[] = {{93, false, false}, {94, true, false},  {106, true, false},
                               {107, false, false}, {50, false, false}, {200, false, false},
                               {293, false, false}, {294, false, true}, {306, false, true},
                               {307, false, false}, {450, false, false}};
    // All cases share one loaded file, so each grabbed mark must be dropped on its own column
    // again or the next case would start from shifted marks. The pixel is compared with its
    // earlier colour because x = 200 lies in the black band and other cases on the background.
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.x);
        const Rgb before = at(c.x, 5);
        click(c.x);
        const ViewState& v = viewState();
        EXPECT_EQ(v.dragging, c.begin || c.end);
        EXPECT_EQ(v.draggingBegin, c.begin);
        EXPECT_EQ(flags(), (Flags{false, true, true})) << "no position is indicated";
        EXPECT_EQ(at(c.x, 5), before) << "no indicated line";
        EXPECT_EQ(platform::currentCursor() == platform::kArrowCursor, !v.dragging);
        release(c.begin ? 100 : 300);  // put the grabbed mark back where it was
        EXPECT_EQ(platform::currentCursor(), platform::kArrowCursor);
    }
    EXPECT_EQ(marksToSetUp().beginMark, positionOfColumn(100));
    EXPECT_EQ(marksToSetUp().endMark, positionOfColumn(300));
}

TEST_F(ExpandedViewTest, WhereBothMarksAreWithinReachTheEndMarkIsDragged)
{
    load(flat(kOneSecond));
    markArea(100, 105);
    // Column 102 is nearer to the begin mark, two columns away against three, so the end mark wins
    // by rule and not by distance.
    click(102);
    // A drag that is not the begin mark's is the end mark's.
    EXPECT_TRUE(viewState().dragging);
    EXPECT_FALSE(viewState().draggingBegin);
}

struct DropCase {
    const char* why;
    int from, to;
    std::uint32_t begin, end;  // the marks afterwards
    int beginColumn, endColumn;
    const char* caption;  // the refusal, if any
    const char* text;
};

// Meeting the other mark already counts as passing it, so equal positions are refused and both
// marks stay put. Drops outside the view are first brought to column 0 or 631, and the position
// follows from that column: 700 becomes 631 * 4 = 2524.
const DropCase kDrops[] = {
    {"begin moves right", 100, 150, positionOfColumn(150), positionOfColumn(300), 150, 300,
     nullptr, nullptr},
    {"end moves left", 300, 250, positionOfColumn(100), positionOfColumn(250), 100, 250, nullptr,
     nullptr},
    {"begin onto the end mark's position", 100, 300, positionOfColumn(100), positionOfColumn(300),
     100, 300, "Beginning Mark Can't Exceed End",
     "You may not adjust the beginning mark past the ending mark position."},
    {"end onto the begin mark's position", 300, 100, positionOfColumn(100), positionOfColumn(300),
     100, 300, "Ending Mark Must Follow Beginning",
     "You may not adjust the ending mark in front of the beginning mark position."},
    {"begin left of the view lands on column 0", 100, -20, 0, positionOfColumn(300), 0, 300,
     nullptr, nullptr},
    {"end right of the view lands on the last column", 300, 700, positionOfColumn(100),
     positionOfColumn(631), 100, 631, nullptr, nullptr},
};

TEST_F(ExpandedViewTest, DroppedMarksMoveUnlessTheyMeetTheOtherMark)
{
    for (const DropCase& c : kDrops) {
        SCOPED_TRACE(c.why);
        prompter().clear();
        load(flat(kOneSecond));
        markArea(100, 300);
        drag(c.from, c.to);
        const Marks& m = marksToSetUp();
        const ViewState& v = viewState();
        EXPECT_FALSE(v.dragging);
        EXPECT_EQ(platform::currentCursor(), platform::kArrowCursor);
        EXPECT_EQ(flags(), (Flags{false, true, true}));
        EXPECT_EQ(m.beginMark, c.begin);
        EXPECT_EQ(m.endMark, c.end);
        EXPECT_EQ(v.beginColumn, c.beginColumn);
        EXPECT_EQ(v.endColumn, c.endColumn);
        EXPECT_EQ(v.beginLineX, c.beginColumn);
        EXPECT_EQ(v.endLineX, c.endColumn);
        EXPECT_EQ(m.markedAreaSize, static_cast<std::int32_t>(c.end - c.begin));
        EXPECT_EQ(v.compressedBand,
                  (Rect{CompressedColumn(c.begin), 0, CompressedColumn(c.end), 30}));
        // A begin mark on column 0 has no column to its left, so the band starts at 0 there
        // instead of -1.
        const int bandLeft = std::max(c.beginColumn - 1, 0);
        EXPECT_EQ(v.expandedBand, (Rect{bandLeft, 0, c.endColumn + 1, 124}));
        EXPECT_EQ(at(bandLeft, 5), kBlack);
        // With the end mark on column 631 the band fills the view to its edge, and column 632 has
        // no pixel to read.
        if (c.endColumn + 1 < 632) {
            EXPECT_EQ(at(c.endColumn + 1, 5), kBackground);
        }
        if (c.caption) {
            expectBox(c.caption, c.text);
        } else {
            EXPECT_TRUE(prompter().boxes().empty());
            // Column 99 was the left edge of the old band. It stays black while the begin mark is
            // at 100 or further left, and must be background again once the mark has moved to 150.
            EXPECT_EQ(at(99, 5) == kBlack, c.beginColumn <= 100) << "the old band is erased";
        }
    }
}

// Through the mouse as Qt delivers it: a drag let go beyond the view's edge still drops,
// on the nearest column.
TEST_F(ExpandedViewTest, AMarkLetGoOutsideTheViewLandsOnItsNearestColumn)
{
    const struct {
        int from, to;
        int beginColumn, endColumn;
    } cases[] = {{300, 900, 100, 631}, {100, -40, 0, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        load(flat(kOneSecond));
        markArea(100, 300);
        using platform::MouseAction;
        platform::mouseInput(view_, MouseAction::Press, {c.from, 40});
        platform::mouseInput(view_, MouseAction::Move, {c.to, 40});
        EXPECT_EQ(platform::currentCursor() == platform::kArrowCursor, false) << "still dragging";
        // The release is also below the view, whose client area is 157 high, so a drop outside in
        // both directions still counts.
        platform::mouseInput(view_, MouseAction::Release, {c.to, 170});
        EXPECT_FALSE(viewState().dragging);
        EXPECT_EQ(platform::currentCursor(), platform::kArrowCursor);
        EXPECT_EQ(viewState().beginColumn, c.beginColumn);
        EXPECT_EQ(viewState().endColumn, c.endColumn);
        EXPECT_EQ(marksToSetUp().beginMark, positionOfColumn(c.beginColumn));
        EXPECT_EQ(marksToSetUp().endMark, positionOfColumn(c.endColumn));
    }
}

// A click in the view gives it the keys of its scroll bar: Right and Left step, Home goes
// to the left end, End stays.
TEST_F(ExpandedViewTest, KeysStepTheViewOnceAClickGaveItTheFocus)
{
    load(flat(3 * kOneSecond));
    platform::setFocus(state().windows.main);
    platform::keyInput(platform::Key::Right);
    EXPECT_EQ(p(), 0) << "the view has no focus yet";

    platform::mouseInput(view_, platform::MouseAction::Press, {200, 40});
    platform::mouseInput(view_, platform::MouseAction::Release, {200, 40});
    EXPECT_EQ(platform::focusWindow(), view_);
    // The rows build on one another: each key starts from the P and N the row before it left.
    const struct {
        platform::Key key;
        int toP, toN;
    } keys[] = {{platform::Key::Right, 11, 1},   {platform::Key::Right, 22, 2},
                {platform::Key::Right, 33, 3},   {platform::Key::Left, 22, 2},
                {platform::Key::PageDown, 22, 2}, {platform::Key::End, 22, 2},
                {platform::Key::Home, 0, 0}};
    for (const auto& k : keys) {
        platform::keyInput(k.key);
        EXPECT_EQ(p(), k.toP) << static_cast<int>(k.key);
        EXPECT_EQ(n(), k.toN);
        EXPECT_EQ(platform::scrollPos(bar_), k.toP);
        EXPECT_EQ(waveToSetUp().expandedStartOffset, std::uint32_t(k.toP) * 22050u / 100u);
    }

    platform::setFocus(state().windows.main);
    // At P = 0 a step to the left cannot move the view, so the press changes nothing but the
    // focus, and the next Right key counts from 0.
    platform::mouseInput(bar_, platform::MouseAction::Press, {1, 5});  // the left arrow
    platform::mouseInput(bar_, platform::MouseAction::Release, {1, 5});
    EXPECT_EQ(platform::focusWindow(), view_) << "a press on the bar gives the view the keys";
    platform::keyInput(platform::Key::Right);
    EXPECT_EQ(p(), 11);
}

TEST_F(ExpandedViewTest, EndMarkDroppedBeyondTheFileEndIsTheFileEnd)
{
    load(flat(kTwoSecondsAndMore));
    stepToTheEnd();
    markArea(100, 150);
    // The drag below grabs the end mark at column 150, so the mark has to stand there first: 41233
    // + 8 * 150 = 42433.
    ASSERT_EQ(marksToSetUp().endMark, kLastStart + 8u * 150u);
    drag(150, 450);
    // Column 450 would be position 41233 + 3600 = 44833. That is still inside the 46304 bytes of
    // data, so the limit is the derived length of 44100 and not the size of the buffer. Its column
    // is 2867 / 8 = 358.4, rounded up to 359.
    EXPECT_EQ(marksToSetUp().endMark, 44100u);
    EXPECT_EQ(viewState().endColumn, kFileEndColumn) << "the line stands on the file end";
    // The area holds the frames between the marks, not that count scaled by the data
    // beyond the last whole tenth.
    EXPECT_EQ(marksToSetUp().markedAreaSize, static_cast<std::int32_t>(44100 - marksToSetUp().beginMark));
}

TEST_F(ExpandedViewTest, WhilePlayingPressesAndDropsAreIgnoredButStepsWork)
{
    load(flat(kOneSecond));
    markArea(100, 300);
    // Grabs the begin mark before playback starts. The release during playback must neither move
    // the mark nor end the drag, so the same release works once playback is over.
    click(100);
    state().activity.playing = true;
    release(150);
    EXPECT_EQ(marksToSetUp().beginMark, positionOfColumn(100));
    state().activity.playing = false;
    release(150);  // the drag is still on
    EXPECT_EQ(marksToSetUp().beginMark, positionOfColumn(150));

    // With a Marked Area a press away from the marks indicates no position anyway. The area has to
    // go first, so that the unset flags below come from playback alone.
    document().clearMarkedArea();
    state().activity.playing = true;
    click(200);
    EXPECT_EQ(flags(), (Flags{false, false, false}));
    scroll(ScrollCode::LineRight);
    EXPECT_EQ(p(), 11);
}

}  // namespace
}  // namespace ardeko::test
