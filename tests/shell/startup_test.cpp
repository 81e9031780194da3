// Start-up: the window layout, the menu, the refusals and the end of the program.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "audio/loop_play.h"
#include "audio/midi_panel.h"
#include "audio/record_window.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "core/wait_window.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/startup.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "views/expanded_view.h"
#include "views/zoom_windows.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::Rect;

using test::AppTest;

// Starts the program inside the test process with startApp() and checks what stands afterwards:
// windows, controls, menu and defaults, or, for a refused start, no main window, exit code 0 and
// one warning box. This fixture serves the runs whose instance lock cannot be made, which must
// start all the same and only say so on standard error. Further tests send messages to the running
// program to try its system commands, or call the modal guard and the busy cursor directly. Where
// a second process or a mount namespace is needed, the test carries on in a child process, and the
// last test starts the real program and kills it.
class StartupLockTest : public AppTest {
protected:
    // The caller first points XDG_RUNTIME_DIR at a directory where the lock cannot be made. The
    // fixture is taken down and set up again at the end, so this can be called several times in
    // one test.
    void expectStartsWithoutALock()
    {
        ::testing::internal::CaptureStderr();
        startApp();
        // The capture ends before the first check: an ASSERT that left the function earlier would
        // leave standard error captured.
        const std::string said = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(startup_->run);
        EXPECT_TRUE(platform::isWindowVisible(state().windows.main));
        EXPECT_TRUE(prompter().boxes().empty());
        // The message is checked in three pieces, because the directory and the system's reason
        // between them differ from case to case.
        EXPECT_NE(said.find("ardeko: cannot take the instance lock ("), std::string::npos) << said;
        EXPECT_NE(said.find("ardeko.lock: "), std::string::npos) << said;
        EXPECT_NE(said.find("); a second instance cannot be detected.\n"), std::string::npos) << said;
        // Taken down as a test's program is, so the next case starts afresh.
        TearDown();
        // GoogleTest calls TearDown once more after the test body, so the fixture has to be set up
        // again even after the last case.
        SetUp();
    }
};

struct WindowRow {
    Hwnd handle;
    const char* className;
    const char* caption;
    Rect frame;  // x, y, x + w, y + h on the screen
    bool visible;
};

// Turns a place and a size into the edges that Rect holds: at(3, 303, 634, 68) is {3, 303, 637,
// 371}.
constexpr Rect at(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

TEST_F(AppTest, CreatesEveryToolWindowAtItsPlace)
{
    startApp();
    ASSERT_TRUE(startup_->run);
    const WindowHandles& w = state().windows;
    // Filled after startApp(), since the handles exist only then. The five visible windows tile
    // the screen two pixels apart: the Expanded View ends at 39 + 178 = 217 and the controls begin
    // at 219. The hidden ones lie over them; Loop Play, for one, has the very frame of the
    // Attributes window.
    const WindowRow rows[] = {
        {w.compressedView, "WaveCompWindow", "Waveform Data - Compressed View", at(3, 303, 634, 68), true},
        {w.expandedView, "WaveDualWindow", "Waveform Data - Expanded View", at(3, 39, 634, 178), true},
        {w.manipControls, "WaveManipWindow", "WaveFile Manipulation Controls", at(3, 219, 634, 82), true},
        {w.attributes, "WaveAttribWindow", "WaveFile Attributes", at(3, 373, 318, 104), true},
        {w.clipFileWindow, "ClipAreas", "ClipFile Window", at(323, 373, 314, 104), true},
        {loopPlayWindows().loopPlay, "Loop", "Loop Play Statistics", at(3, 373, 318, 104), false},
        {recordWindows().record, "Record", "Record WaveFile", at(70, 96, 500, 350), false},
        {midiPanelWindows().midiPanel, "Midi", "MIDI Control Panel", at(118, 130, 402, 280), false},
        {volumeWindows().volumeSlider, "VolumeSlider", "Adjust Volume", at(165, 115, 313, 130), false},
        {waitWindows().waitWindow, "WaitWindow", "File Operation in Progress", at(150, 63, 345, 120), false},
        {zoomWindows().zoomLeft, "ZoomLeftWindow", "Zoom Marked Left", at(3, 39, 318, 352), false},
        {zoomWindows().zoomRight, "ZoomRightWindow", "Zoom Marked Right", at(323, 39, 314, 352), false},
        {zoomWindows().zoomControls, "ZoomControlsWindow", "Zoom Controls", at(3, 393, 634, 84), false},
    };
    for (const WindowRow& row : rows) {
        SCOPED_TRACE(row.className);
        const Hwnd h = row.handle;
        // An ASSERT, because the checks below mean nothing for a handle without a window.
        ASSERT_TRUE(platform::isWindow(h));
        EXPECT_EQ(platform::windowClassName(h), row.className);
        EXPECT_EQ(platform::windowText(h), row.caption);
        EXPECT_EQ(platform::windowFrame(h), row.frame);
        EXPECT_EQ(platform::isWindowVisible(h), row.visible);
        // The client area is the frame less 2 pixels of width and 21 of height: the 634 by 68
        // Compressed View has 632 by 47 to draw in.
        EXPECT_EQ(platform::clientRect(h), (Rect{0, 0, row.frame.width() - 2, row.frame.height() - 21}));
    }
    const Hwnd main = state().windows.main;
    EXPECT_EQ(platform::windowText(main), "Ardeko - The Digital Wavorium");
    EXPECT_TRUE(platform::isMaximized(main));
    EXPECT_EQ(platform::focusWindow(), main);
}

TEST_F(AppTest, CreatesTheControlsWithTheirTextsAndIds)
{
    startApp();
    const WindowHandles& w = state().windows;
    struct ChildRow {
        Hwnd parent;
        // In the order in which childWindows() gives them, because the rows are compared index by
        // index.
        std::vector<std::pair<std::string, int>> textAndId;
    };
    // An empty text with id 0 stands for a child that has neither, as the scroll bar in the
    // Expanded View. Such a row still counts: it fixes the number and the order of the children.
    const ChildRow rows[] = {
        {w.manipControls,
         {{"Record", 204}, {"Play", 203}, {"Stop", 205}, {"Rew", 207}, {"FF", 208},
          {"Set Start", 19006}, {"Rev Clip", 19001}, {"Loop Play", 19000}, {"Mrk B Clip", 19002},
          {"Mrk E Clip", 19003}, {"Play Marked", 19005}, {"Trans Cursor", 19004}}},
        {recordWindows().record,
         {{"11 kHz - Radio Quality", 10}, {"22 kHz - Midrange Quality", 20},
          {"44.1 kHz - CD Quality", 30}, {"Stereo", 0}, {"16 bit", 0}, {"Record", 209},
          {"Play", 210}, {"Stop", 211}, {"Close / Save", 2000}, {"Close / Delete", 1100},
          {"", 0}}},
        {midiPanelWindows().midiPanel,
         {{"Open", 17998}, {"Play", 18001}, {"Delete", 17999}, {"Stop", 18002}, {"Close", 18000}}},
        {volumeWindows().volumeSlider, {{"", 0}, {"OK", 20000}, {"Cancel", 20100}}},
        {zoomWindows().zoomControls,
         {{"Play Marked", 10018}, {"Stop", 10019}, {"OK", 10016}, {"Cancel", 10017}}},
        {w.clipFileWindow, {{"", 30070}}},
        {w.expandedView, {{"", 0}}},
    };
    for (const ChildRow& row : rows) {
        SCOPED_TRACE(platform::windowText(row.parent));
        const std::vector<Hwnd> children = platform::childWindows(row.parent);
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(children.size(), row.textAndId.size());
        for (std::size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(platform::windowText(children[i]), row.textAndId[i].first);
            EXPECT_EQ(platform::controlId(children[i]), row.textAndId[i].second);
        }
    }
    // The frame of a child counts from its parent: the bar's left edge is 0 although the Expanded
    // View itself begins at 3 on the screen.
    EXPECT_EQ(platform::windowFrame(expandedViewWindows().expandedScrollBar), at(0, 141, 633, 17));
    EXPECT_EQ(platform::windowFrame(recordWindows().recordWave), at(25, 237, 252, 79));
    EXPECT_FALSE(platform::isWindowVisible(recordWindows().recordWave));
    // The scroll bar is a child of the wave strip and not of the Record window, which is why the
    // row for that window does not name it.
    EXPECT_EQ(platform::childWindows(recordWindows().recordWave),
              std::vector<Hwnd>{recordWindows().recordWaveScrollBar});
}

TEST_F(AppTest, StartsWithTheEditAndZoomItemsGreyAndAnEmptyScrollRange)
{
    startApp();
    const Hwnd main = state().windows.main;
    for (const platform::MenuPopup& popup : platform::menuOf(main)) {
        for (const platform::MenuItem& item : popup.items) {
            // Separators carry no command that could be enabled or grey.
            if (item.separator()) continue;
            const bool grey = item.id == cmd::UndoLastEdit || item.id == cmd::SaveNewWaveFile ||
                              item.id == cmd::ZoomMarkedLeft || item.id == cmd::ZoomMarkedRight;
            // Checked both ways: the four commands named above must be grey, and every other item
            // must be enabled.
            EXPECT_EQ(platform::isMenuItemEnabled(main, item.id), !grey) << item.text;
        }
    }
    const Hwnd bar = expandedViewWindows().expandedScrollBar;
    // A range from 0 to 0 leaves the bar nothing to scroll while no file is open; the volume bar
    // has its range of 100 from the start.
    EXPECT_EQ(platform::scrollRangeMin(bar), 0);
    EXPECT_EQ(platform::scrollRangeMax(bar), 0);
    EXPECT_EQ(platform::scrollRangeMax(volumeWindows().volumeScrollBar), 100);
    EXPECT_EQ(waveToSetUp().displayedName, "No File Selected");
    // The same built-in values that a missing preferences file gives: 11025 Hz, 8 bits, mono.
    EXPECT_EQ(recordingDefaults().samplingRate, 11025u);
    EXPECT_EQ(recordingDefaults().bits, 8);
    EXPECT_EQ(recordingDefaults().channels, 1);
}

TEST_F(AppTest, MenuHasEveryPopupInOrder)
{
    startApp();
    std::vector<std::string> popups;
    std::size_t items = 0;
    for (const platform::MenuPopup& popup : platform::menuOf(state().windows.main)) {
        popups.push_back(popup.text);
        // Separators are counted too, unlike in the test above.
        items += popup.items.size();
    }
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Edit", "&Mix", "&Volume", "&Zoom",
                                                "&Clips", "M&IDI", "&Help"}));
    // One term for each popup in the order of the names above, 38 in all. A new menu item raises
    // the term of its own popup, so the sum shows where it belongs.
    EXPECT_EQ(items, 6u + 3 + 3 + 2 + 2 + 18 + 2 + 2);
}

TEST_F(AppTest, SecondInstanceIsRefusedWithAWarning)
{
    // Held by the test itself until its end, so the program meets a lock already taken although
    // both live in one process.
    platform::InstanceLock first("ardeko");
    ASSERT_TRUE(first.acquired());
    startApp();
    EXPECT_FALSE(startup_->run);
    // Being refused is not a failure of the program, so the code is 0 and only run tells the two
    // apart.
    EXPECT_EQ(startup_->exitCode, 0);
    EXPECT_EQ(state().windows.main, 0u);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest& box = prompter().boxes()[0];
    EXPECT_EQ(box.caption, "Ardeko Already Active");
    EXPECT_EQ(box.text, "Ardeko - The Digital Wavorium is already running.");
    EXPECT_EQ(box.icon, platform::Icon::Warning);
    // No main window has been made by then, so the box cannot have one as its owner.
    EXPECT_FALSE(box.ownedByMainWindow);
    EXPECT_TRUE(prompter().beepBefore(0));
    // The refused start must not release or take over the lock it ran into.
    EXPECT_TRUE(first.acquired());
}

// The child run of a test starts in the runtime directory of the parent, which holds the lock.
constexpr const char* kParentRuntime = "ARDEKO_TEST_PARENT_RUNTIME";

// The body runs twice. The parent takes the lock and waits for the child; the child finds
// kParentRuntime set, skips the lock and starts the program in the parent's runtime directory.
TEST_F(AppTest, ALockHeldByAnotherProcessIsAnotherInstance)
{
    // Optional, so that only the parent takes the lock; it lives to the end of the function and so
    // outlasts the child's whole run.
    std::optional<platform::InstanceLock> parentsLock;
    if (!std::getenv(kParentRuntime)) {
        parentsLock.emplace("ardeko");
        ASSERT_TRUE(parentsLock->acquired());
    }
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // False in the parent, whose part is over once the child has run; the child goes on below.
    if (!test::continueInChildProcess({std::string(kParentRuntime) + "=" + runtime})) return;
    setenv("XDG_RUNTIME_DIR", std::getenv(kParentRuntime), 1);
    startApp();
    EXPECT_FALSE(startup_->run);
    EXPECT_EQ(state().windows.main, 0u);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Ardeko Already Active");
}

// Only another process's lock is another instance: a lock that cannot be made at all
// leaves the program running, with a word on standard error.
TEST_F(StartupLockTest, ALockThatCannotBeMadeStartsTheProgramAndSaysSo)
{
    // A copy, since the setenv calls below may invalidate what getenv returned.
    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    const struct Case {
        const char* name;
        void (*make)(const fs::path& lock);
    } cases[] = {
        {"a directory in its place", [](const fs::path& lock) { fs::create_directory(lock); }},
        {"a FIFO in its place", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir runtime;
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        // The obstacle has to be in place before the start, at the very name the program gives its
        // lock file.
        c.make(runtime.path() / "ardeko.lock");
        expectStartsWithoutALock();
        // Put back before the directory it names is removed with `runtime` at the end of the pass.
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }
}

// A runtime directory on a read-only file system, mounted so in a mount namespace of the
// child's own.
TEST_F(StartupLockTest, AReadOnlyRuntimeDirectoryStartsTheProgram)
{
    // Made by the parent and handed over by name in the environment; the child uses that directory
    // and not the one it makes here itself.
    const test::TempDir runtime;
    if (!test::continueInChildProcess({std::string(kParentRuntime) + "=" + runtime.path().string()}))
        return;
    const char* dir = std::getenv(kParentRuntime);
    // Each step needs the one before. The child gets a mount namespace of its own, and making the
    // whole tree private keeps its mounts from spreading back to the system's. The directory is
    // then bound onto itself, because only a mount point can be remounted read-only. Without the
    // rights for this the test is skipped, not failed.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir, dir, nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace of our own here";
    setenv("XDG_RUNTIME_DIR", dir, 1);
    // Proves the set-up before the program is tried: on a writable directory the lock would simply
    // be made and the checks below would fail for the wrong reason.
    ASSERT_NE(::mkdir((std::string(dir) + "/probe").c_str(), 0700), 0) << "the directory is writable";
    expectStartsWithoutALock();
}

TEST_F(AppTest, NoSoundOutputEndsTheProgramWithAWarning)
{
    platform::overrideOutputAvailable(false);
    startApp();
    EXPECT_FALSE(startup_->run);
    EXPECT_EQ(startup_->exitCode, 0);
    // The refusal comes before any window is made, as it does for a second instance.
    EXPECT_EQ(state().windows.main, 0u);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    EXPECT_EQ(prompter().boxes()[0].caption, "No Sound Card or Drivers Installed");
    EXPECT_EQ(prompter().boxes()[0].text,
              "No Sound Card and/or related audio drivers are currently installed in this system."
              "  Please install according to manufacturer's instructions and retry Ardeko.");
    EXPECT_EQ(prompter().boxes()[0].icon, platform::Icon::Warning);
    EXPECT_TRUE(prompter().beepBefore(0));
}

TEST_F(AppTest, ExitEndsTheMessageLoopWithCodeZero)
{
    startApp();
    // Posted and not sent, so that Exit waits in the queue until the message loop takes it out and
    // ends by it.
    platform::postMessage(state().windows.main, platform::Message::command(cmd::Exit));
    EXPECT_EQ(runMessageLoopAndFinish(), 0);
    EXPECT_FALSE(platform::isWindow(state().windows.main));
    // The tool windows go with the main window.
    EXPECT_FALSE(platform::isWindow(state().windows.compressedView));
}

TEST_F(AppTest, ClosingFromTheSystemMenuActsAsExitUnlessAModeForbidsIt)
{
    startApp();
    const Hwnd main = state().windows.main;
    const auto close = platform::Message::sysCommand(platform::SysCommand::Close);
    // Pointers to the flags let the loop set one mode at a time, so each of the three must forbid
    // the closing by itself.
    for (bool Activity::*mode : {&Activity::recording, &Activity::zoomLeft, &Activity::zoomRight}) {
        state().activity.*mode = true;
        platform::sendMessage(main, close);
        EXPECT_TRUE(platform::isWindow(main));
        // Cleared before the next pass, and after the last one, so that the close below meets no
        // mode at all.
        state().activity.*mode = false;
    }
    platform::sendMessage(main, close);
    EXPECT_FALSE(platform::isWindow(main));
}

TEST_F(AppTest, SystemCommandFilter)
{
    startApp();
    const Hwnd main = state().windows.main;
    using platform::SysCommand;

    state().activity.recording = true;
    // Refused while recording is on; the same message is sent again below with the flag off and
    // then works.
    platform::sendMessage(main, platform::Message::sysCommand(SysCommand::Minimize));
    EXPECT_FALSE(platform::isMinimized(main));
    state().activity.recording = false;

    // Set by hand so that the minimising can be seen to clear it.
    marksToSetUp().positionIndicated = true;
    platform::sendMessage(main, platform::Message::sysCommand(SysCommand::Minimize));
    EXPECT_TRUE(platform::isMinimized(main));
    EXPECT_FALSE(marksToSetUp().positionIndicated);

    platform::sendMessage(main, platform::Message::sysCommand(SysCommand::Restore));
    EXPECT_FALSE(platform::isMinimized(main));
    // Restore has just taken the window out of the minimised state, so Maximize is ignored and the
    // window stays as it is.
    platform::sendMessage(main, platform::Message::sysCommand(SysCommand::Maximize));
    EXPECT_FALSE(platform::isMaximized(main)) << "maximise is only honoured from minimised";
}

TEST_F(AppTest, ModalGuardDoesNotNest)
{
    startApp();
    const WindowHandles& w = state().windows;
    const Hwnd six[] = {w.main, w.compressedView, w.expandedView, w.manipControls, w.attributes,
                        w.clipFileWindow};
    disableWindows();
    // The second call adds nothing that would have to be undone: one enableWindows() gives all six
    // windows back. The busy cursor, by contrast, counts its calls.
    disableWindows();
    for (Hwnd h : six) EXPECT_FALSE(platform::isWindowEnabled(h));
    enableWindows();
    for (Hwnd h : six) EXPECT_TRUE(platform::isWindowEnabled(h));
}

// A box inside a guard already on leaves it on; the program's box lifts its own.
TEST_F(AppTest, BoxInsideAGuardLeavesTheGuardOn)
{
    startApp();
    const Hwnd main = state().windows.main;
    disableWindows();
    // The answer is laid ready before the box comes up, since the call returns only with an
    // answer.
    prompter().answer(platform::Answer::Yes);
    EXPECT_EQ(reportMessageInsideGuard("Inside", "Text", platform::Icon::Error, Beep::Yes,
                                       platform::Buttons::YesNo, state().windows.expandedView),
              platform::Answer::Yes);
    // The guard was on before the box, so it is still on after it; whoever put it on has to lift
    // it.
    EXPECT_FALSE(platform::isWindowEnabled(main));
    EXPECT_TRUE(prompter().beepBefore(0));
    EXPECT_EQ(prompter().lastBox().owner, state().windows.expandedView);
    EXPECT_EQ(prompter().lastBox().buttons, platform::Buttons::YesNo);
    // ReportMessage, unlike the call above, ends with the windows enabled, even though the guard
    // was already on when it was called.
    ReportMessage("Own", "Text", platform::Icon::Information, Beep::No);
    EXPECT_TRUE(platform::isWindowEnabled(main));
    // Boxes are counted from 0, so this asks about the second one, which was shown with Beep::No.
    EXPECT_FALSE(prompter().beepBefore(1));
    EXPECT_EQ(prompter().lastBox().owner, 0u);
}

TEST_F(AppTest, BusyCursorNests)
{
    startApp();
    const platform::CursorId before = platform::currentCursor();
    showBusyCursor();
    showBusyCursor();
    // The depth goes 1, 2, 1: after one hide of two the hourglass still has to stand, and the
    // second hide brings the earlier cursor back.
    hideBusyCursor();
    EXPECT_EQ(platform::currentCursor(), platform::kHourglassCursor);
    hideBusyCursor();
    EXPECT_EQ(platform::currentCursor(), before);
    EXPECT_EQ(state().activity.busyDepth, 0);
}

// A scope left early takes its hourglass down; one hidden sooner does not hide twice and
// so cannot take down an outer one.
TEST_F(AppTest, BusyCursorScopeEndsWithItsScope)
{
    startApp();
    const platform::CursorId before = platform::currentCursor();
    {
        const BusyCursorScope outer;
        for (int pass = 0; pass < 2; ++pass) {
            BusyCursorScope inner;
            // The destructor runs on continue as well and brings the depth from 2 back to 1.
            if (pass == 0) continue;  // left early
            // Takes the depth to 1 at once. The destructor at the end of the pass must not count
            // down again, or the outer scope would lose its hourglass and the depth would be 0
            // below.
            inner.hide();
            EXPECT_EQ(state().activity.busyDepth, 1);
        }
        EXPECT_EQ(platform::currentCursor(), platform::kHourglassCursor);
        EXPECT_EQ(state().activity.busyDepth, 1);
    }
    EXPECT_EQ(platform::currentCursor(), before);
    EXPECT_EQ(state().activity.busyDepth, 0);
}

// The real program, killed as it runs: it leaves nothing in the temporary directory of the
// system, and its run directory goes with the next start.
TEST(KilledProgramTest, LeavesNothingInTmpAndItsRunGoesWithTheNextStart)
{
    // An empty directory stands in for the system's temporary one, so whatever the program puts
    // there shows up at once.
    const test::TempDir tmp;
    const std::string savedTmp = std::getenv("TMPDIR");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // The test process has a run directory of its own; its parent is where the runs of the program
    // lie side by side.
    const fs::path cache = fs::path(platform::tempDirectory()).parent_path();
    // Holds what is there already, this process's own run included, so the checks below look at
    // the difference only.
    const std::set<std::string> before = test::namesIn(cache);
    {
        test::ChildProgram program(ARDEKO_PROGRAM, {});
        // Running once its run directory and the directory's lock are there.
        for (int waited = 0; waited < 10000 && test::namesIn(cache).size() < before.size() + 2; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Two names more than before, the run directory and its lock. Had they not come within the
        // ten seconds, the rest would prove nothing.
        ASSERT_EQ(test::namesIn(cache).size(), before.size() + 2) << "no run directory of the program's own";
    }  // killed here
    // Put back before the clean-up below, which should work in the usual surroundings again.
    setenv("TMPDIR", savedTmp.c_str(), 1);
    EXPECT_EQ(test::namesIn(tmp.path()), std::set<std::string>{});
    // Does here what the next start would do: it clears away the runs whose process has ended. The
    // run of this process is still alive and has to stay.
    EXPECT_TRUE(test::finishEndedRuns());
    EXPECT_EQ(test::namesIn(cache), before);
}

}  // namespace
}  // namespace ardeko
