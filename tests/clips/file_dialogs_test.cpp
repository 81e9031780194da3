/*
 * Runs one set of checks over a table of file dialogs, where each row pairs a dialog function with
 * the request it must send and the windows it must leave disabled. The fixture builds a full set
 * of enabled windows in program state, and a scripted prompter stands in for the user, recording
 * requests and supplying the answer. Each test calls the row's function, then compares the
 * recorded request, or the returned choice and the window states, with that row. A new dialog
 * therefore needs a table row rather than new test code.
 */
#include "clips/file_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/prompter.h"
#include "platform/window.h"
#include "support/temp_dir.h"
#include "support/test_prompter.h"

namespace ardeko {
namespace {

using platform::FileDialogMode;
using platform::FileFilter;

// Which windows are disabled once a dialog has returned. ModalGuard covers the main window and the
// five views but not the MIDI panel; MainAndMidiPanel covers just the two it names, leaving the
// views enabled; None leaves all of them enabled.
enum class Guard { ModalGuard, MainAndMidiPanel, None };

struct DialogCase {
    const char* name;
    bool (*dialog)(FileChoice&);
    FileDialogMode mode;
    const char* caption;
    const char* fileNameLabel;
    const char* fileTypeLabel;
    std::vector<FileFilter> filters;
    const char* defaultExtension;
    bool confirmOverwrite;
    Guard guard;
};

// These lists must stay above kCases: they are built at run time in order of definition, and the
// table copies them.
const std::vector<FileFilter> kWave = {{"WaveFiles (*.wav)", "*.wav"},
                                       {"ClipAreas (*.cpa)", "*.cpa"}};
const std::vector<FileFilter> kMidi = {{"MIDI Files (*.mid)", "*.mid"},
                                       {"RMI Files (*.rmi)", "*.rmi"}};
const std::vector<FileFilter> kClipFile = {{"ClipFiles (*.cpf)", "*.cpf"}};

// Only the Save row expects overwrite confirmation. The DeleteWaveFile row takes just the first
// entry of kWave, so it expects one filter where the other wave rows expect two.
const DialogCase kCases[] = {
    {"OpenWaveFile", OpenWaveFileDialog, FileDialogMode::Open, "Open WaveFile",
     "Wave&File Name: ", "Audio File &Type:", kWave, "WAV", false, Guard::ModalGuard},
    {"RecordWaveFileAs", RecordWaveFileAsDialog, FileDialogMode::Save, "Record WaveFile As",
     "Wave&File Name: ", "Audio File &Type:", kWave, "WAV", true, Guard::ModalGuard},
    {"OpenMidiFile", OpenMidiFileDialog, FileDialogMode::Open, "Open Midi File",
     "Midi &File Name: ", "Audio File &Type:", kMidi, "MID", false, Guard::MainAndMidiPanel},
    {"DeleteWaveFile", DeleteWaveFileDialog, FileDialogMode::Open, "Delete WaveFile",
     "Wave&File Name: ", "Audio File &Type:", {kWave.front()}, "WAV", false, Guard::ModalGuard},
    {"DeleteMidiFile", DeleteMidiFileDialog, FileDialogMode::Open, "Delete MIDI File",
     "&MIDI File Name: ", "Audio File &Type:", kMidi, "MID", false, Guard::ModalGuard},
    {"MixWaveFile", MixWaveFileDialog, FileDialogMode::Open, "Mix WaveFile", "Wave&File Name: ",
     "Audio File &Type:", kWave, "WAV", false, Guard::None},
    {"OpenClipFile", OpenClipFileDialog, FileDialogMode::Open, "Open ClipFile",
     "Clip&File Name: ", "File &Type:", kClipFile, "CPF", false, Guard::ModalGuard},
    {"DeleteClipFile", DeleteClipFileDialog, FileDialogMode::Open, "Delete ClipFile",
     "Clip&File Name: ", "File &Type:", kClipFile, "CPF", false, Guard::ModalGuard},
};

long plainProc(platform::Hwnd window, const platform::Message& message)
{
    return platform::defWindowProc(window, message);
}

// The windows a guard can touch: the main window, the five view windows and the MIDI
// Control Panel, all enabled.
class FileDialogsTest : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        resetProgramState();
        ASSERT_TRUE(platform::registerClass({"DialogTestMain", plainProc, platform::kWhite}));
        ASSERT_TRUE(platform::registerClass({"DialogTestTool", plainProc, platform::kWhite}));
        // A reference into program state, so the handles stored below are the ones the dialogs and
        // expectGuard see.
        WindowHandles& w = state().windows;
        w.main = platform::createWindow(
            {"DialogTestMain", "main", platform::WindowKind::Main, {0, 0, 640, 480}, 0, true});
        ASSERT_NE(w.main, 0u);
        for (Hwnd* tool : {&w.compressedView, &w.expandedView, &w.manipControls, &w.attributes,
                           &w.clipFileWindow, &w.midiPanel}) {
            *tool = platform::createWindow({"DialogTestTool", "tool", platform::WindowKind::Tool,
                                            {10, 50, 110, 150}, w.main, true});
            ASSERT_NE(*tool, 0u);
        }
    }

    void TearDown() override
    {
        // The main handle is read from program state, so this has to run before the reset at the
        // end.
        platform::destroyWindow(state().windows.main);
        platform::processPendingMessages();
        platform::unregisterAllClasses();
        resetProgramState();
    }

    // Called after the dialog has returned, so it checks the state left behind, not the state
    // while the dialog was up. For MainAndMidiPanel it expects main disabled, the five views
    // enabled and the panel disabled.
    void expectGuard(Guard guard)
    {
        const WindowHandles& w = state().windows;
        const bool guarded = guard == Guard::ModalGuard;
        EXPECT_EQ(platform::isWindowEnabled(w.main), guard == Guard::None);
        for (Hwnd view :
             {w.compressedView, w.expandedView, w.manipControls, w.attributes, w.clipFileWindow})
            EXPECT_EQ(platform::isWindowEnabled(view), !guarded);
        EXPECT_EQ(platform::isWindowEnabled(w.midiPanel), guard != Guard::MainAndMidiPanel);
    }

    test::ScopedTestPrompter prompter_;
};

TEST_P(FileDialogsTest, AsksWithItsOwnCaptionLabelsFiltersAndExtension)
{
    const DialogCase& c = GetParam();
    FileChoice choice;
    c.dialog(choice);

    // Fatal on purpose: front() on an empty list would be undefined behaviour. The same goes for
    // the filter count below, which keeps the indexing in range.
    ASSERT_EQ(prompter_->dialogs().size(), 1u);
    const platform::FileDialogRequest& r = prompter_->dialogs().front();
    EXPECT_EQ(r.mode, c.mode);
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_EQ(r.fileNameLabel, c.fileNameLabel);
    EXPECT_EQ(r.fileTypeLabel, c.fileTypeLabel);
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
    // Starts with old values so that the empty strings checked below prove the dialog cleared them
    // on cancel.
    FileChoice choice{"/somewhere/old.wav", "old.wav"};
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
    // The .dat extension matches none of the table's filters or default extensions, so the path
    // must come back unchanged, with the title as its last component.
    const std::string path = dir.file("missing.dat");
    prompter_->chooseFile(path);

    FileChoice choice;
    EXPECT_TRUE(c.dialog(choice));
    EXPECT_EQ(choice.path, path);
    EXPECT_EQ(choice.title, "missing.dat");
    expectGuard(c.guard);
}

// Row names become test name suffixes, so they must be unique and use only letters, digits and
// underscores. Eight rows by three tests gives 24 tests.
INSTANTIATE_TEST_SUITE_P(EightDialogs, FileDialogsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ardeko
