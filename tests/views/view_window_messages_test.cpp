// What the three view windows do with a press on their caption: take the focus, and
// nothing else (they stay where they are).
#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/app_fixture.h"

namespace ardeko {
namespace {

using platform::Message;
using platform::MessageKind;

class ViewWindowMessagesTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_ && startup_->run);
    }
};

TEST_F(ViewWindowMessagesTest, ACaptionPressOnlyGivesTheFocus)
{
    const WindowHandles& w = state().windows;
    const struct {
        const char* name;
        Hwnd window;
    } views[] = {
        {"Compressed View", w.compressedView},
        {"Expanded View", w.expandedView},
        {"Attributes window", w.attributes},
    };
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        ASSERT_TRUE(platform::isWindow(view.window));
        platform::setFocus(w.main);
        const platform::Rect before = platform::windowFrame(view.window);
        platform::sendMessage(view.window, Message::mouse(MessageKind::NcLButtonDown, {5, 5}));
        EXPECT_EQ(platform::focusWindow(), view.window);
        EXPECT_EQ(platform::windowFrame(view.window), before);
        EXPECT_TRUE(platform::isWindow(view.window));
    }
}

}  // namespace
}  // namespace ardeko
