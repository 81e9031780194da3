// Controls report what the user does to their parent's procedure; the program's own
// changes report nothing. The scroll bar only moves when the program moves it.
#include <gtest/gtest.h>

#include "platform/windows/controls.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "window_fixture.h"

namespace ardeko::platform::wintest {
namespace {

// Checks what user-like actions on child controls send to the parent window and which program
// calls stay silent. The tests create controls in a tool window, act through helpers such as
// clickControl() or scrollControl(), and read the Command and HScroll messages back from the
// shared log. SetUp() empties that log after the window's own start-up messages, so that a test
// counts what it caused itself. The log keeps growing during a test, so later counts include the
// earlier messages unless the test clears it.
class ControlsTest : public WindowSystemTest {
protected:
    void SetUp() override
    {
        WindowSystemTest::SetUp();
        owner_ = tool("Owner", at(70, 96, 500, 350));
        processPendingMessages();
        log().clear();
    }

    Hwnd control(ControlKind kind, const std::string& text, int id, Rect frame = at(10, 10, 100, 20))
    {
        return createControl(owner_, {kind, text, id, frame, true});
    }

    // Filters the log anew on every call, so a kept result goes stale with the next message and
    // has to be fetched again.
    std::vector<Received> commands() const { return received(MessageKind::Command, owner_); }

    Hwnd owner_ = 0;
};

TEST_F(ControlsTest, ButtonClickSendsCommandWithIdAndSource)
{
    const Hwnd play = control(ControlKind::PushButton, "Play", 203);
    EXPECT_EQ(windowClassName(play), "BUTTON");
    EXPECT_EQ(windowText(play), "Play");
    EXPECT_EQ(controlId(play), 203);
    EXPECT_EQ(windowFrame(play), at(10, 10, 100, 20));
    clickControl(play);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].id, 203);
    EXPECT_EQ(commands()[0].code, int(ControlNotify::Clicked));
    EXPECT_EQ(commands()[0].source, play);
}

// The clicks are tried on a disabled button, on an enabled one in a disabled owner, and on a
// hidden one. The last click, with everything restored, shows that the silence before came from
// those states.
TEST_F(ControlsTest, DisabledOrHiddenControlsCannotBeClicked)
{
    const Hwnd button = control(ControlKind::PushButton, "Stop", 205);
    enableWindow(button, false);
    clickControl(button);
    enableWindow(button, true);
    enableWindow(owner_, false);
    clickControl(button);
    enableWindow(owner_, true);
    showWindow(button, Show::Hide);
    clickControl(button);
    EXPECT_TRUE(commands().empty());
    showWindow(button, Show::Show);
    clickControl(button);
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(ControlsTest, RadioButtonsAreExclusiveWhenClickedNotWhenSet)
{
    const Hwnd r11 = control(ControlKind::AutoRadioButton, "11 kHz - Radio Quality", 10, at(35, 42, 200, 20));
    const Hwnd r22 = control(ControlKind::AutoRadioButton, "22 kHz - Midrange Quality", 20, at(35, 72, 200, 20));
    const Hwnd stereo = control(ControlKind::AutoCheckBox, "Stereo", 0, at(70, 137, 100, 20));
    setChecked(r11, true);
    setChecked(stereo, true);
    EXPECT_TRUE(isChecked(r11));
    clickControl(r22);
    EXPECT_TRUE(isChecked(r22));
    EXPECT_FALSE(isChecked(r11));
    EXPECT_TRUE(isChecked(stereo)) << "a check box is in no radio group";
    // One message for the click: neither the setChecked() calls nor the clearing of the first
    // radio button sent one.
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].id, 20);

    // Leaves both radio buttons checked, so code that sets a group has to clear the others itself.
    setChecked(r11, true);
    EXPECT_TRUE(isChecked(r22)) << "the program sets each button itself";
    setChecked(r22, false);
    EXPECT_FALSE(isChecked(r22));

    clickControl(stereo);
    EXPECT_FALSE(isChecked(stereo));
    EXPECT_EQ(commands().size(), 2u);
}

TEST_F(ControlsTest, ScrollBarMovesOnlyWhenTheProgramSetsIt)
{
    const Hwnd bar = control(ControlKind::HScrollBar, "", 0, at(0, 141, 633, 17));
    setScrollRange(bar, 0, 100);
    // The middle of the range, so that a line, a page or a jump to either end would show as a
    // changed position.
    setScrollPos(bar, 50);
    EXPECT_EQ(scrollPos(bar), 50);
    struct Case {
        ScrollCode code;
        int thumb;
    };
    for (Case c : {Case{ScrollCode::LineLeft, 0}, Case{ScrollCode::LineRight, 0},
                   Case{ScrollCode::PageLeft, 0}, Case{ScrollCode::PageRight, 0},
                   Case{ScrollCode::Top, 0}, Case{ScrollCode::Bottom, 0}}) {
        log().clear();
        scrollControl(bar, c.code);
        const auto scrolls = received(MessageKind::HScroll, owner_);
        ASSERT_EQ(scrolls.size(), 2u) << int(c.code);
        EXPECT_EQ(scrolls[0].id, int(c.code));
        EXPECT_EQ(scrolls[0].source, bar);
        EXPECT_EQ(scrolls[1].id, int(ScrollCode::EndScroll));
        EXPECT_EQ(scrollPos(bar), 50) << int(c.code);
    }
}

// Track and position both carry the dragged value 70 in code, while id holds the scroll code. The
// bar itself stays at 10: the program has to call setScrollPos() to move it.
TEST_F(ControlsTest, DraggingTheThumbReportsTrackPositionAndEnd)
{
    const Hwnd bar = control(ControlKind::HScrollBar, "", 0, at(15, 50, 280, 20));
    setScrollRange(bar, 0, 100);
    setScrollPos(bar, 10);
    scrollControl(bar, ScrollCode::ThumbTrack, 70);
    const auto scrolls = received(MessageKind::HScroll, owner_);
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[0].id, int(ScrollCode::ThumbTrack));
    EXPECT_EQ(scrolls[0].code, 70);
    EXPECT_EQ(scrolls[1].id, int(ScrollCode::ThumbPosition));
    EXPECT_EQ(scrolls[1].code, 70);
    EXPECT_EQ(scrolls[2].id, int(ScrollCode::EndScroll));
    EXPECT_EQ(scrollPos(bar), 10);
}

TEST_F(ControlsTest, ScrollRangeAndPositionAreKept)
{
    const Hwnd bar = control(ControlKind::HScrollBar, "", 0);
    setScrollRange(bar, 0, 0);
    EXPECT_EQ(scrollRangeMin(bar), 0);
    EXPECT_EQ(scrollRangeMax(bar), 0);
    setScrollRange(bar, 0, 32767);
    // Beyond the maximum, so the position is cut to 32767.
    setScrollPos(bar, 40000);
    EXPECT_EQ(scrollPos(bar), 32767);
    EXPECT_TRUE(received(MessageKind::HScroll).empty());
}

TEST_F(ControlsTest, ListBoxNotifiesTheUsersSelectionAndDoubleClick)
{
    const Hwnd list = control(ControlKind::ListBox, "", 30070, at(7, 10, 298, 77));
    // The add calls return the new row, here simply the order of adding. Adding selects nothing,
    // so the selection is still -1 afterwards.
    EXPECT_EQ(listAddString(list, "zeta"), 0);
    EXPECT_EQ(listAddString(list, "alpha"), 1) << "not sorted";
    EXPECT_EQ(listAddString(list, "mid"), 2);
    EXPECT_EQ(listCurSel(list), -1);
    listSetCurSel(list, 1);
    EXPECT_EQ(listCurSel(list), 1);
    EXPECT_TRUE(commands().empty()) << "the program's own selection";

    doubleClickListItem(list, 2);
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[0].id, 30070);
    EXPECT_EQ(commands()[0].code, int(ControlNotify::SelChange));
    EXPECT_EQ(commands()[1].code, int(ControlNotify::DblClk));
    EXPECT_EQ(commands()[1].source, list);
    EXPECT_EQ(listCurSel(list), 2);

    // Row 2 is selected already, so SelChange is left out and the total goes from 2 to 3. Row 7
    // does not exist and adds nothing.
    doubleClickListItem(list, 2);
    EXPECT_EQ(commands().size(), 3u) << "the same item again: only the double click";
    doubleClickListItem(list, 7);
    EXPECT_EQ(commands().size(), 3u);

    // Removing row 0 moves the rest up: alpha becomes 0 and mid 1. Reading a row past the end
    // gives an empty string.
    listDeleteString(list, 0);
    EXPECT_EQ(listCount(list), 2);
    EXPECT_EQ(listText(list, 0), "alpha");
    EXPECT_EQ(listText(list, 5), "");
    listReset(list);
    EXPECT_EQ(listCount(list), 0);
    EXPECT_EQ(listCurSel(list), -1);
    EXPECT_EQ(commands().size(), 3u);
}

TEST_F(ControlsTest, DropDownListNotifiesOnlyTheUsersChoice)
{
    const Hwnd box = control(ControlKind::DropDownList, "", 1136, at(6, 131, 135, 58));
    EXPECT_EQ(windowClassName(box), "COMBOBOX");
    // The height of 58 asked for includes the open list, so the closed window has to be lower than
    // that.
    const Rect frame = windowFrame(box);
    EXPECT_EQ(frame.left, 6);
    EXPECT_EQ(frame.top, 131);
    EXPECT_LT(frame.height(), 58) << "the closed box, without its list";
    EXPECT_GT(frame.height(), 10);

    EXPECT_EQ(dropDownAddString(box, "WaveFiles (*.wav)"), 0);
    EXPECT_EQ(dropDownAddString(box, "ClipAreas (*.cpa)"), 1);
    EXPECT_EQ(dropDownCount(box), 2);
    dropDownSetCurSel(box, 1);
    EXPECT_EQ(dropDownCurSel(box), 1);
    EXPECT_TRUE(commands().empty()) << "the program's own choice";

    chooseDropDownItem(box, 0);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].id, 1136);
    EXPECT_EQ(commands()[0].code, int(ControlNotify::SelChange));
    EXPECT_EQ(commands()[0].source, box);
    EXPECT_EQ(dropDownCurSel(box), 0);
    // Two choices that must add no command: index 2 is past the two entries, and index 1 is asked
    // of a disabled box.
    chooseDropDownItem(box, 2);
    EXPECT_EQ(dropDownText(box, 2), "");
    enableWindow(box, false);
    chooseDropDownItem(box, 1);
    EXPECT_EQ(commands().size(), 1u);

    dropDownReset(box);
    EXPECT_EQ(dropDownCount(box), 0);
    EXPECT_EQ(dropDownCurSel(box), -1);
}

TEST_F(ControlsTest, EditFieldAndStaticTextHoldTheirText)
{
    const Hwnd edit = control(ControlKind::EditField, "", 100);
    const Hwnd label = control(ControlKind::StaticText, "Name:", 0);
    setEditLimit(edit, 8);
    setWindowText(edit, "ABCDEFGHIJ");
    EXPECT_EQ(windowText(edit), "ABCDEFGH");
    // Unlike a selection made by the program, setting an edit field's text does notify the owner.
    // The check looks at the last command and leaves their number open.
    ASSERT_FALSE(commands().empty());
    EXPECT_EQ(commands().back().code, int(ControlNotify::EditChange));
    EXPECT_EQ(windowText(label), "Name:");
    setWindowText(label, "Other");
    EXPECT_EQ(windowText(label), "Other");
    EXPECT_EQ(controlKind(label), ControlKind::StaticText);
    // Children come back in the order in which they were created.
    EXPECT_EQ(childWindows(owner_), (std::vector<Hwnd>{edit, label}));
}

TEST_F(ControlsTest, ControlsDieWithTheirWindow)
{
    const Hwnd button = control(ControlKind::PushButton, "OK", 20000);
    destroyWindow(owner_);
    EXPECT_FALSE(isWindow(button));
    // The stale handle must be ignored, and pending messages are run first so that a late command
    // would still be seen.
    clickControl(button);
    processPendingMessages();
    EXPECT_TRUE(commands().empty());
}

}  // namespace
}  // namespace ardeko::platform::wintest
