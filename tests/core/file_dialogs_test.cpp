/*
 * Tests eight file dialogs, first as the requests they send and then as real dialogs worked by
 * simulated clicks and keys. A table row holds what is expected of one dialog, and both
 * parameterized suites run over that same table. The base fixture builds the windows a dialog may
 * disable and installs a test prompter, which records requests and message boxes and hands back
 * queued answers. A derived fixture has the prompter show the real dialogs over a temporary
 * directory that it makes current. Because a real dialog blocks its caller until it closes, the
 * steps that work it must be queued before the dialog function is called.
 */
#include "audio/midi_panel.h"
#include "core/file_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/dialog.h"
#include "platform/windows/prompter.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_prompter.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
namespace item = platform::file_dialog;
using platform::FileDialogMode;
using platform::FileFilter;
using platform::Rect;

// Names which windows are still disabled once a dialog function has returned. ModalGuard means the
// main window and the five views but not the MIDI panel, MainAndMidiPanel means those two but no
// view, and None leaves them all enabled.
enum class DisabledWindows { ModalGuard, MainAndMidiPanel, None };

// One row of expectations, read both by the tests that look at the recorded request and by the
// test that shows the dialog for real. A field added here must be filled in every row of kCases,
// in this order, since the rows are positional.
struct DialogCase {
    const char* name;
    // A plain function pointer, so a row that needs a further argument can supply it through a
    // lambda, provided that the lambda captures nothing.
    bool (*dialog)(FileChoice&);
    FileDialogMode mode;
    const char* caption;
    const char* fileNameLabel;
    const char* fileTypeLabel;
    // The order counts: the first filter is the one selected when the dialog opens, and its
    // pattern is what the file name field then holds.
    std::vector<FileFilter> filters;
    const char* defaultExtension;
    bool confirmOverwrite;
    DisabledWindows guard;
    bool midiLayout;                  // Open Midi File's template stands elsewhere
    std::vector<std::string> listed;  // what the first filter lists of the fixture's files
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogCase. A failure then shows the row's name instead of a dump of its bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// Turns a position and a size into the corner form of Rect: at(67, 30, 233, 203) gives the corners
// 67, 30 and 300, 233.
constexpr Rect at(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }

// The filter and listing vectors must stay above kCases. They are initialized at run time in the
// order they are written, and the table copies them while it is being built.
const std::vector<FileFilter> kWave = {{"WaveFiles (*.wav)", "*.wav"},
                                       {"ClipAreas (*.cpa)", "*.cpa"}};
const std::vector<FileFilter> kMidi = {{"MIDI Files (*.mid)", "*.mid"},
                                       {"RMI Files (*.rmi)", "*.rmi"}};
const std::vector<FileFilter> kClipFile = {{"ClipFiles (*.cpf)", "*.cpf"}};

// LOUD.WAV belongs here because a pattern matches in any case. The fixture's .hidden.wav, the file
// inside sub and the directory takes.wav all match *.wav by name too, yet must not be listed.
const std::vector<std::string> kWaveListed = {"LOUD.WAV", "quiet.wav"};
const std::vector<std::string> kMidiListed = {"tune.MID"};
const std::vector<std::string> kClipFileListed = {"drums.cpf"};

// The Open Midi File row looks up the panel's handle inside its lambda, at the time of the call.
// The table is built before a fixture has created any window, so a handle stored in the row would
// be stale.
const DialogCase kCases[] = {
    {"OpenWaveFile", openWaveFileDialog, FileDialogMode::Open, "Open WaveFile",
     "Wave&File Name: ", "Audio File &Type:", kWave, "wav", false,
     DisabledWindows::ModalGuard, false, kWaveListed},
    {"RecordWaveFileAs", recordWaveFileAsDialog, FileDialogMode::Save, "Record WaveFile As",
     "Wave&File Name: ", "Audio File &Type:", kWave, "wav", true,
     DisabledWindows::ModalGuard, false, kWaveListed},
    {"OpenMidiFile", [](FileChoice& c) { return openMidiFileDialog(midiPanelWindows().midiPanel, c); },
     FileDialogMode::Open, "Open Midi File",
     "Midi &File Name: ", "Audio File &Type:", kMidi, "mid", false,
     DisabledWindows::MainAndMidiPanel, true, kMidiListed},
    {"DeleteWaveFile", deleteWaveFileDialog, FileDialogMode::Open, "Delete WaveFile",
     "Wave&File Name: ", "Audio File &Type:", {kWave.front()}, "wav", false,
     DisabledWindows::ModalGuard, false, kWaveListed},
    {"DeleteMidiFile", deleteMidiFileDialog, FileDialogMode::Open, "Delete MIDI File",
     "&MIDI File Name: ", "Audio File &Type:", kMidi, "mid", false,
     DisabledWindows::ModalGuard, false, kMidiListed},
    {"MixWaveFile", mixWaveFileDialog, FileDialogMode::Open, "Mix WaveFile", "Wave&File Name: ",
     "Audio File &Type:", kWave, "wav", false, DisabledWindows::None, false, kWaveListed},
    {"OpenClipFile", openClipFileDialog, FileDialogMode::Open, "Open ClipFile",
     "Clip&File Name: ", "File &Type:", kClipFile, "cpf", false, DisabledWindows::ModalGuard, false,
     kClipFileListed},
    {"DeleteClipFile", deleteClipFileDialog, FileDialogMode::Open, "Delete ClipFile",
     "Clip&File Name: ", "File &Type:", kClipFile, "cpf", false, DisabledWindows::ModalGuard, false,
     kClipFileListed},
};

// Returns the text of the first item with this id. A missing item gives a text that names the id,
// so the comparison fails with a readable message instead of stopping the test.
std::string itemText(const platform::DialogTemplate& dialogTemplate, int id)
{
    for (const platform::DialogItem& i : dialogTemplate.items)
        if (i.id == id) return i.text;
    return "<no item " + std::to_string(id) + ">";
}

// Reads the entries in the order the list shows them, so comparing the result with a vector checks
// the sorting as well as the contents.
std::vector<std::string> listEntries(Hwnd list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < platform::listCount(list); ++i) entries.push_back(platform::listText(list, i));
    return entries;
}

// The same for a drop-down, whose order matters because the tests choose file types by index.
std::vector<std::string> dropDownEntries(Hwnd box)
{
    std::vector<std::string> entries;
    for (int i = 0; i < platform::dropDownCount(box); ++i)
        entries.push_back(platform::dropDownText(box, i));
    return entries;
}

// Works the dialog once it is up; a dialog the steps leave open is ended, so that a
// failing test cannot hang.
void whenDialogIsUp(std::function<void(Hwnd)> steps, int triesLeft = 100)
{
    // The steps are copied into the callback because it runs after this function has returned.
    // What the steps themselves capture by reference must live until the dialog call returns,
    // which holds when both stand in the same scope.
    platform::runWhenIdle([steps, triesLeft] {
        const Hwnd dialog = platform::activeDialog();
        // Idle time can come before the dialog exists, so the callback queues itself again with
        // one try fewer. Starting from 100 it looks at most 101 times, then falls through to the
        // assertion, so the retries cannot go on for ever.
        if (!dialog && triesLeft > 0) return whenDialogIsUp(steps, triesLeft - 1);
        // A failed assertion leaves just this callback, not the test, and the steps are then not
        // run on a null handle.
        ASSERT_NE(dialog, 0u) << "no dialog came";
        steps(dialog);
        // The check waits for another idle moment so that a close begun by the last step can
        // finish first. It also runs when a failed assertion cut the steps short.
        platform::runWhenIdle([dialog] {
            // Compares handles, so a different dialog that has come up since is not ended by
            // mistake.
            if (platform::activeDialog() != dialog) return;
            ADD_FAILURE() << "the dialog was left open";
            platform::endDialog(dialog, -1);
        });
    });
}

// The test windows need no behaviour of their own, as the tests ask just whether they are enabled,
// so every message gets the default handling.
long plainProc(platform::Hwnd window, const platform::Message& message)
{
    return platform::defWindowProc(window, message);
}

// The windows a guard can touch: the main window, the five view windows and the MIDI
// Control Panel, all enabled.
class GuardedWindowsTest : public ::testing::Test {
protected:
    // The order matters: the state is cleared before new handles are put into it, the classes
    // exist before windows are made from them, and the main window comes first because the other
    // six are created with its handle.
    void SetUp() override
    {
        resetProgramState();
        ASSERT_TRUE(platform::registerClass({"DialogTestMain", plainProc, platform::kWhite}));
        ASSERT_TRUE(platform::registerClass({"DialogTestTool", plainProc, platform::kWhite}));
        WindowHandles& w = state().windows;
        w.main = platform::createWindow(
            {"DialogTestMain", "main", platform::WindowKind::Main, {0, 0, 640, 480}, 0, true});
        ASSERT_NE(w.main, 0u);
        // Goes through pointers to the handle fields, so each new window is stored directly in the
        // shared state where expectGuard reads it back.
        for (Hwnd* tool : {&w.compressedView, &w.expandedView, &w.manipControls, &w.attributes,
                           &w.clipFileWindow, &midiPanelWindows().midiPanel}) {
            *tool = platform::createWindow({"DialogTestTool", "tool", platform::WindowKind::Tool,
                                            {10, 50, 110, 150}, w.main, true});
            ASSERT_NE(*tool, 0u);
        }
    }

    // The program state is reset last because the main window's handle is read from it. Pending
    // messages are worked off while the window classes are still registered.
    void TearDown() override
    {
        platform::destroyWindow(state().windows.main);
        platform::processPendingMessages();
        platform::unregisterAllClasses();
        resetProgramState();
    }

    // Called after the dialog function has returned, so it checks what that function leaves behind
    // and not what holds while the dialog is up. For MainAndMidiPanel it expects the main window
    // and the panel disabled and the five views enabled.
    void expectGuard(DisabledWindows guard)
    {
        const WindowHandles& w = state().windows;
        const bool guarded = guard == DisabledWindows::ModalGuard;
        EXPECT_EQ(platform::isWindowEnabled(w.main), guard == DisabledWindows::None);
        for (Hwnd view :
             {w.compressedView, w.expandedView, w.manipControls, w.attributes, w.clipFileWindow})
            EXPECT_EQ(platform::isWindowEnabled(view), !guarded);
        EXPECT_EQ(platform::isWindowEnabled(midiPanelWindows().midiPanel),
                  guard != DisabledWindows::MainAndMidiPanel);
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it is in place
    // for the whole life of the windows.
    test::ScopedTestPrompter prompter_;
};

// The parameter interface is added here and not in the base, so the base can also serve fixtures
// whose tests take no parameter.
class FileDialogsTest : public GuardedWindowsTest,
                        public ::testing::WithParamInterface<DialogCase> {};

// Looks at the request alone. The result of the dialog call is ignored here, since the next two
// tests cover cancelling and confirming.
TEST_P(FileDialogsTest, AsksWithItsOwnCaptionLabelsFiltersAndExtension)
{
    const DialogCase& c = GetParam();
    FileChoice choice;
    c.dialog(choice);

    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(prompter_->dialogs().size(), 1u);
    const platform::FileDialogRequest& r = prompter_->dialogs().front();
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_EQ(itemText(r.dialogTemplate, item::kFileNameLabel), c.fileNameLabel);
    EXPECT_EQ(itemText(r.dialogTemplate, item::kFileTypeLabel), c.fileTypeLabel);
    // The sizes have to agree before the loop indexes both lists with the same counter.
    ASSERT_EQ(r.filters.size(), c.filters.size());
    for (std::size_t i = 0; i < c.filters.size(); ++i) {
        EXPECT_EQ(r.filters[i].description, c.filters[i].description);
        EXPECT_EQ(r.filters[i].pattern, c.filters[i].pattern);
    }
    EXPECT_EQ(r.defaultExtension, c.defaultExtension);
    EXPECT_EQ(r.confirmOverwrite, c.confirmOverwrite);
    EXPECT_EQ(r.directory, "") << "starts in the current directory";
}

TEST_P(FileDialogsTest, CancelReturnsFalseWithAnEmptyChoiceAndLeavesItsGuard)
{
    const DialogCase& c = GetParam();
    // Starts with an old choice, so the empty strings below prove that the dialog function clears
    // it and does not merely leave it alone.
    FileChoice choice{"/somewhere/old.wav", "old.wav"};
    // The prompter's reply is set before the call, because the dialog function asks for it while
    // it runs.
    prompter_->cancelFileDialog();

    EXPECT_FALSE(c.dialog(choice));
    EXPECT_EQ(choice.path, "");
    EXPECT_EQ(choice.title, "");
    expectGuard(c.guard);
}

TEST_P(FileDialogsTest, ConfirmedFileFillsPathAndTitleEvenWhenItDoesNotExist)
{
    const DialogCase& c = GetParam();
    test::TempDir dir;
    // The file is never created and its extension belongs to no filter, so the test shows that the
    // dialog function passes on what the prompter returns without checking either.
    const std::string path = dir.file("missing.dat");
    prompter_->chooseFile(path);

    FileChoice choice;
    EXPECT_TRUE(c.dialog(choice));
    EXPECT_EQ(choice.path, path);
    EXPECT_EQ(choice.title, "missing.dat");
    expectGuard(c.guard);
}

// The dialogs shown for real, over the fixture's directory, which is current.
class RealFileDialogTest : public GuardedWindowsTest {
protected:
    void SetUp() override
    {
        GuardedWindowsTest::SetUp();
        prompter_->showRealFileDialogs();
        // Each name has a part to play: two cases of one extension, a second type for both wave
        // and MIDI, an unrelated file, a hidden one and one in a subdirectory that must not show
        // from above.
        for (const char* name : {"LOUD.WAV", "quiet.wav", "bell.cpa", "tune.MID", "song.rmi",
                                 "drums.cpf", "notes.txt", ".hidden.wav", "sub/inner.wav"}) {
            // Needed for sub/inner.wav, whose directory does not exist yet; for the other names it
            // finds the directory already there.
            fs::create_directories(fs::path(dir_.file(name)).parent_path());
            test::writeFile(dir_.file(name), {1, 2, 3});
        }
        fs::create_directory(dir_.path() / "takes.wav");  // a directory is no file
        // The temporary path may lead through a symbolic link, while the current directory is
        // reported with links resolved. Without the canonical form the comparisons with home_
        // could fail for the same directory.
        home_ = fs::canonical(dir_.path());
        // The dialogs start in the current directory, which belongs to the whole process. Tests
        // that move it within a loop must bring it back themselves.
        fs::current_path(home_);
    }

    test::TempDir dir_;
    // The resolved spelling of dir_'s path; expected results are built from this one.
    fs::path home_;
};

class RealFileDialogsTest : public RealFileDialogTest,
                            public ::testing::WithParamInterface<DialogCase> {};

TEST_P(RealFileDialogsTest, ShowsItsTemplateOverTheCurrentDirectory)
{
    const DialogCase& c = GetParam();
    // Both rectangles are in dialog units and are converted to pixels before comparing. The OK
    // button's left edge, 57 or 59, is less than the dialog's own 67, so a control's frame is
    // measured from its dialog and not from the screen.
    const Rect place = c.midiLayout ? at(67, 64, 233, 173) : at(67, 30, 233, 203);
    const Rect ok = c.midiLayout ? at(59, 155, 50, 14) : at(57, 184, 50, 14);
    whenDialogIsUp([&](Hwnd dialog) {
        const auto text = [dialog](int id) { return platform::windowText(platform::dialogItem(dialog, id)); };
        EXPECT_EQ(platform::windowText(dialog), c.caption);
        EXPECT_EQ(platform::windowFrame(dialog), platform::dialogUnitsToPixels(place));
        EXPECT_EQ(platform::windowFrame(platform::dialogItem(dialog, item::kOk)),
                  platform::dialogUnitsToPixels(ok));
        EXPECT_EQ(text(item::kFileNameLabel), c.fileNameLabel);
        EXPECT_EQ(text(item::kFileTypeLabel), c.fileTypeLabel);
        // The directories label has the id -1, so it is looked up by that number and not by a
        // named constant.
        EXPECT_EQ(text(-1), "Disk &Directories:");
        EXPECT_EQ(text(item::kDrivesLabel), "Available Disk Dri&ves:");
        EXPECT_EQ(text(item::kOk), "OK");
        EXPECT_EQ(text(item::kCancel), "Cancel");

        const Hwnd types = platform::dialogItem(dialog, item::kFileType);
        std::vector<std::string> descriptions;
        for (const FileFilter& filter : c.filters) descriptions.push_back(filter.description);
        EXPECT_EQ(dropDownEntries(types), descriptions);
        EXPECT_EQ(platform::dropDownCurSel(types), 0);
        EXPECT_EQ(text(item::kFileName), c.filters.front().pattern);
        EXPECT_EQ(platform::focusWindow(), platform::dialogItem(dialog, item::kFileName));
        EXPECT_EQ(listEntries(platform::dialogItem(dialog, item::kFileList)), c.listed);

        // Compares just the end of the shown path with the last component of home_, which leaves
        // open how the part before it is displayed.
        EXPECT_TRUE(text(item::kDirectory).ends_with(home_.filename().string()))
            << text(item::kDirectory);
        // The parent and the root come before the subdirectories. The directory takes.wav turns up
        // here, although its name matches the wave filter.
        EXPECT_EQ(listEntries(platform::dialogItem(dialog, item::kDirectoryList)),
                  (std::vector<std::string>{"[..]", "[/]", "[sub]", "[takes.wav]"}));
        const Hwnd drives = platform::dialogItem(dialog, item::kDrives);
        ASSERT_GE(platform::dropDownCount(drives), 1);
        EXPECT_EQ(platform::dropDownText(drives, 0), "/");
        const std::string drive = platform::dropDownText(drives, platform::dropDownCurSel(drives));
        // The selected drive must contain the current directory. The added slash makes the match
        // end at a whole component: a drive /tm does not pass for /tmp/x, while /tmp does.
        EXPECT_TRUE(drive == "/" || home_.string().starts_with(drive + "/")) << drive;

        // Closes the dialog, which lets the blocked call below return false.
        platform::clickControl(platform::dialogItem(dialog, item::kCancel));
    });
    FileChoice choice{"/somewhere/old.wav", "old.wav"};
    EXPECT_FALSE(c.dialog(choice));
    EXPECT_EQ(choice.path, "");
    EXPECT_EQ(fs::current_path(), home_);
    expectGuard(c.guard);
}

// What the user types into the file name field, and what Open WaveFile then chooses.
TEST_F(RealFileDialogTest, TypedNamesTakeTheDefaultExtensionAndAnyCase)
{
    test::TempDir elsewhere;
    // Made canonical for the same reason as home_, since it is compared with the current directory
    // afterwards.
    const fs::path far = fs::canonical(elsewhere.path());
    // The directory is expected twice over: as the front part of the chosen path and as the
    // current directory once the dialog has closed.
    struct Case {
        std::string typed;
        fs::path directory;
        std::string title;
        bool pressReturn;
    };
    // A name without an extension gets wav, so quiet becomes quiet.wav. Then loud becomes
    // loud.wav, which does not exist in that spelling, and the existing LOUD.WAV is taken. The
    // result carries the spelling on disk, as sub/INNER gives inner.wav.
    const Case cases[] = {
        {"newtake", home_, "newtake.wav", true},  // need not exist
        {"quiet", home_, "quiet.wav", false},
        {"loud.wav", home_, "LOUD.WAV", true},
        {"loud", home_, "LOUD.WAV", true},  // a file of the old upper-case extension
        {"raw.", home_, "raw", true},  // a final dot: no extension
        {"sub/INNER", home_ / "sub", "inner.wav", true},
        {(far / "far.wav").string(), far, "far.wav", true},  // a full path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A confirmed dialog leaves its directory current, so after sub/INNER the next round would
        // otherwise start in sub.
        fs::current_path(home_);
        whenDialogIsUp([&](Hwnd dialog) {
            const Hwnd name = platform::dialogItem(dialog, item::kFileName);
            platform::setWindowText(name, c.typed);
            // Return in the name field and a click on OK must lead to the same result, so the
            // cases use both.
            if (c.pressReturn) {
                platform::setFocus(name);
                platform::keyInput(platform::Key::Return);
            } else {
                platform::clickControl(platform::dialogItem(dialog, item::kOk));
            }
        });
        FileChoice choice;
        ASSERT_TRUE(openWaveFileDialog(choice));
        EXPECT_EQ(choice.path, (c.directory / c.title).string());
        EXPECT_EQ(choice.title, c.title);
        EXPECT_EQ(fs::current_path(), c.directory);
    }
    // Covers all the rounds together: even newtake, which does not exist, was accepted without a
    // message.
    EXPECT_TRUE(prompter_->boxes().empty());
}

TEST_F(RealFileDialogTest, DirectoriesFileTypesAndPatternsChangeTheList)
{
    whenDialogIsUp([&](Hwnd dialog) {
        const Hwnd directories = platform::dialogItem(dialog, item::kDirectoryList);
        const Hwnd files = platform::dialogItem(dialog, item::kFileList);
        const Hwnd name = platform::dialogItem(dialog, item::kFileName);
        // Finds an entry's index by its text in the list as it stands now, because the indices
        // change with every directory entered. A missing text gives the number of entries, one
        // past the last.
        const auto entry = [directories](const std::string& text) {
            const auto entries = listEntries(directories);
            return int(std::find(entries.begin(), entries.end(), text) - entries.begin());
        };

        // Entering a directory changes the process's current directory at once, before anything is
        // confirmed.
        platform::doubleClickListItem(directories, entry("[sub]"));
        EXPECT_EQ(fs::current_path(), home_ / "sub");
        EXPECT_TRUE(platform::windowText(platform::dialogItem(dialog, item::kDirectory)).ends_with("/sub"));
        EXPECT_EQ(listEntries(files), std::vector<std::string>{"inner.wav"});
        EXPECT_EQ(listEntries(directories), (std::vector<std::string>{"[..]", "[/]"}));
        platform::doubleClickListItem(directories, entry("[..]"));
        EXPECT_EQ(fs::current_path(), home_);

        // Index 1 is the second wave filter. Choosing it puts its pattern into the name field and
        // refills the file list.
        platform::chooseDropDownItem(platform::dialogItem(dialog, item::kFileType), 1);
        EXPECT_EQ(platform::windowText(name), "*.cpa");
        EXPECT_EQ(listEntries(files), std::vector<std::string>{"bell.cpa"});

        // A typed pattern replaces the filter's own and also ignores case, so *.TXT finds
        // notes.txt.
        platform::setWindowText(name, "*.TXT");
        platform::setFocus(name);
        platform::keyInput(platform::Key::Return);
        EXPECT_EQ(platform::activeDialog(), dialog) << "a pattern only lists";
        EXPECT_EQ(listEntries(files), std::vector<std::string>{"notes.txt"});

        platform::setWindowText(name, "sub");
        platform::setFocus(name);
        platform::keyInput(platform::Key::Return);
        EXPECT_EQ(fs::current_path(), home_ / "sub") << "a typed directory is entered";
        // After the directory is entered the field goes back to the last pattern in use, the typed
        // *.TXT, and not to that of the selected file type.
        EXPECT_EQ(platform::windowText(name), "*.TXT");
        platform::listSetCurSel(directories, entry("[..]"));
        platform::setFocus(directories);
        platform::keyInput(platform::Key::Return);
        EXPECT_EQ(fs::current_path(), home_) << "Return on a directory enters it";

        // Brings back the *.wav listing. With *.TXT still in force the list would hold one entry
        // and index 1 would not exist.
        platform::chooseDropDownItem(platform::dialogItem(dialog, item::kFileType), 0);
        platform::doubleClickListItem(files, 1);  // quiet.wav, after LOUD.WAV
    });
    FileChoice choice;
    ASSERT_TRUE(openWaveFileDialog(choice));
    EXPECT_EQ(choice.path, (home_ / "quiet.wav").string());
    EXPECT_EQ(choice.title, "quiet.wav");
}

// Escape, Cancel, the title bar's close: nothing chosen and the directory the dialog
// started in is current again, wherever the user went.
TEST_F(RealFileDialogTest, CancelLeavesTheCurrentDirectoryAsItWas)
{
    // Each entry closes the dialog in its own way, and the loop expects the same outcome from all
    // three.
    const std::function<void(Hwnd)> cancels[] = {
        [](Hwnd dialog) {
            platform::setFocus(platform::dialogItem(dialog, item::kFileName));
            platform::keyInput(platform::Key::Escape);
        },
        [](Hwnd dialog) { platform::clickControl(platform::dialogItem(dialog, item::kCancel)); },
        [](Hwnd dialog) {
            platform::requestFromWindowManager(dialog, platform::SysCommand::Close);
        },
    };
    for (const auto& cancel : cancels) {
        whenDialogIsUp([&](Hwnd dialog) {
            const Hwnd drives = platform::dialogItem(dialog, item::kDrives);
            // Entry 0 is the root, so the user has truly left the starting directory before
            // cancelling; otherwise the last check would pass without anything being restored.
            platform::chooseDropDownItem(drives, 0);
            EXPECT_EQ(fs::current_path(), fs::path("/"));
            EXPECT_EQ(platform::dropDownCurSel(drives), 0);
            EXPECT_EQ(platform::listText(platform::dialogItem(dialog, item::kDirectoryList), 0),
                      "[/]") << "the root has no parent";
            cancel(dialog);
        });
        FileChoice choice;
        EXPECT_FALSE(openClipFileDialog(choice));
        EXPECT_EQ(fs::current_path(), home_);
    }
}

TEST_F(RealFileDialogTest, RecordWaveFileAsAsksBeforeReplacingAFile)
{
    // The answers are used in the order they are queued: No goes to the Return below and Yes to
    // the click on OK.
    prompter_->answer(platform::Answer::No);
    prompter_->answer(platform::Answer::Yes);
    whenDialogIsUp([&](Hwnd dialog) {
        const Hwnd name = platform::dialogItem(dialog, item::kFileName);
        platform::setWindowText(name, "quiet");
        platform::setFocus(name);
        platform::keyInput(platform::Key::Return);
        // The box has been answered by the time keyInput returns, so its record can be counted
        // here while the dialog is still up.
        ASSERT_EQ(prompter_->boxes().size(), 1u);
        EXPECT_EQ(platform::activeDialog(), dialog) << "No keeps the dialog open";
        platform::clickControl(platform::dialogItem(dialog, item::kOk));
    });
    FileChoice choice;
    ASSERT_TRUE(recordWaveFileAsDialog(choice));
    EXPECT_EQ(choice.path, (home_ / "quiet.wav").string());
    ASSERT_EQ(prompter_->boxes().size(), 2u);
    for (const platform::MessageBoxRequest& box : prompter_->boxes()) {
        EXPECT_EQ(box.caption, "Record WaveFile As");
        // The box names the completed file, quiet.wav, although just quiet was typed.
        EXPECT_EQ(box.text, "quiet.wav already exists.\nDo you want to replace it?");
        EXPECT_EQ(box.icon, platform::Icon::Warning);
        EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
        EXPECT_NE(box.owner, 0u) << "on the dialog";
    }
    EXPECT_EQ(prompter_->beeps(), 0);

    // A new name, or an existing one in a dialog that opens, asks nothing.
    for (bool (*dialog)(FileChoice&) : {recordWaveFileAsDialog, openWaveFileDialog}) {
        whenDialogIsUp([&](Hwnd up) {
            const Hwnd name = platform::dialogItem(up, item::kFileName);
            // The saving dialog gets a name that does not exist and the opening one a name that
            // does, so neither has reason to ask.
            platform::setWindowText(name, dialog == openWaveFileDialog ? "quiet" : "newtake");
            platform::setFocus(name);
            platform::keyInput(platform::Key::Return);
        });
        EXPECT_TRUE(dialog(choice));
    }
    // Still the two boxes from the first part, so neither of the later dialogs added one.
    EXPECT_EQ(prompter_->boxes().size(), 2u);
}

// A typed name means the file written exactly so, else its one twin in another case;
// among twins none of which is exact the dialog names them and stays open.
TEST_F(RealFileDialogTest, NamesThatDifferOnlyInCaseMeanOneFileOrAreAskedAgain)
{
    // Needs a file system that tells case apart; elsewhere the second write would replace the
    // first. The different contents let the end of the test tell the twins apart.
    test::writeFile(dir_.file("take.wav"), {1});
    test::writeFile(dir_.file("TAKE.WAV"), {2});
    struct Case {
        const char* typed;
        const char* chosen;  // empty: asked again
    };
    // For take the completed name take.wav exists exactly, so its twin TAKE.WAV does not matter.
    // Take becomes Take.wav, which matches both twins but neither exactly, so nothing can be
    // chosen.
    for (const Case& c : {Case{"loud", "LOUD.WAV"}, Case{"take", "take.wav"},
                          Case{"TAKE.WAV", "TAKE.WAV"}, Case{"Take", ""}}) {
        SCOPED_TRACE(c.typed);
        // Drops the boxes recorded in earlier rounds, so that the count of one below belongs to
        // this round.
        prompter_->clear();
        const bool twins = *c.chosen == 0;
        // A single existing file brings the question about replacing it, which needs a Yes. The
        // twins bring a box with just an OK button.
        if (!twins) prompter_->answer(platform::Answer::Yes);
        whenDialogIsUp([&](Hwnd dialog) {
            const Hwnd name = platform::dialogItem(dialog, item::kFileName);
            platform::setWindowText(name, c.typed);
            platform::setFocus(name);
            platform::keyInput(platform::Key::Return);
            // With one file meant, the Return above has already closed the dialog, so its controls
            // must not be touched any more.
            if (!twins) return;
            EXPECT_EQ(listEntries(platform::dialogItem(dialog, item::kFileList)),
                      (std::vector<std::string>{"LOUD.WAV", "quiet.wav", "TAKE.WAV", "take.wav"}))
                << "listed in the order the box names them";
            EXPECT_EQ(platform::activeDialog(), dialog);
            EXPECT_EQ(platform::focusWindow(), name);
            platform::clickControl(platform::dialogItem(dialog, item::kCancel));
        });
        FileChoice choice;
        EXPECT_EQ(recordWaveFileAsDialog(choice), !twins);
        EXPECT_EQ(choice.path, twins ? "" : (home_ / c.chosen).string());
        ASSERT_EQ(prompter_->boxes().size(), 1u);
        const platform::MessageBoxRequest& box = prompter_->lastBox();
        EXPECT_EQ(box.caption, "Record WaveFile As");
        // The message repeats the typed case with the extension added, Take.wav, followed by the
        // twins in list order.
        EXPECT_EQ(box.text, twins ? "Several files have the name Take.wav in some case: TAKE.WAV, "
                                    "take.wav.  Type the name as one of them is written, or choose "
                                    "it from the list."
                                  : std::string(c.chosen) + " already exists.\nDo you want to replace it?");
        EXPECT_EQ(box.icon, platform::Icon::Warning);
        EXPECT_EQ(box.buttons, twins ? platform::Buttons::Ok : platform::Buttons::YesNo);
        EXPECT_NE(box.owner, 0u) << "on the dialog";
        EXPECT_EQ(prompter_->beeps(), 0);
    }
    // Choosing a name to record over writes nothing, even after a Yes: both files keep their
    // contents.
    EXPECT_EQ(test::readFile(dir_.file("take.wav")), std::vector<std::uint8_t>{1});
    EXPECT_EQ(test::readFile(dir_.file("TAKE.WAV")), std::vector<std::uint8_t>{2});
}

TEST_F(RealFileDialogTest, AMissingDirectoryIsNamedAndTheDialogStays)
{
    whenDialogIsUp([&](Hwnd dialog) {
        const Hwnd name = platform::dialogItem(dialog, item::kFileName);
        platform::setWindowText(name, "nowhere/take.wav");
        platform::setFocus(name);
        platform::keyInput(platform::Key::Return);
        EXPECT_EQ(platform::activeDialog(), dialog);
        // The name was refused as a whole, so no part of its path has been entered.
        EXPECT_EQ(fs::current_path(), home_);
        platform::clickControl(platform::dialogItem(dialog, item::kCancel));
    });
    FileChoice choice;
    EXPECT_FALSE(mixWaveFileDialog(choice));
    ASSERT_EQ(prompter_->boxes().size(), 1u);
    EXPECT_EQ(prompter_->lastBox().caption, "Mix WaveFile");
    // The typed relative path is reported in full, joined to the current directory.
    EXPECT_EQ(prompter_->lastBox().text, "The directory " + (home_ / "nowhere").string() + " does not exist.");
    EXPECT_EQ(prompter_->lastBox().icon, platform::Icon::Warning);
}

// A directory that cannot take the new file is refused as a missing one is, before the
// recording has been made into it.
TEST_F(RealFileDialogTest, RecordWaveFileAsRefusesADirectoryTheUserCannotWrite)
{
    // The permission bits set below do not hold back a root user, so the outcome depends on the
    // user this runs as. Where the call returns false, the rest of the test is skipped.
    if (!test::continueInChildProcessAs({})) return;
    fs::create_directory(home_ / "locked");
    // Read and execute allow the directory to be listed and entered, so what is refused is making
    // a new file in it.
    fs::permissions(home_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    whenDialogIsUp([&](Hwnd dialog) {
        const Hwnd name = platform::dialogItem(dialog, item::kFileName);
        platform::setWindowText(name, "locked/take.wav");
        platform::setFocus(name);
        platform::keyInput(platform::Key::Return);
        EXPECT_EQ(platform::activeDialog(), dialog);
        EXPECT_EQ(fs::current_path(), home_);
        // The second name goes to the same open dialog without setting the focus again, so Return
        // works only if the refusal left the focus in the name field.
        platform::setWindowText(name, "take.wav");
        platform::keyInput(platform::Key::Return);
    });
    FileChoice choice;
    EXPECT_TRUE(recordWaveFileAsDialog(choice));
    EXPECT_EQ(choice.path, (home_ / "take.wav").string());
    ASSERT_EQ(prompter_->boxes().size(), 1u);
    EXPECT_EQ(prompter_->lastBox().caption, "Record WaveFile As");
    EXPECT_EQ(prompter_->lastBox().text, "The directory " + (home_ / "locked").string() +
                                             " cannot be written.  Choose a directory where you "
                                             "can make files.");
    EXPECT_EQ(prompter_->lastBox().icon, platform::Icon::Warning);
    EXPECT_EQ(prompter_->beeps(), 0);
    // Gives the owner full access again before the fixture's temporary directory is cleaned up.
    fs::permissions(home_ / "locked", fs::perms::owner_all);
}

// The generator ends each test's name with the row's name, such as OpenWaveFile, in place of an
// index. GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EightDialogs, RealFileDialogsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the three request tests over the same eight rows, which makes 24 tests that need no real
// dialog.
INSTANTIATE_TEST_SUITE_P(EightDialogs, FileDialogsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardeko
