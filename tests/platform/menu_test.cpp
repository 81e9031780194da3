// The main window's menu: built from popups, greyed items refuse, chosen items reach the
// main window's procedure.
#include <gtest/gtest.h>

#include "platform/windows/menu.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "window_fixture.h"

namespace ardeko::platform::wintest {
namespace {

using MenuTest = WindowSystemTest;

// The tests put this menu on the fixture's main window, choose items by their command id, and read
// from the recorded messages which commands arrived. An entry with an empty text is a separator.
const std::vector<MenuPopup> kMenu = {
    {"&File", {{"&Open WaveFile", 100}, {"", 0}, {"E&xit", 110}}},
    {"&Edit", {{"&Undo Last WaveFile Edit", 9080}}},
};

TEST_F(MenuTest, IsBuiltAsGiven)
{
    setMenu(main_, kMenu);
    const std::vector<MenuPopup> built = menuOf(main_);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(built[0].text, "&File");
    ASSERT_EQ(built[0].items.size(), 3u);
    EXPECT_TRUE(built[0].items[1].separator());
    EXPECT_EQ(built[1].items[0].id, 9080);
    EXPECT_TRUE(isMenuItemEnabled(main_, 100));
    // An id that is in no popup counts as not enabled.
    EXPECT_FALSE(isMenuItemEnabled(main_, 4242)) << "no such item";
}

TEST_F(MenuTest, ChosenItemSendsItsCommandToTheMainWindow)
{
    setMenu(main_, kMenu);
    chooseMenuItem(main_, 110);
    const auto commands = received(MessageKind::Command, main_);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 110);
}

TEST_F(MenuTest, GreyItemsAndADisabledMainWindowRefuse)
{
    setMenu(main_, kMenu);
    enableMenuItem(main_, 9080, false);
    EXPECT_FALSE(isMenuItemEnabled(main_, 9080));
    chooseMenuItem(main_, 9080);
    EXPECT_TRUE(received(MessageKind::Command, main_).empty());

    // The item is made available again first, so only the disabled window can be the reason for
    // the next refusal.
    enableMenuItem(main_, 9080, true);
    enableWindow(main_, false);
    chooseMenuItem(main_, 9080);
    EXPECT_TRUE(received(MessageKind::Command, main_).empty());
    enableWindow(main_, true);
    chooseMenuItem(main_, 9080);
    // Exactly one command in total: the two refused choices were dropped, not kept back until the
    // window was enabled again.
    EXPECT_EQ(received(MessageKind::Command, main_).size(), 1u);
}

}  // namespace
}  // namespace ardeko::platform::wintest
