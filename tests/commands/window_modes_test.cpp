// The menu items each window mode takes away and what it gives back when it ends.
#include "commands/window_modes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

// The tests compare whole sets of command ids read from the live menu, so an item that is grey by
// mistake fails as surely as one that was missed. Each test calls startApp() first, because main()
// takes the window handle from the program state every time it is asked.
class WindowModesTest : public test::AppTest {
protected:
    Hwnd main() const { return state().windows.main; }
    std::vector<int> allItems() const
    {
        std::vector<int> ids;
        for (const platform::MenuPopup& popup : platform::menuOf(main()))
            for (const platform::MenuItem& item : popup.items)
                if (!item.separator()) ids.push_back(item.id);
        return ids;
    }
    // Being a set, the result ignores menu order and counts an id once even if two popups show it.
    std::set<int> greyItems() const
    {
        std::set<int> grey;
        for (int id : allItems())
            if (!platform::isMenuItemEnabled(main(), id)) grey.insert(id);
        return grey;
    }
    // Gives a known start that ignores the program's state: whatever is grey afterwards was greyed
    // by the mode calls under test.
    void enableAll() const
    {
        for (int id : allItems()) platform::enableMenuItem(main(), id, true);
    }
};

struct ModeCase {
    const char* name;
    MenuMode mode;
    // Both lists are samples checked while the mode is on; the complete sets are held by
    // EachModeGreysExactlyItsItems.
    std::vector<int> greyed, leftAlone;
    // Grey after the mode ends with no Edit Level held.
    std::set<int> stayGrey;
};

TEST_F(WindowModesTest, EachModeGivesBackWhatItTookSaveWhatFollowsItsOwnState)
{
    startApp();
    const std::set<int> zoomCommands{cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight};
    // An item can only stay grey if the mode took it, since enableAll() runs first. Recording
    // leaves Undo alone, so Undo stays enabled even with no Edit Level; zoom mode leaves the two
    // zoom commands alone, so only Undo and Save New remain grey after it.
    const ModeCase cases[] = {
        {"recording", MenuMode::Recording,
         {cmd::OpenWaveFile, cmd::Exit, cmd::MixWaveFile, cmd::ZoomMarkedLeft, cmd::DeleteMidiFile},
         {cmd::UndoLastEdit, cmd::SavePreferences, cmd::HelpContents, cmd::AboutArdeko},
         zoomCommands},
        {"MIDI panel", MenuMode::MidiPanel,
         {cmd::OpenWaveFile, cmd::SavePreferences, cmd::ZoomMarkedRight, cmd::MidiControlPanel},
         {cmd::DeleteMidiFile, cmd::UndoLastEdit, cmd::HelpContents, cmd::AboutArdeko},
         zoomCommands},
        {"zoom", MenuMode::Zoom,
         {cmd::OpenWaveFile, cmd::UndoLastEdit, cmd::SaveNewWaveFile, cmd::DeleteMidiFile,
          cmd::HelpContents, cmd::AboutArdeko},
         {cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight, cmd::SavePreferences},
         {cmd::UndoLastEdit, cmd::SaveNewWaveFile}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count must be set before the mode ends, as the return of Undo and Save New depends
        // on it.
        editsToSetUp().count = 0;
        enableAll();
        greyMenuFor(c.mode);
        for (int id : c.greyed) EXPECT_FALSE(platform::isMenuItemEnabled(main(), id)) << id;
        for (int id : c.leftAlone) EXPECT_TRUE(platform::isMenuItemEnabled(main(), id)) << id;
        giveMenuBackAfter(c.mode);
        EXPECT_EQ(greyItems(), c.stayGrey);

        // With an Edit Level held, Undo and Save New come back too.
        editsToSetUp().count = 1;
        // Clears what the first round left grey, so that the second result stands on its own.
        enableAll();
        greyMenuFor(c.mode);
        giveMenuBackAfter(c.mode);
        // For zoom, {Undo, Save New} shrinks to an empty set. For the other two modes the erasures
        // find nothing, and both zoom commands are still expected grey.
        std::set<int> stayGrey = c.stayGrey;
        stayGrey.erase(cmd::UndoLastEdit);
        stayGrey.erase(cmd::SaveNewWaveFile);
        EXPECT_EQ(greyItems(), stayGrey);
    }
    // The count was set by hand with no edit made, so it returns to zero before the fixture ends.
    editsToSetUp().count = 0;
}

// Every item each mode takes away, as the menus have always shown them.
TEST_F(WindowModesTest, EachModeGreysExactlyItsItems)
{
    startApp();
    // These 23 items are common to the three modes; with the additions below, recording and the
    // MIDI panel grey 26 each and zoom 28.
    const std::set<int> everyMode{
        cmd::OpenWaveFile,     cmd::CloseCurrentWaveFile,   cmd::DeleteWaveFile,
        cmd::Exit,             cmd::MixWaveFile,            cmd::EchoWaveFile,
        cmd::IncreaseWaveFileVolume, cmd::DecreaseWaveFileVolume, cmd::OpenClipFile,
        cmd::CloseClipFile,    cmd::SaveClipFile,           cmd::DeleteClipFile,
        cmd::NameMarkedArea,   cmd::ClearMarkedArea,        cmd::DeleteMarkedArea,
        cmd::InsertClipArea,   cmd::DeleteClipArea,         cmd::MixClipArea,
        cmd::EchoClipArea,     cmd::IncreaseClipAreaVolume, cmd::DecreaseClipAreaVolume,
        cmd::UndoMarkBegin,    cmd::MidiControlPanel};
    // Works on a copy, so one mode's additions don't leak into the next.
    const auto with = [&](std::initializer_list<int> more) {
        std::set<int> items = everyMode;
        items.insert(more);
        return items;
    };
    const struct {
        const char* name;
        MenuMode mode;
        std::set<int> greyed;
    } cases[] = {
        {"recording", MenuMode::Recording,
         with({cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight, cmd::DeleteMidiFile})},
        {"MIDI panel", MenuMode::MidiPanel,
         with({cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight, cmd::SavePreferences})},
        {"zoom", MenuMode::Zoom,
         with({cmd::UndoLastEdit, cmd::SaveNewWaveFile, cmd::DeleteMidiFile, cmd::HelpContents,
               cmd::AboutArdeko})},
    };
    // No mode is ended here; enableAll() on the next pass wipes out the previous mode's greying.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enableAll();
        greyMenuFor(c.mode);
        EXPECT_EQ(greyItems(), c.greyed);
    }
}

// Checks the match both ways: each menu item finds a rule, and each rule has a menu item. An id
// may appear twice in the menus, but a second row for it fails because insert() reports it as
// already present.
TEST_F(WindowModesTest, EveryMenuItemHasOneRowInTheCommandTable)
{
    startApp();
    std::set<int> items;
    for (int id : allItems()) {
        EXPECT_NE(commandRule(id), nullptr) << id;
        items.insert(id);
    }
    std::set<int> rows;
    for (const CommandRule& rule : commandRules()) {
        EXPECT_TRUE(items.count(rule.id)) << rule.id;
        EXPECT_TRUE(rows.insert(rule.id).second) << "twice: " << rule.id;
    }
}

// enableAll() is left out on purpose, since the state straight after startup is what is tested.
// The four ids are the stayGrey sets of the first test put together.
TEST_F(WindowModesTest, ANewMainWindowGreysTheItemsThatFollowTheirOwnState)
{
    startApp();
    EXPECT_EQ(greyItems(), (std::set<int>{cmd::UndoLastEdit, cmd::SaveNewWaveFile,
                                          cmd::ZoomMarkedLeft, cmd::ZoomMarkedRight}));
}

}  // namespace
}  // namespace ardeko
