/*
 * Shows, hides and presses the wait window through the platform layer, then judges it by its
 * visibility, its stored message and the pixels on its surface. The fixture builds a main window
 * and a wait window for each test, and the tests then call ShowWaitWindow, HideWaitWindow or a
 * WaitWindowScope directly. The pixel helpers either look for dark text or compare a whole bitmap,
 * so they depend on painting that is already finished. Window handles live in the shared program
 * state, which is reset before and after each test.
 */
#include "core/wait_window.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/program_state.h"
#include "platform/windows/canvas.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/bitmaps.h"

namespace ardeko {
namespace {

using platform::Rgb;

long plainProc(platform::Hwnd window, const platform::Message& message)
{
    return platform::defWindowProc(window, message);
}

// Text may be smoothed: any near-black pixel is ink.
bool isInk(Rgb pixel)
{
    // The class background of 192, 192, 192 lies far above the limit of 80, so it does not count
    // as ink.
    return pixel.r < 80 && pixel.g < 80 && pixel.b < 80;
}

// The leftmost ink in the rows top .. top + 11 inside the message panel's face, if any.
std::optional<int> leftmostInk(Hwnd window, int top)
{
    // Columns form the outer loop, so the first hit is the leftmost one whichever row it lies in.
    // Columns 98 to 314 are searched, and a blank strip gives no value.
    for (int x = 98; x < 315; ++x)
        for (int y = top; y < top + 12; ++y)
            if (isInk(platform::surfacePixel(window, x, y))) return x;
    return std::nullopt;
}

// The wait window as start-up makes it, over a plain main window.
class WaitWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetProgramState();
        // Both classes have to be registered before the windows that name them are created.
        ASSERT_TRUE(platform::registerClass({"WaitTestMain", plainProc, platform::kWhite}));
        ASSERT_TRUE(platform::registerClass({"WaitWindow", WAITPROCAPP, Rgb{192, 192, 192}}));
        WindowHandles& w = state().windows;
        w.main = platform::createWindow(
            {"WaitTestMain", "main", platform::WindowKind::Main, {0, 0, 640, 480}, 0, true});
        ASSERT_NE(w.main, 0u);
        waitWindows().waitWindow = platform::createWindow({"WaitWindow", "File Operation in Progress",
                                                           platform::WindowKind::Tool,
                                                           {150, 63, 495, 183}, w.main, false});
        ASSERT_NE(waitWindows().waitWindow, 0u);
    }

    void TearDown() override
    {
        // The handle is read from the program state, so the state is reset last. Pending messages
        // are handled while the window classes are still registered.
        platform::destroyWindow(state().windows.main);
        platform::processPendingMessages();
        platform::unregisterAllClasses();
        resetProgramState();
    }

    Hwnd wait() const { return waitWindows().waitWindow; }

    void expectBitmapAt(BitmapName name, int left, int top)
    {
        const platform::Bitmap bitmap = loadBitmap(name);
        // Mismatches are counted, so a wrong bitmap gives one failure with a total instead of one
        // failure per pixel.
        int wrong = 0;
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                wrong += platform::surfacePixel(wait(), left + x, top + y) !=
                         bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + x];
        EXPECT_EQ(wrong, 0) << "pixels of the bitmap at (" << left << ", " << top << ")";
    }
};

// The index into lineX is also the index into kLineTops.
struct MessageRows {
    WaitMessage message;
    int lineX[4];
};

// The four lines of each set start at these columns, on rows 17, 31, 45 and 69.
constexpr MessageRows kSets[] = {
    {WaitMessage::Loading, {132, 115, 137, 164}},
    {WaitMessage::LargeFileWriting, {135, 133, 107, 164}},
    {WaitMessage::ModifiedWaveFile, {118, 124, 107, 164}},
};
constexpr int kLineTops[] = {17, 31, 45, 69};

TEST_F(WaitWindowTest, IsPaintedOnScreenBeforeShowReturns)
{
    for (const MessageRows& set : kSets) {
        SCOPED_TRACE(static_cast<int>(set.message));
        // No message loop runs between the show and the long work: what is on the surface
        // now is all the user gets.
        ShowWaitWindow(set.message);
        EXPECT_TRUE(platform::isWindowVisible(wait()));
        EXPECT_EQ(currentWaitMessage(), set.message);
        expectBitmapAt(BitmapName::Box11, 10, 5);
        for (int line = 0; line < 4; ++line) {
            const std::optional<int> x = leftmostInk(wait(), kLineTops[line]);
            ASSERT_TRUE(x.has_value()) << "line " << line << " is not drawn";
            // The first glyph may begin slightly inside its cell. For a start of 132, ink at 132
            // to 135 passes.
            EXPECT_GE(*x, set.lineX[line]) << "line " << line;
            EXPECT_LE(*x, set.lineX[line] + 3) << "line " << line;
        }
    }
}

TEST_F(WaitWindowTest, HideKeepsTheMessage)
{
    ShowWaitWindow(WaitMessage::LargeFileWriting);
    HideWaitWindow();
    EXPECT_FALSE(platform::isWindowVisible(wait()));
    EXPECT_EQ(currentWaitMessage(), WaitMessage::LargeFileWriting);
}

TEST_F(WaitWindowTest, AScopeHidesTheWindowHoweverItEnds)
{
    const auto run = [this](bool early) {
        const WaitWindowScope scope(WaitMessage::Loading);
        EXPECT_TRUE(platform::isWindowVisible(wait()));
        // One call leaves here and the other runs to the end after changing the message, so the
        // destructor is tested on both paths.
        if (early) return;
        ShowWaitWindow(WaitMessage::LargeFileWriting);
    };
    run(true);
    EXPECT_FALSE(platform::isWindowVisible(wait()));
    run(false);
    EXPECT_FALSE(platform::isWindowVisible(wait()));
    {
        // Shown later within the scope, past a size, and hidden sooner by hand.
        WaitWindowScope scope;
        ShowWaitWindow(WaitMessage::ModifiedWaveFile);
        // This uses up the scope's single hide, which is why the Loading message shown next
        // outlives the block.
        scope.hide();
        EXPECT_FALSE(platform::isWindowVisible(wait()));
        ShowWaitWindow(WaitMessage::Loading);
    }
    EXPECT_TRUE(platform::isWindowVisible(wait())) << "a scope hides only once";
    HideWaitWindow();
}

TEST_F(WaitWindowTest, WithNoMessageOnlyTheBitmapsAreDrawn)
{
    // Text is drawn first so that the later None has something to wipe. Stale ink would be found
    // in the rows below.
    ShowWaitWindow(WaitMessage::Loading);
    HideWaitWindow();
    ShowWaitWindow(WaitMessage::None);
    expectBitmapAt(BitmapName::Box11, 10, 5);
    expectBitmapAt(BitmapName::Box13, 96, 9);
    for (int top : kLineTops) EXPECT_FALSE(leftmostInk(wait(), top).has_value()) << "row " << top;
}

TEST_F(WaitWindowTest, CaptionPressNeitherMovesItNorTakesTheFocus)
{
    ShowWaitWindow(WaitMessage::Loading);
    platform::setFocus(state().windows.main);
    const platform::Rect frame = platform::windowFrame(wait());

    platform::sendMessage(wait(), platform::Message::of(platform::MessageKind::NcLButtonDown));
    // Handles anything the press has posted, so that a delayed move or focus change would show in
    // the checks.
    platform::processPendingMessages();

    EXPECT_EQ(platform::windowFrame(wait()), frame);
    EXPECT_EQ(platform::focusWindow(), state().windows.main);
    EXPECT_TRUE(platform::isWindowVisible(wait()));
}

}  // namespace
}  // namespace ardeko
