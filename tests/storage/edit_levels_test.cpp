// Edit Levels, Undo Last WaveFile Edit and Save New WaveFile over a running program. No
// edit exists here, so a test makes a level as an edit does: it opens the next level,
// writes the edited data to the level's file, puts it in the Wave Buffer and marks the
// WaveFile altered.
#include "storage/edit_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "resources/menu.h"
#include "storage/wave_file.h"
#include "support/app_fixture.h"
#include "support/disk_faults.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"
#include "views/expanded_view.h"

namespace ardeko {
namespace {

using platform::Answer;
using platform::Icon;
using Bytes = std::vector<std::uint8_t>;

// The question asked by Save New and the one asked before a command that would leave an altered
// WaveFile share this caption, so tests tell the two apart by their text.
constexpr const char* kAltered = "Current WaveFile Altered";

// Every edit shortens the file by a tenth of a second, so each state has its own length
// and scroll range: 22050 units at 22050 per second scroll to 100, each edit 10 less.
constexpr std::size_t kOriginalBytes = 22050;
// Gives the data that stands for the given level, at one byte per sample. Level 1 is 19845 bytes
// of 40, level 2 is 17640 bytes of 80 and level 3 is 15435 bytes of 120, so a mix-up of levels
// shows in both length and content. Keep level at 6 or below: at 7 the fill value, 280, no longer
// fits a byte.
Bytes editedData(int level)
{
    return Bytes(kOriginalBytes - 2205 * level, static_cast<std::uint8_t>(40 * level));
}

// Each test starts with the program running and a one-second WaveFile opened through the menu.
// Commands go in as menu choices, answers are queued in the prompter beforehand, and results are
// read from the program state, the menu and the files on disk.
class EditLevelsTest : public test::AppTest {
protected:
    // The program has to be running before the file is opened, because the open goes through the
    // main window's menu. A fatal assertion here keeps the test body from running.
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_->run);
        original_ = test::waveFileBytes(test::staircase(kOriginalBytes));
        path_ = dir_.file("song.wav");
        test::writeFile(path_, original_);
        open(path_);
        ASSERT_TRUE(waveToSetUp().isOpen());
    }

    // The level files lie in the program's temporary directory and not in dir_, so they are
    // deleted by name. Removing a file that isn't there merely returns false, so a test may end
    // with any number of levels left.
    void TearDown() override
    {
        for (unsigned level = 1; level <= 3; ++level)
            std::filesystem::remove(platform::tempFileName("ARDEKO", level));
        AppTest::TearDown();
    }

    // The chosen path is queued first, because the command asks for it while chooseMenuItem is
    // still running.
    void open(const std::string& path)
    {
        prompter().chooseFile(path);
        platform::chooseMenuItem(main(), cmd::OpenWaveFile);
    }

    static Hwnd main() { return state().windows.main; }

    // What an edit that reaches a new level leaves behind.
    void edit()
    {
        // This must come first: it raises the count, and both the data and the index into
        // levelFile below are taken from the new count. A failed assertion leaves edit() but not
        // the test that called it.
        ASSERT_TRUE(openNextEditLevel());
        const Bytes data = editedData(editsToSetUp().count);
        // Levels count from 1 and levelFile from 0, so level 3 is written to levelFile[2].
        ASSERT_TRUE(WriteWaveFile(editsToSetUp().levelFile[editsToSetUp().count - 1], data.data(),
                                  static_cast<std::uint32_t>(data.size()), 22050, 1, 8));
        // A new buffer of exactly the new size replaces the longer one, so no tail of the previous
        // state is left behind the copied bytes.
        waveToSetUp().buffer = WaveBuffer(data.size());
        std::copy(data.begin(), data.end(), waveToSetUp().buffer.writableData());
        waveToSetUp().dataBytes = static_cast<std::uint32_t>(data.size());
        // The flag and the two menu items change together, since expectAltered checks all three.
        // The sample count and the scroll range are not set here; tests that check them after an
        // Undo see what the reload put there.
        editsToSetUp().unaltered = false;
        platform::enableMenuItem(main(), cmd::UndoLastEdit, true);
        platform::enableMenuItem(main(), cmd::SaveNewWaveFile, true);
    }

    // Builds the name from the level number instead of reading levelFile, so it can also be asked
    // about a level that has already been dropped.
    static bool levelFileExists(int level)
    {
        return std::filesystem::exists(
            platform::tempFileName("ARDEKO", static_cast<unsigned>(level)));
    }

    // Returns a copy, so one comparison covers both size and content.
    static Bytes buffer()
    {
        const WaveBuffer& b = waveToSetUp().buffer;
        return Bytes(b.data(), b.data() + b.size());
    }

    // Undo and Save New are offered exactly while the WaveFile is altered.
    static void expectAltered(bool altered)
    {
        EXPECT_EQ(editsToSetUp().unaltered, !altered);
        EXPECT_EQ(platform::isMenuItemEnabled(main(), cmd::UndoLastEdit), altered);
        EXPECT_EQ(platform::isMenuItemEnabled(main(), cmd::SaveNewWaveFile), altered);
    }

    // Checks a box that is preceded by a beep. A box without one, like the failed save of a
    // read-only WaveFile, has to be compared field by field.
    void expectBox(std::size_t i, const char* caption, const char* text, Icon icon,
                   platform::Buttons buttons = platform::Buttons::Ok)
    {
        // Guards the index below. On failure it leaves this helper while the calling test goes on,
        // so callers assert the number of boxes themselves.
        ASSERT_LT(i, prompter().boxes().size());
        const platform::MessageBoxRequest& box = prompter().boxes()[i];
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, icon);
        EXPECT_EQ(box.buttons, buttons);
        EXPECT_TRUE(prompter().beepBefore(i));
    }

    void expectSaveQuestion(std::size_t i)
    {
        expectBox(i, kAltered,
                  "The current WaveFile will be permanently saved.  Do you wish to continue?",
                  Icon::Error, platform::Buttons::YesNo);
    }

    test::TempDir dir_;
    std::string path_;
    // The whole file including its header, not just the samples, for comparing with what is on
    // disk later.
    Bytes original_;
};

TEST_F(EditLevelsTest, AFourthLevelIsRefusedAndUndoFreesTheNameOfLevelThree)
{
    for (int level = 1; level <= 3; ++level) edit();
    // A reference to the live state, so the checks after the Undo and the further edit see the
    // current values.
    const EditLevels& e = editsToSetUp();
    const std::string dir = platform::tempDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(e.levelFile[0], dir + "/~ARD0001.TMP");
    EXPECT_EQ(e.levelFile[1], dir + "/~ARD0002.TMP");
    EXPECT_EQ(e.levelFile[2], dir + "/~ARD0003.TMP");

    // Called directly, because edit() asserts that a level was opened.
    EXPECT_FALSE(openNextEditLevel());
    ASSERT_EQ(prompter().boxes().size(), 1u);
    expectBox(0, "More Than 3 Edit Levels Not Supported",
              "You may not exceed 3 levels of editing to this WaveFile.  Please save the current "
              "edit or discard one or more edits by choosing 'Undo Last WaveFile Edit' or 'Save "
              "New WaveFile' from the 'Edit' Menu, respectively.",
              Icon::Error);
    EXPECT_EQ(e.count, 3);
    // The refusal must come before anything is written: level three still holds its own data.
    EXPECT_EQ(test::readFile(e.levelFile[2]), test::waveFileBytes(editedData(3)));

    // Undo deletes the file of level three, which lets the next edit take the number 3 again
    // instead of running into the limit.
    platform::chooseMenuItem(main(), cmd::UndoLastEdit);
    EXPECT_FALSE(levelFileExists(3));
    prompter().clear();
    edit();
    EXPECT_TRUE(prompter().boxes().empty());
    EXPECT_EQ(e.count, 3);
    EXPECT_EQ(e.levelFile[2], dir + "/~ARD0003.TMP");
    EXPECT_TRUE(levelFileExists(3));
}

TEST_F(EditLevelsTest, UndoStepsBackOneLevelAtATimeToTheWaveFileOnDisk)
{
    for (int level = 1; level <= 3; ++level) edit();
    const ProgramState& s = state();
    // Set once before the loop: the first Undo has to clear it, and the later ones must leave it
    // cleared.
    marksToSetUp().positionIndicated = true;

    // left is the number of levels that remain after the Undo. With left at 2, level three's file
    // is gone, files one and two stay, the buffer holds 17640 bytes and the scroll range ends at
    // 80.
    for (int left = 2; left >= 0; --left) {
        SCOPED_TRACE(left);
        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        EXPECT_EQ(editsToSetUp().count, left);
        for (int level = 1; level <= 3; ++level) EXPECT_EQ(levelFileExists(level), level <= left);
        // With no level left the state comes from the WaveFile itself, which the edits have not
        // touched.
        const Bytes expected = left == 0 ? test::staircase(kOriginalBytes) : editedData(left);
        EXPECT_EQ(buffer(), expected);
        EXPECT_EQ(waveToSetUp().lengthInSamples, expected.size());
        EXPECT_EQ(platform::scrollRangeMax(expandedViewWindows().expandedScrollBar), 100 - 10 * left);
        EXPECT_FALSE(marksToSetUp().positionIndicated);
        expectAltered(left != 0);
        EXPECT_EQ(s.activity.busyDepth, 0);
    }
    // Although the data was read from level files on the way, the path remains that of the user's
    // WaveFile.
    EXPECT_EQ(waveToSetUp().path, path_);
    EXPECT_EQ(test::readFile(path_), original_);
    EXPECT_TRUE(prompter().boxes().empty());

    // With no level left the command does nothing, even when reached directly.
    undoLastWaveFileEditCommand();
    EXPECT_EQ(editsToSetUp().count, 0);
    EXPECT_EQ(buffer(), test::staircase(kOriginalBytes));
    EXPECT_TRUE(prompter().boxes().empty());
}

// An Undo whose file cannot be used keeps the newest state on screen, as it was.
TEST_F(EditLevelsTest, AnUndoThatCannotReadTheLevelBelowKeepsTheNewestState)
{
    struct Case {
        const char* what;
        Bytes levelOneFile;  // empty: the file is gone
        const char* caption;
    };
    // The cases share one running program, so each pass has to end with no levels open. A tenth of
    // a second is 2205 samples at this rate, so the 2204 of the last case fall short by one.
    for (const Case& c : {Case{"missing", {}, "Unknown Error"},
                          Case{"not a WaveFile", Bytes(100, 'x'), "WaveFile Invalid"},
                          Case{"under a tenth of a second",
                               test::waveFileBytes(Bytes(2204, 128)), "WaveFile Too Small"}}) {
        SCOPED_TRACE(c.what);
        edit();
        edit();
        prompter().clear();
        // With two levels open, Undo reads the file of level one, so that is the file to spoil. An
        // empty levelOneFile leaves it missing.
        std::filesystem::remove(editsToSetUp().levelFile[0]);
        if (!c.levelOneFile.empty()) test::writeFile(editsToSetUp().levelFile[0], c.levelOneFile);
        marksToSetUp().positionIndicated = true;

        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        // One box, for the level that could not be read; going back to level two succeeds without
        // a message.
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, c.caption);
        const ProgramState& s = state();
        EXPECT_EQ(editsToSetUp().count, 2);
        EXPECT_TRUE(levelFileExists(2));
        EXPECT_EQ(buffer(), editedData(2));
        // edit() does not set this length or the scroll range, so 17640 samples and a range of 80
        // show that level two was read back from its file. That file must therefore outlive the
        // failed Undo.
        EXPECT_EQ(waveToSetUp().lengthInSamples, editedData(2).size());
        EXPECT_EQ(platform::scrollRangeMax(expandedViewWindows().expandedScrollBar), 80);
        EXPECT_EQ(waveToSetUp().path, path_);
        // The name shown stays that of the user's file, not of the temporary file just read.
        EXPECT_EQ(waveToSetUp().displayedName, "song.wav");
        expectAltered(true);
        EXPECT_EQ(s.activity.busyDepth, 0);

        // Once the level below reads again the Undo goes through.
        test::writeFile(editsToSetUp().levelFile[0], test::waveFileBytes(editedData(1)));
        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        EXPECT_EQ(editsToSetUp().count, 1);
        EXPECT_EQ(buffer(), editedData(1));
        // This second Undo returns to the WaveFile on disk and leaves a count of 0 for the next
        // case.
        platform::chooseMenuItem(main(), cmd::UndoLastEdit);
        EXPECT_EQ(editsToSetUp().count, 0);
    }
    EXPECT_EQ(test::readFile(path_), original_);
}

// With neither state readable nothing is left open, as after Close Current WaveFile.
TEST_F(EditLevelsTest, AReloadWithNothingToReadBackLeavesNoWaveFileOpen)
{
    edit();
    edit();
    std::filesystem::remove(editsToSetUp().levelFile[0]);
    std::filesystem::remove(editsToSetUp().levelFile[1]);
    platform::chooseMenuItem(main(), cmd::UndoLastEdit);
    // The first box is for level one, the second for level two, which is tried again to restore
    // the newest state.
    ASSERT_EQ(prompter().boxes().size(), 2u);
    EXPECT_EQ(prompter().boxes()[0].caption, "Unknown Error");
    EXPECT_EQ(prompter().boxes()[1].caption, "Unknown Error");
    const ProgramState& s = state();
    EXPECT_FALSE(waveToSetUp().isOpen());
    EXPECT_EQ(waveToSetUp().path, "");
    EXPECT_EQ(waveToSetUp().displayedName, kNoFileSelected);
    EXPECT_EQ(waveToSetUp().lengthInSamples, 0u);
    EXPECT_EQ(editsToSetUp().count, 0);
    // With nothing open there is nothing to undo or save, so both menu items must be disabled as
    // well.
    expectAltered(false);
    EXPECT_EQ(s.activity.busyDepth, 0);
    EXPECT_EQ(test::readFile(path_), original_);

    // The program goes on: the WaveFile opens again.
    open(path_);
    EXPECT_TRUE(waveToSetUp().isOpen());
    EXPECT_EQ(buffer(), test::staircase(kOriginalBytes));
}

TEST_F(EditLevelsTest, SaveNewAnsweredNoChangesNothing)
{
    edit();
    edit();
    // The answer is queued before the command, which asks its question at once.
    prompter().answer(Answer::No);
    platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    expectSaveQuestion(0);
    EXPECT_EQ(editsToSetUp().count, 2);
    EXPECT_TRUE(levelFileExists(1));
    EXPECT_TRUE(levelFileExists(2));
    expectAltered(true);
    EXPECT_EQ(test::readFile(path_), original_);
}

TEST_F(EditLevelsTest, SaveNewWritesTheBufferOverTheWaveFileAndDropsTheLevels)
{
    edit();
    edit();
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    ASSERT_EQ(prompter().boxes().size(), 2u);
    expectSaveQuestion(0);
    expectBox(1, "New WaveFile Saved", "The current WaveFile has been updated.",
              Icon::Information);
    // The file is rewritten as a complete WaveFile, header included, with the 17640 bytes of level
    // two.
    EXPECT_EQ(test::readFile(path_), test::waveFileBytes(editedData(2)));
    EXPECT_FALSE(levelFileExists(1));
    EXPECT_FALSE(levelFileExists(2));
    EXPECT_EQ(editsToSetUp().count, 0);
    expectAltered(false);
    // Saving drops the levels but not the data on screen, which now matches the file.
    EXPECT_EQ(buffer(), editedData(2));
    EXPECT_EQ(state().activity.busyDepth, 0);
}

TEST_F(EditLevelsTest, AFailedSaveNewKeepsTheLevelsAndCanBeRepeated)
{
    edit();
    edit();
    // Something that is not a file now stands at the WaveFile's path.
    std::filesystem::remove(path_);
    std::filesystem::create_directory(path_);
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    ASSERT_EQ(prompter().boxes().size(), 2u);
    expectSaveQuestion(0);
    EXPECT_EQ(prompter().boxes()[1].caption, "Unknown Error");
    EXPECT_EQ(prompter().boxes()[1].text,
              "An error occured while trying to write this WaveFile.  Please make sure the "
              "filename is valid.");
    // The levels may be dropped only after the write has succeeded; otherwise the edits could no
    // longer be undone or saved again.
    EXPECT_EQ(editsToSetUp().count, 2);
    EXPECT_TRUE(levelFileExists(1));
    EXPECT_TRUE(levelFileExists(2));
    expectAltered(true);
    EXPECT_EQ(state().activity.busyDepth, 0);

    // The directory is empty, so remove can take it away. The path is then free, and the repeated
    // save creates the file anew.
    std::filesystem::remove(path_);
    prompter().clear();
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    EXPECT_EQ(prompter().lastBox().caption, "New WaveFile Saved");
    EXPECT_EQ(test::readFile(path_), test::waveFileBytes(editedData(2)));
    expectAltered(false);
}

// A WaveFile the user made read-only is not replaced; for root, whom permissions do not
// stop, its mode bits decide the same.
TEST_F(EditLevelsTest, SaveNewLeavesAReadOnlyWaveFileAsItIs)
{
    edit();
    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    prompter().answer(Answer::Yes);
    platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    ASSERT_EQ(prompter().boxes().size(), 2u);
    expectSaveQuestion(0);
    const platform::MessageBoxRequest& box = prompter().boxes()[1];
    EXPECT_EQ(box.caption, "Unknown Error");
    EXPECT_EQ(box.text,
              "An error occured while trying to write this WaveFile.  Please make sure the "
              "filename is valid.");
    EXPECT_EQ(box.icon, Icon::Error);
    // This box comes without a beep, which is why expectBox is not used for it.
    EXPECT_FALSE(prompter().beepBefore(1));
    EXPECT_EQ(test::readFile(path_), original_);
    // The mode is compared too, so a save that lifted the write protection or put a new file in
    // its place with other permissions would fail here.
    EXPECT_EQ(std::filesystem::status(path_).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
    EXPECT_EQ(editsToSetUp().count, 1);
    EXPECT_TRUE(levelFileExists(1));
    expectAltered(true);
    // Run by root, the whole test runs again as an ordinary user.
    test::continueInChildProcessAs({});
}

TEST_F(EditLevelsTest, OpeningAnotherWaveFileOffersToSaveAndNoDiscardsTheEdits)
{
    edit();
    edit();
    const std::string other = dir_.file("other.wav");
    // Half a second, a length that neither the original nor any edited state has, so the last
    // check cannot pass on old data.
    test::writeFile(other, test::waveFileBytes(test::staircase(11025)));
    prompter().answer(Answer::No);
    open(other);
    ASSERT_FALSE(prompter().boxes().empty());
    expectBox(0, kAltered,
              "The current WaveFile has been altered.  Do you wish to save these changes?  "
              "Note: Selecting 'Yes' will result in a permanent change to the current WaveFile.",
              Icon::Error, platform::Buttons::YesNo);
    // Answering No leads to no save and so to no second box; the old WaveFile keeps its original
    // content.
    EXPECT_EQ(prompter().boxes().size(), 1u);
    EXPECT_FALSE(levelFileExists(1));
    EXPECT_FALSE(levelFileExists(2));
    EXPECT_EQ(editsToSetUp().count, 0);
    expectAltered(false);
    EXPECT_EQ(test::readFile(path_), original_);
    EXPECT_EQ(waveToSetUp().path, other);
    EXPECT_EQ(buffer(), test::staircase(11025));
}

TEST_F(EditLevelsTest, AFailedSaveAtThePromptKeepsTheEditsAndStopsTheCommand)
{
    edit();
    std::filesystem::remove(path_);
    std::filesystem::create_directory(path_);  // the save cannot replace a directory
    const std::string other = dir_.file("other.wav");
    test::writeFile(other, test::waveFileBytes(test::staircase(11025)));

    struct Case {
        const char* what;
        int command;
    };
    // There is one edit for all five commands: each stopped command must leave the edit in place,
    // and the next pass relies on it.
    for (const Case c : {Case{"Open", cmd::OpenWaveFile}, Case{"Close", cmd::CloseCurrentWaveFile},
                         Case{"Delete", cmd::DeleteWaveFile}, Case{"Exit", cmd::Exit},
                         Case{"MIDI panel", cmd::MidiControlPanel}}) {
        SCOPED_TRACE(c.what);
        prompter().clear();
        prompter().answer(Answer::Yes);
        platform::chooseMenuItem(main(), c.command);
        ASSERT_EQ(prompter().boxes().size(), 2u);
        EXPECT_EQ(prompter().boxes()[0].caption, kAltered);
        EXPECT_EQ(prompter().boxes()[1].caption, "Unknown Error");
        // A command that went on after the failed save would show its own dialog or, for Exit,
        // close the main window.
        EXPECT_TRUE(prompter().dialogs().empty()) << "the command went on";
        EXPECT_TRUE(platform::isWindow(main()));
        EXPECT_TRUE(waveToSetUp().isOpen());
        EXPECT_EQ(buffer(), editedData(1));
        EXPECT_EQ(editsToSetUp().count, 1);
        EXPECT_TRUE(levelFileExists(1));
        expectAltered(true);
    }
}

// A user whose cache directory others can reach, and whose fallback in /tmp another user
// holds: the edit is refused with both directories and why, instead of a write failure.
TEST_F(EditLevelsTest, WithoutAUsableTemporaryDirectoryTheEditSaysWhichAndWhy)
{
    constexpr uid_t kUser = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "acts as another user, which needs root";
    const std::string fallback = "/tmp/ardeko-" + std::to_string(kUser);
    // Remembered so that the cleanup removes this directory only if the test created it.
    const bool fallbackMade = ::mkdir(fallback.c_str(), 0700) == 0;
    struct stat held {};
    if (::lstat(fallback.c_str(), &held) != 0 || held.st_uid == kUser)
        GTEST_SKIP() << fallback << " is that user's own";
    std::string cache = "/tmp/ardeko-case-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable storage.
    ASSERT_NE(::mkdtemp(cache.data()), nullptr);
    ASSERT_EQ(::chown(cache.c_str(), kUser, kUser), 0);
    const std::string saved = std::getenv("XDG_CACHE_HOME");
    test::useCacheDirectory(cache);

    // Only the effective user changes, so the process can return to root afterwards. The directory
    // made next therefore belongs to this user, and chmod gives it mode 0755 whatever the umask
    // is.
    ASSERT_EQ(::seteuid(kUser), 0);
    ::mkdir((cache + "/ardeko").c_str(), 0700);
    ::chmod((cache + "/ardeko").c_str(), 0755);
    const bool opened = openNextEditLevel();
    // Nothing between the two switches can leave the test early, so the checks and the cleanup run
    // as root again.
    ASSERT_EQ(::seteuid(0), 0);

    EXPECT_FALSE(opened);
    EXPECT_EQ(editsToSetUp().count, 0);
    ASSERT_EQ(prompter().boxes().size(), 1u);
    // The message names the cache directory first and the fallback second, each with its own
    // reason.
    const std::string text = "Each edit is kept in a temporary file until it is saved, and there is no "
                             "directory for it: " + cache + "/ardeko: others can reach it (mode 0755); " +
                             fallback + ": it belongs to another user.  Please correct this and try the "
                             "edit again.";
    expectBox(0, "Temporary Directory Not Usable", text.c_str(), Icon::Error);

    // The setting belongs to the whole process, so it is put back for the tests that follow.
    test::useCacheDirectory(saved);
    std::filesystem::remove_all(cache);
    if (fallbackMade) std::filesystem::remove(fallback);
}

}  // namespace
}  // namespace ardeko
