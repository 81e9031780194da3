/*
 * Backs the window tests with three window classes that share one procedure and one set of
 * function-local statics: the log, the paint function and the system command switch. A message is
 * logged first, then painted or held back as the test has set, and otherwise goes on to
 * defWindowProc. SetUp resets the statics before the first window exists and clears the log last,
 * so a test starts with an empty one. TearDown pumps what the destruction left before it
 * unregisters the classes.
 */
#include "window_fixture.h"

#include "platform/testing.h"

namespace ardeko::platform::wintest {

namespace {

long loggingProcedure(Hwnd window, const Message& message)
{
    // Visibility is read here, before defWindowProc can change it, so wasVisible holds the state
    // the message found.
    Received entry{window, message.kind, message.id, message.code, message.source, message.point,
                   {}, isWindowVisible(window)};
    if (message.kind == MessageKind::Paint) entry.paintRect = message.canvas->paintRect();
    // Logged before the painter and the default processing, whose own messages would otherwise
    // come ahead of this one.
    WindowSystemTest::log().push_back(entry);
    if (message.kind == MessageKind::Paint && WindowSystemTest::painter())
        WindowSystemTest::painter()(window, *message.canvas);
    if (message.kind == MessageKind::SysCommand && !WindowSystemTest::passSystemCommands())
        return 0;
    return defWindowProc(window, message);
}

}  // namespace

// The fixture reaches its own statics through these from a captureless procedure.
std::vector<Received>& WindowSystemTest::log()
{
    static std::vector<Received> entries;
    return entries;
}

std::function<void(Hwnd, Canvas&)>& WindowSystemTest::painter()
{
    static std::function<void(Hwnd, Canvas&)> paint;
    return paint;
}

bool& WindowSystemTest::passSystemCommands()
{
    static bool pass = true;
    return pass;
}

void WindowSystemTest::SetUp()
{
    log().clear();
    painter() = nullptr;
    passSystemCommands() = true;
    ASSERT_TRUE(registerClass({"TestMain", loggingProcedure, kDesktopGrey, kArrowCursor}));
    ASSERT_TRUE(registerClass({"TestTool", loggingProcedure, kToolYellow, kArrowCursor}));
    ASSERT_TRUE(registerClass({"TestChild", loggingProcedure, kChildBlue, kArrowCursor}));
    main_ = createWindow({"TestMain", "Test Main", WindowKind::Main, at(0, 0, 640, 480), 0, false, 0});
    ASSERT_NE(main_, 0u);
    showWindow(main_, Show::Show);
    processPendingMessages();
    log().clear();
}

void WindowSystemTest::TearDown()
{
    painter() = nullptr;
    passSystemCommands() = true;
    destroyWindow(main_);
    processPendingMessages();
    unregisterAllClasses();
    log().clear();
}

Hwnd WindowSystemTest::tool(const std::string& caption, Rect frame, bool visible)
{
    return createWindow({"TestTool", caption, WindowKind::Tool, frame, main_, visible, 0});
}

Hwnd WindowSystemTest::child(Hwnd parent, Rect frame, bool visible)
{
    return createWindow({"TestChild", "", WindowKind::Child, frame, parent, visible, 0});
}

std::vector<Received> WindowSystemTest::received(MessageKind kind, Hwnd window) const
{
    std::vector<Received> matching;
    // Window 0 matches every window; entries are copied, so the result outlives a log().clear().
    for (const Received& entry : log())
        if (entry.kind == kind && (window == 0 || entry.window == window)) matching.push_back(entry);
    return matching;
}

}  // namespace ardeko::platform::wintest
