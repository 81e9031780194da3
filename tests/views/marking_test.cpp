// Marking through the Mrk B Clip and Mrk E Clip operations, the Expanded View's clicks and
// line steps, and Undo Mrk B Clip: the flags, the marks and what each refusal says.
#include "views/marking.h"

#include <gtest/gtest.h>

#include "platform/testing.h"
#include "views/expanded_view.h"
#include "views/expanded_view_fixture.h"
#include "views/view_state.h"
#include "storage/wave_document_testing.h"

namespace ardeko::test {
namespace {

using platform::Rect;
using platform::ScrollCode;

constexpr const char* kBeyondEndCaption = "Marked Sample Beyond File End";
constexpr const char* kBeyondEndText =
    "You cannot mark a ClipArea beyond the end of the file.  Please reposition the cursor.";
constexpr const char* kLessThanFirstCaption = "Current Sample Less Than First";
constexpr const char* kLessThanFirstText =
    "This sample position is less than the value of the beginning sample position you marked.  "
    "Please move to a greater sample position and try again.";

enum class Act { Click, MarkBegin, MarkEnd, StepRight, StepLeft, Undo };

// One row of the walk: the act to perform and the flags expected once it is done. A refused row
// also requires the end mark to be still 0, so such rows must stand before the first MarkEnd that
// succeeds.
struct Step {
    Act act;
    int x;              // Click only
    Flags after;
    bool refused;       // Mrk E Clip tells the user the column is not past the begin mark
};

// In order: a position is indicated, the begin mark is set, the end mark is set. Marking consumes
// the indicated position, which is why kBegin and kMarkedArea have the first flag down.
constexpr Flags kNothing{false, false, false};
constexpr Flags kIndicated{true, false, false};
constexpr Flags kBegin{false, true, false};
constexpr Flags kBeginIndicated{true, true, false};
constexpr Flags kMarkedArea{false, true, true};

// 22050 bytes at 22050 Hz, begin at column 100 (position 399), end at column 300 (1198).
const Step kWalk[] = {
    {Act::MarkBegin, 0, kNothing, false},       // nothing indicated: nothing happens
    {Act::MarkEnd, 0, kNothing, false},
    {Act::Click, 100, kIndicated, false},
    {Act::MarkEnd, 0, kIndicated, false},        // no begin mark yet
    {Act::StepRight, 0, kNothing, false},        // a step drops an unanchored position
    {Act::StepLeft, 0, kNothing, false},
    {Act::Click, 100, kIndicated, false},
    {Act::MarkBegin, 0, kBegin, false},
    {Act::MarkBegin, 0, kBegin, false},          // already set
    {Act::Click, 50, kBeginIndicated, false},
    {Act::MarkEnd, 0, kBeginIndicated, true},
    {Act::Click, 100, kBeginIndicated, false},
    {Act::MarkEnd, 0, kBeginIndicated, true},  // the begin mark's column
    {Act::Undo, 0, kNothing, false},
    {Act::Click, 100, kIndicated, false},
    {Act::MarkBegin, 0, kBegin, false},
    {Act::Click, 300, kBeginIndicated, false},
    {Act::StepRight, 0, kBeginIndicated, false},  // the begin mark holds the position
    {Act::StepLeft, 0, kBeginIndicated, false},
    {Act::MarkEnd, 0, kMarkedArea, false},
    {Act::MarkBegin, 0, kMarkedArea, false},
    {Act::MarkEnd, 0, kMarkedArea, false},
    {Act::Undo, 0, kMarkedArea, false},           // only a lone begin mark is taken back
    {Act::Click, 200, kMarkedArea, false},        // away from both marks: nothing
};

class MarkingTest : public ExpandedViewTest {
protected:
    // Only Click reads step.x; the marking acts work on whatever column was last indicated. An Act
    // without a case here would do nothing, and its row would merely check that the flags held.
    void run(const Step& step)
    {
        switch (step.act) {
        case Act::Click: click(step.x); break;
        case Act::MarkBegin: markBeginClip(); break;
        case Act::MarkEnd: markEndClip(); break;
        case Act::StepRight: scroll(ScrollCode::LineRight); break;
        case Act::StepLeft: scroll(ScrollCode::LineLeft); break;
        case Act::Undo: UndoBeginMark(); break;
        }
    }
};

// The file is loaded once for the whole walk, so each row starts from the state the row before it
// left. Inserting or moving a row changes what the later rows must expect.
TEST_F(MarkingTest, FlagsFollowTheStatesOfMarking)
{
    load(flat(kOneSecond));
    for (std::size_t i = 0; i < std::size(kWalk); ++i) {
        const Step& step = kWalk[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Counted before the act, so that boxes from earlier refusals are not held against this
        // row.
        const std::size_t boxesBefore = prompter().boxes().size();
        run(step);
        EXPECT_EQ(flags(), step.after);
        if (step.refused) {
            expectBox(kLessThanFirstCaption, kLessThanFirstText);
            EXPECT_EQ(marksToSetUp().endMark, 0u);
            EXPECT_EQ(viewState().endLineX, 0);
        } else {
            EXPECT_EQ(prompter().boxes().size(), boxesBefore) << "no message";
        }
    }
    // Each StepRight in the walk is followed by a StepLeft, so the view must end where it began.
    EXPECT_EQ(p(), 0);
    EXPECT_EQ(n(), 0);
}

TEST_F(MarkingTest, MarksTakeThePositionsUnderTheIndicatedColumns)
{
    // 22050 / 6330 + 1 gives 4 positions per column and the view starts at 0, so column 100 is
    // position 400 and column 300 is 1200.
    load(flat(kOneSecond));
    click(100);
    markBeginClip();
    const ViewState& v = viewState();
    // Both are references to the live state, so the checks after markEndClip() read the updated
    // values.
    const Marks& m = marksToSetUp();
    EXPECT_EQ(m.beginMark, positionOfColumn(100));
    EXPECT_EQ(v.beginLineX, 100);
    EXPECT_EQ(v.beginColumn, 100);
    // The strip starts at column 30 with 39 positions per column: 400 / 39 = 10, so the begin mark
    // falls in column 40. The end mark gives 1200 / 39 = 30, column 60.
    EXPECT_EQ(v.compressedBeginColumn, 400 / 39 + 30);

    click(300);
    markEndClip();
    EXPECT_EQ(m.endMark, positionOfColumn(300));
    EXPECT_EQ(v.endColumn, 300);
    EXPECT_EQ(v.endLineX, 300);
    EXPECT_EQ(m.markedAreaSize, 1200 - 400);
    EXPECT_EQ(v.compressedEndColumn, 1200 / 39 + 30);
    EXPECT_EQ(v.compressedBand, (Rect{40, 0, 60, 30}));
    // The band reaches one column beyond each mark's line: 99 for 100, and 301 for 300.
    EXPECT_EQ(v.expandedBand, (Rect{99, 0, 301, 124}));
    EXPECT_FALSE(v.lineOnlyPaint);
    EXPECT_EQ(platform::surfacePixel(state().windows.compressedView, 50, 5), kBlack)
        << "the Compressed View shows the band";
}

TEST_F(MarkingTest, MarksBeyondTheFileEnd)
{
    load(flat(kTwoSecondsAndMore));
    stepToTheEnd();
    // The positions below all count from this origin, so the test stops here if the view is
    // elsewhere.
    ASSERT_EQ(ExpandedOrigin(), kLastStart);
    click(400);  // position 44433
    markBeginClip();
    expectBox(kBeyondEndCaption, kBeyondEndText);
    EXPECT_EQ(flags(), kIndicated);

    // The refusal left no begin mark behind, so a new click is enough to try again.
    click(100);
    markBeginClip();
    // 800 positions over 100 columns is 8 per column.
    EXPECT_EQ(marksToSetUp().beginMark, kLastStart + 800u);
    click(400);
    markEndClip();  // an end mark beyond L is L, drawn where L is
    EXPECT_EQ(flags(), kMarkedArea);
    EXPECT_EQ(marksToSetUp().endMark, 44100u);
    EXPECT_EQ(viewState().endLineX, kFileEndColumn);
    // 44100 / 77 = 572, plus 30 is 602, the last column the strip allows.
    EXPECT_EQ(viewState().compressedEndColumn, 44100 / 77 + 30);
}

TEST_F(MarkingTest, UndoBeginMarkErasesBothLines)
{
    load(flat(kOneSecond));
    click(100);
    markBeginClip();
    click(200);
    // Without proof that both lines were drawn, the background checks after the undo would pass on
    // an empty view.
    ASSERT_EQ(at(100, 40), kBlack);
    ASSERT_EQ(at(200, 40), kBlack);
    UndoBeginMark();
    EXPECT_EQ(flags(), kNothing);
    EXPECT_EQ(at(100, 40), kBackground);
    EXPECT_EQ(at(200, 40), kBackground);
    // An empty line rectangle has no width but keeps the view's full height of 124.
    EXPECT_EQ(viewState().indicatedLine[0], (Rect{0, 0, 0, 124}));
    EXPECT_EQ(viewState().indicatedLine[1], (Rect{0, 0, 0, 124}));
}

TEST_F(MarkingTest, ClearingTheMarkedAreaErasesBothBandsAtOnce)
{
    load(flat(kOneSecond));
    markArea(100, 300);
    const Hwnd compressed = state().windows.compressedView;
    ASSERT_EQ(at(200, 5), kBlack);
    ASSERT_EQ(platform::surfacePixel(compressed, 50, 5), kBlack);

    // The test asks for no repaint itself; clearing the area in the document has to bring both
    // views up to date.
    document().clearMarkedArea();
    EXPECT_EQ(flags(), kNothing);
    // 99 and 300 are the first and last columns of the band, whose right edge 301 is exclusive. In
    // the strip, 40 and 59 do the same for the band from 40 to 60.
    for (int x : {99, 100, 200, 300}) EXPECT_EQ(at(x, 5), kBackground) << x;
    EXPECT_EQ(at(200, kCentre), kRed) << "the waveform is redrawn where the band was";
    for (int x : {40, 50, 59}) EXPECT_EQ(platform::surfacePixel(compressed, x, 5), kBackground) << x;
    EXPECT_EQ(viewState().compressedBand, (Rect{0, 0, 0, 30}));
    EXPECT_EQ(viewState().expandedBand, (Rect{0, 0, 0, 124}));
    EXPECT_EQ(viewState().indicatedLine[0], (Rect{0, 0, 0, 124}));
    EXPECT_EQ(viewState().indicatedLine[1], (Rect{0, 0, 0, 124}));
}

TEST_F(MarkingTest, NothingIsMarkedWhilePlaying)
{
    load(flat(kOneSecond));
    click(100);
    state().activity.playing = true;
    markBeginClip();
    EXPECT_EQ(flags(), kIndicated);
    // Playing is switched off just long enough to set a begin mark and indicate a later column.
    // Both MarkEnd and Undo would then succeed, so only the playing flag can explain the unchanged
    // flags below.
    state().activity.playing = false;
    markBeginClip();
    click(300);
    state().activity.playing = true;
    markEndClip();
    UndoBeginMark();
    EXPECT_EQ(flags(), kBeginIndicated);
    // While playing, marking is ignored silently rather than refused with a message.
    EXPECT_TRUE(prompter().boxes().empty());
}

}  // namespace
}  // namespace ardeko::test
