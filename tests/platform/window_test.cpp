// Windows and messages: send and post, creation and destruction, tool window layout,
// invalidating and updating, showing and hiding, the main window's system commands,
// timers, focus and the message loop.
#include <gtest/gtest.h>

#include "platform/windows/canvas.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/temp_dir.h"
#include "window_fixture.h"

namespace ardeko::platform::wintest {
namespace {

using WindowTest = WindowSystemTest;

MessageKind kindOf(const Received& r) { return r.kind; }

// A post queues the message and returns; a send calls the procedure before it returns. The log
// therefore reads 2, 1, 3 although the calls were made in the order 1, 2, 3.
TEST_F(WindowTest, SendRunsTheProcedureAtOncePostWaitsForTheLoop)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    // Runs whatever creating the window left pending, then drops its log entries, so the command
    // counts below start from nothing.
    processPendingMessages();
    log().clear();

    postMessage(w, Message::command(1));
    sendMessage(w, Message::command(2));
    postMessage(w, Message::command(3));
    ASSERT_EQ(received(MessageKind::Command).size(), 1u);
    EXPECT_EQ(received(MessageKind::Command)[0].id, 2);

    processPendingMessages();
    const auto commands = received(MessageKind::Command);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[1].id, 1);
    EXPECT_EQ(commands[2].id, 3);
}

// A handle is a plain number that outlives its window. Destroying the window discards what was
// queued for it, and later sends and posts to the old number must do nothing, a send answering 0.
TEST_F(WindowTest, MessagesToADeadWindowAreDropped)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    postMessage(w, Message::command(1));
    destroyWindow(w);
    processPendingMessages();
    EXPECT_FALSE(isWindow(w));
    EXPECT_TRUE(received(MessageKind::Command).empty()) << "posted before, delivered after death";
    EXPECT_EQ(sendMessage(w, Message::command(2)), 0);
    postMessage(w, Message::command(3));
    processPendingMessages();
    EXPECT_TRUE(received(MessageKind::Command).empty());
}

// Destruction walks the tree depth first, siblings in order of creation, and a window gets its
// Destroy after those of its descendants. A parent's procedure can thus count on its children
// having finished first.
TEST_F(WindowTest, CreateComesFirstAndDestroyGoesChildrenFirst)
{
    const Hwnd parent = tool("Parent", at(70, 96, 500, 350), false);
    const Hwnd first = child(parent, at(25, 237, 252, 79));
    const Hwnd second = child(parent, at(0, 0, 10, 10));
    const Hwnd grandchild = child(first, at(0, 60, 252, 19));
    EXPECT_EQ(childWindows(parent), (std::vector<Hwnd>{first, second}));
    EXPECT_EQ(parentWindow(grandchild), first);
    // The parent's Create can stand at the front only if nothing logged while the fixture was set
    // up is still there.
    EXPECT_EQ(log().front().kind, MessageKind::Create);
    EXPECT_EQ(log().front().window, parent);

    // Drops the messages of the creation so that the list below holds the destruction alone.
    log().clear();
    destroyWindow(parent);
    std::vector<Hwnd> destroyed;
    for (const Received& r : received(MessageKind::Destroy)) destroyed.push_back(r.window);
    EXPECT_EQ(destroyed, (std::vector<Hwnd>{grandchild, first, second, parent}));
    for (Hwnd h : {parent, first, second, grandchild}) EXPECT_FALSE(isWindow(h));
    EXPECT_TRUE(childWindows(main_).empty());
}

TEST_F(WindowTest, CreateRefusedOrOfAnUnknownClassGivesNoWindow)
{
    // Answering Create with -1 refuses the window: createWindow then returns 0, as it does for an
    // unknown class name. The plus sign turns the lambda into a plain function pointer, which
    // works because it captures nothing.
    ASSERT_TRUE(registerClass({"Refuses",
                               +[](Hwnd, const Message& m) -> long {
                                   return m.kind == MessageKind::Create ? -1 : 0;
                               },
                               kWhite, kArrowCursor}));
    EXPECT_FALSE(registerClass({"Refuses", +[](Hwnd, const Message&) -> long { return 0; },
                                kWhite, kArrowCursor}))
        << "registered already";
    EXPECT_EQ(createWindow({"Refuses", "", WindowKind::Tool, at(0, 39, 10, 30), main_, true, 0}), 0u);
    EXPECT_EQ(createWindow({"NoSuchClass", "", WindowKind::Tool, at(0, 39, 10, 30), main_, true, 0}), 0u);
    // Neither failed call may leave a half-made window behind in the main window's list.
    EXPECT_TRUE(childWindows(main_).empty());
}

// The frame takes 2 pixels of the width and 21 of the height: 634 x 68 leaves a client of 632 x
// 47. A child has neither border nor caption, so its client is as large as its frame.
TEST_F(WindowTest, ToolWindowClientAreaIsInsideFrameAndCaption)
{
    const Hwnd compressed = tool("Waveform Data - Compressed View", at(3, 303, 634, 68));
    EXPECT_EQ(windowFrame(compressed), at(3, 303, 634, 68));
    EXPECT_EQ(clientRect(compressed), (Rect{0, 0, 632, 47}));
    EXPECT_EQ(windowText(compressed), "Waveform Data - Compressed View");
    EXPECT_EQ(windowClassName(compressed), "TestTool");
    EXPECT_EQ(clientRect(main_), (Rect{0, 0, 640, 441}));
    const Hwnd inner = child(compressed, at(0, 10, 100, 20));
    EXPECT_EQ(clientRect(inner), (Rect{0, 0, 100, 20}));
    // (631, 46) is the last pixel of the 632 x 47 client. No paint was asked for here, so a new
    // window's surface must already read as the background of its class.
    EXPECT_EQ(surfacePixel(compressed, 631, 46), kToolYellow);
    EXPECT_EQ(surfacePixel(inner, 0, 0), kChildBlue);
}

// The Show message carries 1 in its code for showing and 0 for hiding. It arrives while the old
// state still holds, so wasVisible is false for the first and true for the second. Repeating a
// call changes nothing and sends nothing, which leaves two messages for four calls.
TEST_F(WindowTest, ShowAndHideTellTheProcedureBeforeTheChange)
{
    const Hwnd w = tool("Tool", at(3, 373, 318, 104), false);
    showWindow(w, Show::Show);
    showWindow(w, Show::Show);  // already shown: no news
    showWindow(w, Show::Hide);
    showWindow(w, Show::Hide);
    const auto shows = received(MessageKind::Show, w);
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].code, 1);
    EXPECT_FALSE(shows[0].wasVisible);
    EXPECT_EQ(shows[1].code, 0);
    EXPECT_TRUE(shows[1].wasVisible);
    EXPECT_FALSE(isWindowVisible(w));
}

TEST_F(WindowTest, ChildVisibilityFollowsItsToolWindowButToolsAreOwnedPopups)
{
    const Hwnd w = tool("Tool", at(70, 96, 500, 350), false);
    // The strip is made visible in its own right, yet it counts as hidden until its parent is
    // shown. Showing the parent reveals it with no call on the strip itself.
    const Hwnd strip = child(w, at(25, 237, 252, 79), true);
    EXPECT_FALSE(isWindowVisible(strip));
    showWindow(w, Show::Show);
    EXPECT_TRUE(isWindowVisible(strip));
    // Hiding the main window does not reach the tool, because the tool is owned by it and not
    // nested in it.
    showWindow(main_, Show::Hide);
    EXPECT_TRUE(isWindowVisible(w));
}

TEST_F(WindowTest, ShowingInvalidatesTheWholeClientWithErase)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68), false);
    // Red is a tell-tale: had a paint run while the window was hidden, or inside showWindow
    // itself, this colour would be on the surface at the end.
    painter() = [](Hwnd, Canvas& c) { c.fillRect(c.paintRect(), {255, 0, 0}); };
    invalidateRect(w, std::nullopt, false);
    updateWindow(w);
    EXPECT_TRUE(received(MessageKind::Paint, w).empty()) << "a hidden window is not painted";

    showWindow(w, Show::Show);
    // Showing marks the client invalid but does not paint it, so the painter can still be taken
    // away here. The Paint that updateWindow sends then draws nothing and leaves the erased
    // background in view, even though the earlier invalidation asked for no erase.
    painter() = nullptr;
    updateWindow(w);
    const auto paints = received(MessageKind::Paint, w);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].paintRect, (Rect{0, 0, 632, 47}));
    EXPECT_EQ(surfacePixel(w, 300, 20), kToolYellow) << "erased with the class background";
}

// One row of the test below: whether the invalidation asks for an erase, and the colour that must
// then stand inside the rectangle. The name becomes part of the test's name, so it has to be
// unique and made of letters, digits or underscores.
struct PartialPaint {
    const char* name;
    bool erase;
    Rgb insideAfter;  // the painter draws nothing: erase or the old pixels show
};

class PartialPaintTest : public WindowSystemTest,
                         public ::testing::WithParamInterface<PartialPaint> {};

TEST_P(PartialPaintTest, OnlyTheUpdateRegionChanges)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    // Paints the whole client blue, which also uses up the region left by the creation. Blue
    // differs from the class background, so an erase can be told from untouched pixels.
    painter() = [](Hwnd, Canvas& c) { c.fillRect(c.paintRect(), {0, 0, 255}); };
    updateWindow(w);
    ASSERT_EQ(surfacePixel(w, 0, 0), (Rgb{0, 0, 255}));

    painter() = nullptr;
    log().clear();
    // Right and bottom edges are exclusive: {10, 5, 20, 15} covers x 10 to 19 and y 5 to 14. Hence
    // (10, 5) and (19, 14) are probed as inside, while (20, 5) and (10, 15) are the first pixels
    // beyond it.
    invalidateRect(w, Rect{10, 5, 20, 15}, GetParam().erase);
    updateWindow(w);
    const auto paints = received(MessageKind::Paint, w);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].paintRect, (Rect{10, 5, 20, 15}));
    EXPECT_EQ(surfacePixel(w, 10, 5), GetParam().insideAfter);
    EXPECT_EQ(surfacePixel(w, 19, 14), GetParam().insideAfter);
    for (Point outside : {Point{9, 5}, Point{20, 5}, Point{10, 4}, Point{10, 15}, Point{0, 0}})
        EXPECT_EQ(surfacePixel(w, outside.x, outside.y), (Rgb{0, 0, 255}));

    // Nothing was invalidated since the last paint, so this call sends no Paint and the count
    // stays at one.
    updateWindow(w);
    EXPECT_EQ(received(MessageKind::Paint, w).size(), 1u) << "the region was emptied";
}

INSTANTIATE_TEST_SUITE_P(EraseOrNot, PartialPaintTest,
                         ::testing::Values(PartialPaint{"Erase", true, kToolYellow},
                                           PartialPaint{"NoErase", false, {0, 0, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The main window under two tool windows: the toolkit hands its paint the region they
// leave, several rectangles, and each must show the surface, or the background where
// nothing was ever drawn.
TEST_F(WindowTest, TheScreenShowsEachSurfaceUnderItsWindowsChildren)
{
    showWindow(main_, Show::Show);
    const Hwnd top = tool("Top", at(100, 50, 200, 100));
    const Hwnd right = tool("Right", at(400, 200, 150, 120));
    // This painter draws nothing, so the updates use up the pending regions without giving the
    // main window's surface any content.
    painter() = [](Hwnd, Canvas&) {};
    for (Hwnd w : {main_, top, right}) updateWindow(w);
    EXPECT_EQ(shownPixel(main_, 10, 10), kDesktopGrey) << "never drawn on: the background";
    EXPECT_EQ(shownPixel(main_, 500, 100), kDesktopGrey);

    drawInWindow(main_, [](Canvas& c) {
        // The fill runs under both tools, but the tools keep their own surfaces: (450, 260) lies
        // in the right one and must stay yellow.
        c.fillRect(at(0, 0, 640, 480), {0, 128, 0});
        c.fillRect(at(20, 30, 5, 5), {200, 0, 0});
        c.fillRect(at(600, 400, 5, 5), {0, 0, 200});
    });
    // The fill is larger than the client and must be cut to it. The top tool's client starts at
    // desktop (101, 31), so an uncut 300 x 300 fill would reach (401, 331) and cover the point
    // (350, 250), which has to stay green.
    drawInWindow(top, [](Canvas& c) { c.fillRect(at(0, 0, 300, 300), {250, 250, 0}); });
    struct Case {
        Point point;
        Rgb shown;
    };
    // The points are in the main window's client coordinates, 39 less in y than on the screen. The
    // top tool covers x 100 to 299 there, so (99, 60) is the last column beside it, and (350, 250)
    // falls in the gap between the tools.
    for (const Case& c : {Case{{22, 32}, {200, 0, 0}}, Case{{602, 402}, {0, 0, 200}},
                          Case{{99, 60}, {0, 128, 0}}, Case{{350, 250}, {0, 128, 0}},
                          Case{{150, 100}, {250, 250, 0}}, Case{{450, 260}, kToolYellow}})
        EXPECT_EQ(shownPixel(main_, c.point.x, c.point.y), c.shown)
            << "at (" << c.point.x << ", " << c.point.y << ")";
}

TEST_F(WindowTest, EraseStaysAskedForUntilThePaint)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    painter() = [](Hwnd, Canvas& c) { c.fillRect(c.paintRect(), {0, 0, 255}); };
    updateWindow(w);
    painter() = nullptr;
    // The request to erase belongs to the whole pending region, not to a single rectangle. The
    // second call asks for none but does not cancel the first, so (100, 0) is erased too. The
    // region stays two separate pieces, and (50, 0) keeps its blue.
    invalidateRect(w, Rect{0, 0, 5, 5}, true);
    invalidateRect(w, Rect{100, 0, 105, 5}, false);
    updateWindow(w);
    EXPECT_EQ(surfacePixel(w, 0, 0), kToolYellow);
    EXPECT_EQ(surfacePixel(w, 100, 0), kToolYellow);
    EXPECT_EQ(surfacePixel(w, 50, 0), (Rgb{0, 0, 255})) << "between the two rectangles";
}

TEST_F(WindowTest, InvalidWindowsArePaintedOnceWhenTheLoopIsIdle)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    // Settles the paint due from the creation; otherwise it would merge with the two rectangles
    // below.
    processPendingMessages();
    log().clear();
    invalidateRect(w, Rect{0, 0, 10, 10}, false);
    invalidateRect(w, Rect{20, 0, 30, 10}, false);
    // Posted after both invalidations, yet it must run first: painting waits until the queue is
    // empty. By then the two rectangles have merged into one Paint, whose paintRect is their
    // bounding box, x 0 to 30.
    postMessage(w, Message::command(5));
    EXPECT_TRUE(received(MessageKind::Paint, w).empty());
    processPendingMessages();
    ASSERT_EQ(received(MessageKind::Paint, w).size(), 1u);
    EXPECT_EQ(received(MessageKind::Paint, w)[0].paintRect, (Rect{0, 0, 30, 10}));
    EXPECT_EQ(kindOf(log().front()), MessageKind::Command) << "posted messages come before the paint";
}

TEST_F(WindowTest, HidingInvalidatesWhatTheWindowCovered)
{
    // Screen (3, 373) is desktop (3, 334); the upper one overlaps the lower by 100 x 50.
    const Hwnd lower = tool("Lower", at(3, 373, 318, 104));
    const Hwnd upper = tool("Upper", at(221, 327, 200, 100));
    // Lies at desktop x 500 to 599, clear of the upper window's 221 to 420, so hiding that one
    // must not disturb it.
    const Hwnd aside = tool("Aside", at(500, 39, 100, 100));
    processPendingMessages();
    log().clear();

    showWindow(upper, Show::Hide);
    processPendingMessages();
    // In the lower client the exposed part starts at x 221 - 4 = 217. Its right edge, 421 - 4 =
    // 417, is cut to the client width of 316. Vertically it runs from 0, as the upper window
    // begins above the client, to 388 - 354 = 34.
    const auto lowerPaints = received(MessageKind::Paint, lower);
    ASSERT_EQ(lowerPaints.size(), 1u);
    // Upper covers desktop x 221..420, y 288..387; lower's client starts at desktop (4, 354).
    EXPECT_EQ(lowerPaints[0].paintRect, (Rect{217, 0, 316, 34}));
    // The desktop's rectangle is the whole frame of the hidden window: the part of it clear of the
    // lower window still spans its full width and height.
    const auto desktopPaints = received(MessageKind::Paint, main_);
    ASSERT_EQ(desktopPaints.size(), 1u);
    EXPECT_EQ(desktopPaints[0].paintRect, (Rect{221, 288, 421, 388}));
    EXPECT_TRUE(received(MessageKind::Paint, aside).empty());
    EXPECT_TRUE(received(MessageKind::Paint, upper).empty());
}

// A window made later lies above the earlier ones. Hiding the lower one uncovers nothing of the
// upper, although the two overlap, so the desktop alone is repainted.
TEST_F(WindowTest, WindowsAboveAHiddenOneAreNotRepainted)
{
    const Hwnd lower = tool("Lower", at(3, 373, 318, 104));
    const Hwnd upper = tool("Upper", at(221, 327, 200, 100));
    processPendingMessages();
    log().clear();
    showWindow(lower, Show::Hide);
    processPendingMessages();
    EXPECT_TRUE(received(MessageKind::Paint, upper).empty());
    EXPECT_EQ(received(MessageKind::Paint, main_).size(), 1u);
}

// The return value of enableWindow tells whether the window was disabled before the call, not
// whether the call worked. The first call gives false because the window was still enabled.
TEST_F(WindowTest, EnableReportsThePreviousState)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    EXPECT_FALSE(enableWindow(w, false));
    EXPECT_FALSE(isWindowEnabled(w));
    EXPECT_TRUE(enableWindow(w, false));
    EXPECT_TRUE(enableWindow(w, true));
    EXPECT_TRUE(isWindowEnabled(w));
    EXPECT_FALSE(enableWindow(main_, false));
    EXPECT_TRUE(isWindowEnabled(w)) << "a tool window is owned by the main window, not inside it";
    enableWindow(main_, true);
}

// The commands take effect through default processing, so the main window's procedure has to pass
// them on, as passSystemCommands() decides. Restore after Minimize leads to the normal size, even
// though the window was maximised before it was minimised.
TEST_F(WindowTest, DefaultProcessingMinimisesMaximisesAndRestoresTheMainWindow)
{
    sendMessage(main_, Message::sysCommand(SysCommand::Maximize));
    EXPECT_TRUE(isMaximized(main_));
    sendMessage(main_, Message::sysCommand(SysCommand::Minimize));
    EXPECT_TRUE(isMinimized(main_));
    EXPECT_FALSE(isMaximized(main_));
    sendMessage(main_, Message::sysCommand(SysCommand::Restore));
    EXPECT_FALSE(isMinimized(main_));
    EXPECT_FALSE(isMaximized(main_));
    showWindow(main_, Show::Maximize);
    EXPECT_TRUE(isMaximized(main_));
}

// A request reaches the procedure as a SysCommand and changes nothing by itself. A procedure that
// keeps it back thereby vetoes it, which lets a program refuse to be minimised or closed.
TEST_F(WindowTest, WindowManagerRequestsStandOnlyWhenTheProcedurePassesThemOn)
{
    passSystemCommands() = false;
    requestFromWindowManager(main_, SysCommand::Minimize);
    processPendingMessages();
    ASSERT_EQ(received(MessageKind::SysCommand, main_).size(), 1u);
    EXPECT_EQ(received(MessageKind::SysCommand, main_)[0].id, int(SysCommand::Minimize));
    EXPECT_FALSE(isMinimized(main_));

    requestFromWindowManager(main_, SysCommand::Close);
    processPendingMessages();
    EXPECT_EQ(received(MessageKind::SysCommand, main_).back().id, int(SysCommand::Close));
    EXPECT_TRUE(isWindow(main_));

    passSystemCommands() = true;
    requestFromWindowManager(main_, SysCommand::Minimize);
    processPendingMessages();
    EXPECT_TRUE(isMinimized(main_));

    requestFromWindowManager(main_, SysCommand::Close);
    processPendingMessages();
    // Exactly one Close although two were requested: the request held back earlier never became a
    // Close message.
    EXPECT_EQ(received(MessageKind::Close, main_).size(), 1u);
    EXPECT_FALSE(isWindow(main_)) << "Close passed on destroys the window";
}

TEST_F(WindowTest, TimersTickUntilKilledAndDieWithTheirWindow)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    ASSERT_TRUE(setTimer(w, 7, 5));
    EXPECT_TRUE(isTimerRunning(w, 7));
    // Waits for two ticks to show that the timer repeats. The limit keeps a timer that never fires
    // from hanging the test.
    ASSERT_TRUE(pumpMessagesUntil([&] { return received(MessageKind::Timer, w).size() >= 2; }, 5000));
    EXPECT_EQ(received(MessageKind::Timer, w)[0].id, 7);

    killTimer(w, 7);
    EXPECT_FALSE(isTimerRunning(w, 7));
    const std::size_t ticks = received(MessageKind::Timer, w).size();
    // The condition never comes true, so the pump runs to its limit and gives a timer that
    // survived killTimer the chance to tick.
    pumpMessagesUntil([] { return false; }, 40);
    EXPECT_EQ(received(MessageKind::Timer, w).size(), ticks);

    ASSERT_TRUE(setTimer(w, 8, 5));
    destroyWindow(w);
    pumpMessagesUntil([] { return false; }, 40);
    // Counts the ticks of all windows, so timer 8 must have ended with its window before adding
    // one.
    EXPECT_EQ(received(MessageKind::Timer).size(), ticks);
    EXPECT_FALSE(isTimerRunning(w, 8));
    EXPECT_FALSE(setTimer(w, 8, 5));
}

TEST_F(WindowTest, TheLoopRunsPostedMessagesUntilTheQuitMessage)
{
    ASSERT_TRUE(registerClass({"Quits",
                               +[](Hwnd, const Message& m) -> long {
                                   // The command's id becomes the exit code, so the value
                                   // runMessageLoop returns shows which command ended it. The 0
                                   // returned for other messages also lets Create succeed.
                                   if (m.kind == MessageKind::Command) postQuitMessage(m.id);
                                   return 0;
                               },
                               kWhite, kArrowCursor}));
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    const Hwnd quits = createWindow({"Quits", "", WindowKind::Tool, at(0, 39, 10, 30), main_, false, 0});
    // Messages to different windows share one order: the tool's command is posted first and must
    // have run by the time the second one ends the loop with 3.
    postMessage(w, Message::command(1));
    postMessage(quits, Message::command(3));
    EXPECT_EQ(runMessageLoop(), 3);
    EXPECT_EQ(received(MessageKind::Command, w).size(), 1u);

    // A quit that a test's own dispatching reached is spent and ends no later loop.
    postMessage(quits, Message::command(4));
    processPendingMessages();
    // Were the quit from command 4 still pending, the loop would end with 4 instead of 5.
    postMessage(quits, Message::command(5));
    EXPECT_EQ(runMessageLoop(), 5);
}

TEST_F(WindowTest, FocusGoesToTheWindowNamed)
{
    const Hwnd w = tool("Tool", at(3, 303, 634, 68));
    setFocus(w);
    EXPECT_EQ(focusWindow(), w);
    setFocus(main_);
    EXPECT_EQ(focusWindow(), main_);
    // Destroying the window that has the focus leaves no window focused; the handle does not
    // linger.
    destroyWindow(main_);
    EXPECT_EQ(focusWindow(), 0u);
}

// A press captures the mouse: the window hears the moves and the release wherever the
// pointer goes, in its own client coordinates. Without a press nothing outside counts.
TEST_F(WindowTest, APressedWindowGetsItsReleaseAnywhere)
{
    const Hwnd w = tool("Tool", at(3, 39, 634, 178));  // client 632 x 157
    // Both points lie outside the 632 x 157 client, and with no press before them they are
    // dropped.
    mouseInput(w, MouseAction::Move, {700, 40});
    mouseInput(w, MouseAction::Release, {-30, 40});
    EXPECT_TRUE(received(MessageKind::MouseMove, w).empty());
    EXPECT_TRUE(received(MessageKind::LButtonUp, w).empty());

    // The press inside the client starts the capture. The later points arrive as given, not
    // clamped to the client: x 700 is past the right edge, y -25 above the top and y 200 below the
    // bottom.
    mouseInput(w, MouseAction::Press, {300, 40});
    mouseInput(w, MouseAction::Move, {700, -25});
    mouseInput(w, MouseAction::Release, {-30, 200});
    ASSERT_EQ(received(MessageKind::LButtonDown, w).size(), 1u);
    ASSERT_EQ(received(MessageKind::MouseMove, w).size(), 1u);
    EXPECT_EQ(received(MessageKind::MouseMove, w)[0].point, (Point{700, -25}));
    ASSERT_EQ(received(MessageKind::LButtonUp, w).size(), 1u);
    EXPECT_EQ(received(MessageKind::LButtonUp, w)[0].point, (Point{-30, 200}));

    mouseInput(w, MouseAction::Release, {-30, 200});  // one release per press
    EXPECT_EQ(received(MessageKind::LButtonUp, w).size(), 1u);
}

TEST_F(WindowTest, KeysGoToTheWindowWithTheFocus)
{
    const Hwnd first = tool("First", at(3, 39, 634, 178));
    const Hwnd second = tool("Second", at(3, 303, 634, 68));
    setFocus(second);
    // keyInput names no window; the focus alone decides who gets the key. Key::Other is delivered
    // like the rest, so all six arrive in the order sent.
    for (Key key : {Key::Right, Key::Left, Key::Home, Key::End, Key::PageUp, Key::Other})
        keyInput(key);
    EXPECT_TRUE(received(MessageKind::KeyDown, first).empty());
    const std::vector<Received> keys = received(MessageKind::KeyDown, second);
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0].id, static_cast<int>(Key::Right));
    EXPECT_EQ(keys[2].id, static_cast<int>(Key::Home));
    EXPECT_EQ(keys[5].id, static_cast<int>(Key::Other));
}

TEST_F(WindowTest, CursorsReplaceEachOtherAndCount)
{
    const CursorId made = createCursor({{"X..", ".o.", "..X"}, {1, 1}});
    // Ids of created cursors lie above the built-in hourglass, so they cannot be mistaken for it.
    EXPECT_GT(made, kHourglassCursor);
    // setCursor returns the cursor it replaces, which lets a caller put the old one back. The
    // chain here runs from before to the hourglass, to made and back to before.
    const CursorId before = setCursor(kHourglassCursor);
    EXPECT_EQ(currentCursor(), kHourglassCursor);
    EXPECT_EQ(setCursor(made), kHourglassCursor);
    EXPECT_EQ(setCursor(before), made);
    EXPECT_EQ(currentCursor(), before);
    // showCursor returns the count after its change: true adds one and false takes it off again,
    // so the pair leaves the count as it was.
    const int count = showCursor(true);
    EXPECT_EQ(showCursor(false), count - 1);
}

TEST_F(WindowTest, ScreenshotIsAPngOfTheMainWindow)
{
    const test::TempDir dir;
    const std::string path = dir.file("shot.png");
    ASSERT_TRUE(saveScreenshot(main_, path));
    const std::vector<std::uint8_t> png = test::readFile(path);
    // Checked first because the next line reads bytes 1 to 3, where a PNG signature has its
    // letters; byte 0 is not a letter.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    // The folder does not exist, and saving reports failure instead of creating it.
    EXPECT_FALSE(saveScreenshot(main_, dir.file("missing/shot.png")));
}

}  // namespace
}  // namespace ardeko::platform::wintest
