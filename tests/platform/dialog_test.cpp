// Modal dialogs from templates worked as a user would, message boxes on a dialog, the
// directory listing of a list box, drawing outside a paint and the caption flash.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/windows/canvas.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog.h"
#include "platform/windows/prompter.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/temp_dir.h"
#include "support/test_prompter.h"
#include "window_fixture.h"

namespace ardeko::platform::wintest {
namespace {

namespace fs = std::filesystem;

// Runs modal dialogs built from templates, acts on them as a user would, and checks the result and
// the messages; the tests at the end cover directory lists, direct drawing and caption flashing on
// plain windows. runDialog() blocks until the dialog ends, so a test's steps are queued beforehand
// with runWhenIdle() and run while it is up. procedure() is static and shares its state with the
// tests through two function-local statics, the message log and an optional extra handler, both
// reset in SetUp().
constexpr int kEdit = 12666;
constexpr int kList = 30009;
constexpr int kOk = 30001;
constexpr int kCancel = 30002;
constexpr Rgb kGreen{0, 191, 113};

// Ends with 1 on OK and 0 on Cancel; what else it does is up to the test.
class DialogTest : public WindowSystemTest {
public:
    static std::vector<Received>& dialogLog()
    {
        static std::vector<Received> entries;
        return entries;
    }
    // A non-zero return from the handler stops procedure() from doing its own handling; 0 lets it
    // go on.
    static std::function<long(Hwnd, const Message&)>& extra()
    {
        static std::function<long(Hwnd, const Message&)> handler;
        return handler;
    }

    static long procedure(Hwnd dialog, const Message& message)
    {
        // Logged before the extra handler runs, so a message it takes over is recorded too.
        dialogLog().push_back({dialog, message.kind, message.id, message.code, message.source});
        if (extra())
            if (const long handled = extra()(dialog, message)) return handled;
        if (message.kind == MessageKind::Paint)
            message.canvas->fillRect(clientRect(dialog), kGreen);
        if (message.kind == MessageKind::Command && message.id == kOk) endDialog(dialog, 1);
        if (message.kind == MessageKind::Command && message.id == kCancel) endDialog(dialog, 0);
        // The 1 for InitDialog asks for the default focus, which goes to the first item that can
        // take it.
        return message.kind == MessageKind::InitDialog ? 1 : 0;
    }

protected:
    void SetUp() override
    {
        WindowSystemTest::SetUp();
        dialogLog().clear();
        extra() = nullptr;
    }
    // Drops the handler before the base class tears down, so that messages sent during that do not
    // reach the handler of a finished test.
    void TearDown() override
    {
        extra() = nullptr;
        WindowSystemTest::TearDown();
    }

    static DialogTemplate nameTemplate()
    {
        // The edit field stands first and so gets the starting focus. The true after the frame of
        // OK marks the default button, the one Return presses.
        return {"Name Marked Area",
                at(104, 100, 160, 70),
                {{ControlKind::EditField, "", kEdit, at(33, 25, 95, 12)},
                 {ControlKind::ListBox, "", kList, at(33, 2, 95, 20), false, false, true, true},
                 {ControlKind::PushButton, "Cancel", kCancel, at(88, 50, 40, 14)},
                 {ControlKind::PushButton, "OK", kOk, at(32, 50, 40, 14), true}}};
    }

    // Runs the dialog with the test's steps once it is up; a dialog the steps leave
    // running is ended with -99 so that a failing test cannot hang.
    int run(const DialogTemplate& dialogTemplate, std::function<void(Hwnd)> steps)
    {
        runWhenIdle([steps] {
            const Hwnd dialog = activeDialog();
            steps(dialog);
            // Queued behind the steps with the handle copied, so that in nested runs it ends its
            // own dialog and not whichever is active. After a normal end the result is already
            // settled and -99 does not replace it.
            runWhenIdle([dialog] { endDialog(dialog, -99); });
        });
        return runDialog(dialogTemplate, procedure, main_);
    }

    std::vector<Received> dialogMessages(MessageKind kind) const
    {
        std::vector<Received> found;
        for (const Received& r : dialogLog())
            if (r.kind == kind) found.push_back(r);
        return found;
    }
};

TEST_F(DialogTest, RunsTheTemplateAndReturnsWhatTheProcedureEndsItWith)
{
    extra() = [](Hwnd dialog, const Message& message) -> long {
        if (message.kind != MessageKind::InitDialog) return 0;
        setWindowText(dialogItem(dialog, kEdit), "ClipArea");
        // Added out of order to show the sorting, which ignores case: alto, Bass, drums.
        for (const char* entry : {"drums", "Bass", "alto"}) listAddString(dialogItem(dialog, kList), entry);
        return 0;  // the default handling follows and asks for the focus
    };
    Hwnd seen = 0;
    const int result = run(nameTemplate(), [&](Hwnd dialog) {
        seen = dialog;
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(windowText(dialog), "Name Marked Area");
        EXPECT_EQ(windowFrame(dialog), dialogUnitsToPixels(at(104, 100, 160, 70)));
        EXPECT_EQ(clientRect(dialog).width(), windowFrame(dialog).width());
        const Hwnd edit = dialogItem(dialog, kEdit);
        EXPECT_EQ(windowFrame(edit), dialogUnitsToPixels(at(33, 25, 95, 12)));
        EXPECT_EQ(windowText(edit), "ClipArea");
        EXPECT_EQ(focusWindow(), edit) << "the first item that takes the focus";
        const Hwnd list = dialogItem(dialog, kList);
        EXPECT_EQ(listText(list, 0), "alto");
        EXPECT_EQ(listText(list, 1), "Bass");
        EXPECT_EQ(listText(list, 2), "drums");
        EXPECT_EQ(dialogItem(dialog, 4711), 0u);

        updateWindow(dialog);
        EXPECT_EQ(surfacePixel(dialog, 2, 2), kGreen) << "the procedure paints the surface";
        clickControl(dialogItem(dialog, kOk));
    });

    EXPECT_EQ(result, 1);
    ASSERT_FALSE(dialogLog().empty());
    EXPECT_EQ(dialogLog().front().kind, MessageKind::InitDialog);
    std::vector<int> clicked;
    // The edit field sends commands too, such as EditChange when its text is set, so the clicks
    // are picked out by code.
    for (const Received& command : dialogMessages(MessageKind::Command))
        if (command.code == int(ControlNotify::Clicked)) clicked.push_back(command.id);
    EXPECT_EQ(clicked, std::vector<int>{kOk});
    EXPECT_EQ(dialogLog().back().kind, MessageKind::Destroy);
    EXPECT_EQ(activeDialog(), 0u);
    EXPECT_FALSE(isWindow(seen));
}

// The close request arrives as a Close message that procedure() has no branch for, so the dialog
// stays up until Cancel ends it with 0.
TEST_F(DialogTest, OnlyEndDialogEndsIt)
{
    const int result = run(nameTemplate(), [](Hwnd dialog) {
        requestFromWindowManager(dialog, SysCommand::Close);
        EXPECT_EQ(activeDialog(), dialog) << "the title-bar close is the procedure's business";
        clickControl(dialogItem(dialog, kCancel));
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialogMessages(MessageKind::Close).size(), 1u);
}

// Both keys end up as Clicked commands: Escape with kEscapeCommand, which procedure() does not act
// on, and Return with the id of the default button.
TEST_F(DialogTest, ReturnPressesTheDefaultButtonAndEscapeOnlyTellsTheProcedure)
{
    const int result = run(nameTemplate(), [](Hwnd dialog) {
        const Hwnd edit = dialogItem(dialog, kEdit);
        setFocus(edit);
        keyInput(Key::Escape);
        EXPECT_EQ(activeDialog(), dialog) << "the procedure does not end it on Escape";
        setFocus(edit);
        keyInput(Key::Return);
    });
    EXPECT_EQ(result, 1);
    std::vector<int> commands;
    for (const Received& command : dialogMessages(MessageKind::Command))
        if (command.code == int(ControlNotify::Clicked)) commands.push_back(command.id);
    EXPECT_EQ(commands, (std::vector<int>{kEscapeCommand, kOk}));
}

TEST_F(DialogTest, EndedWhileInitialisingItNeverShows)
{
    extra() = [](Hwnd dialog, const Message& message) -> long {
        // The handler returns 0, so the default InitDialog handling still follows; the result 5
        // must survive it.
        if (message.kind == MessageKind::InitDialog) endDialog(dialog, 5);
        return 0;
    };
    bool stepsRan = false;
    runWhenIdle([&] { stepsRan = activeDialog() != 0; });
    EXPECT_EQ(runDialog(nameTemplate(), procedure, main_), 5);
    processPendingMessages();
    EXPECT_FALSE(stepsRan);
    EXPECT_TRUE(dialogMessages(MessageKind::Show).empty());
}

TEST_F(DialogTest, DialogsNestAndMessageBoxesKnowTheirDialog)
{
    test::ScopedTestPrompter prompter;
    Hwnd outer = 0;
    Hwnd inner = 0;
    const int result = run(nameTemplate(), [&](Hwnd dialog) {
        outer = dialog;
        messageBox(dialog, "ClipArea Names Limited",
                   "ClipArea names are limited to 8 characters.  Please rename.", Icon::Information);
        // The inner run blocks inside the outer dialog's steps. Once it returns, the outer dialog
        // must be the active one again.
        EXPECT_EQ(run(nameTemplate(), [&](Hwnd second) {
                      inner = second;
                      clickControl(dialogItem(second, kOk));
                  }),
                  1);
        EXPECT_EQ(activeDialog(), outer);
        // This form names no window, so the box is recorded with owner 0 even while a dialog is
        // up.
        messageBox("Main", "on the main window", Icon::Information);
        clickControl(dialogItem(dialog, kCancel));
    });
    EXPECT_EQ(result, 0);
    EXPECT_NE(inner, outer);
    ASSERT_EQ(prompter->boxes().size(), 2u);
    EXPECT_EQ(prompter->boxes()[0].caption, "ClipArea Names Limited");
    EXPECT_EQ(prompter->boxes()[0].icon, Icon::Information);
    EXPECT_EQ(prompter->boxes()[0].owner, outer);
    EXPECT_EQ(prompter->boxes()[1].owner, 0u);
}

TEST_F(WindowSystemTest, DirectoryListingEntersOnlyWhatItListed)
{
    test::ScopedTestPrompter restoresTheCurrentDirectory;
    test::TempDir temp;
    // Canonical, because the paths are compared with the current directory, which comes back with
    // symbolic links resolved.
    const fs::path root = fs::canonical(temp.path());
    // create_directory() makes a single level, so beta has to come before beta/inner.
    for (const char* name : {"beta", "Alpha", ".hidden", "beta/inner"}) fs::create_directory(root / name);
    test::writeFile((root / "gamma.wav").string(), {1, 2, 3});
    const Hwnd owner = tool("Owner", at(70, 96, 300, 200));
    const Hwnd list = createControl(owner, {ControlKind::ListBox, "", 30009, at(5, 5, 120, 150), true});

    ASSERT_TRUE(listDirectory(list, root.string()));
    EXPECT_EQ(fs::current_path(), root);
    std::vector<std::string> entries;
    for (int i = 0; i < listCount(list); ++i) entries.push_back(listText(list, i));
    // Parent and root come first, then the folders sorted without regard to case; the hidden
    // folder and the wave file are left out.
    EXPECT_EQ(entries, (std::vector<std::string>{"[..]", "[/]", "[Alpha]", "[beta]"}));
    EXPECT_EQ(directoryFromListEntry(list, "[..]"), root.parent_path().string());
    EXPECT_EQ(directoryFromListEntry(list, "[/]"), "/");

    const auto beta = directoryFromListEntry(list, "[beta]");
    ASSERT_EQ(beta, (root / "beta").string());
    ASSERT_TRUE(listDirectory(list, *beta));
    EXPECT_EQ(fs::current_path(), root / "beta");
    EXPECT_EQ(listCount(list), 3);
    EXPECT_EQ(listText(list, 2), "[inner]");

    // An entry counts only while it is in the current listing: [beta] was accepted a moment ago
    // but belongs to the parent's list. The others name a path, a file or a hidden folder, lack
    // the brackets, or are empty.
    for (const char* forged : {"[beta]", "[../../etc]", "[gamma.wav]", "[.hidden]", "inner", ""})
        EXPECT_EQ(directoryFromListEntry(list, forged), std::nullopt) << forged;

    EXPECT_FALSE(listDirectory(list, (root / "missing").string()));
    EXPECT_FALSE(listDirectory(list, (root / "gamma.wav").string()));
    EXPECT_EQ(fs::current_path(), root / "beta");
    EXPECT_EQ(listCount(list), 3) << "a failed listing leaves the list as it was";

    ASSERT_TRUE(listDirectory(list, "/"));
    EXPECT_EQ(listText(list, 0), "[/]") << "the root has no parent entry";
}

TEST_F(WindowSystemTest, DrawingOutsideAPaintShowsAtOnce)
{
    const Hwnd window = tool("Panel", at(70, 96, 200, 100));
    processPendingMessages();
    constexpr Rgb kRed{255, 0, 0};
    // at() takes a width and a height, so the fill covers columns 10 to 29 and rows 5 to 7; (29,
    // 7) is its last pixel and (30, 7) the first beyond it.
    drawInWindow(window, [](Canvas& canvas) { canvas.fillRect(at(10, 5, 20, 3), kRed); });
    EXPECT_EQ(surfacePixel(window, 10, 5), kRed);
    EXPECT_EQ(surfacePixel(window, 29, 7), kRed);
    EXPECT_EQ(surfacePixel(window, 30, 7), kToolYellow);
    // Counted before the pending messages run, so a paint queued by the drawing would raise the
    // number.
    const auto paintsBefore = received(MessageKind::Paint, window).size();
    processPendingMessages();
    EXPECT_EQ(received(MessageKind::Paint, window).size(), paintsBefore) << "no paint asked";
}

TEST_F(WindowSystemTest, FlashingACaptionIsHarmless)
{
    const Hwnd panel = tool("MIDI", at(70, 96, 200, 100));
    processPendingMessages();
    const Rgb before = surfacePixel(panel, 3, 3);
    flashWindow(panel);
    flashWindow(main_);
    // A null handle must be accepted, and so must a window destroyed while its flash may still be
    // running.
    flashWindow(0);
    const Hwnd gone = tool("Gone", at(300, 96, 100, 60));
    flashWindow(gone);
    destroyWindow(gone);
    // The condition is never true, so messages are pumped up to the limit of 400, giving a flash
    // time to end before the pixel is compared.
    pumpMessagesUntil([] { return false; }, 400);
    EXPECT_TRUE(isWindow(panel));
    EXPECT_EQ(surfacePixel(panel, 3, 3), before);
}

}  // namespace
}  // namespace ardeko::platform::wintest
