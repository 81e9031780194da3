// Writes of the program killed part way (SIGKILL, in a child process), then the next
// start: nothing is left beside the WaveFile, nothing of the killed run but the Edit Levels
// as written (offered back), and the WaveFile is whole, old or new.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/program_state.h"
#include "edit/edit_transaction.h"
#include "platform/testing.h"
#include "storage/edit_levels.h"
#include "platform/windows/menu.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::DiskFault;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kParentDir = "ARDEKO_TEST_PARENT_DIR";
constexpr const char* kParentCache = "ARDEKO_TEST_PARENT_CACHE";

class KilledWriteTest : public test::AppTest {
protected:
    void TearDown() override
    {
        platform::overrideDiskFault(std::nullopt);
        fs::remove(platform::tempFileName("ARDEKO", 1));
        AppTest::TearDown();
    }

    static Hwnd main() { return state().windows.main; }

    // The child opens song.wav in the parent's directory and runs `command` until the disk
    // stops it (SIGSTOP) for the kill; then the parent starts the program again, answering
    // the offer of the killed run's edits as given, after the user's own doings between
    // the two runs. False in the child, or when the parent could not get that far.
    bool killAndStartAgain(const test::TempDir& dir, const std::function<void()>& command,
                           std::optional<platform::Answer> offered = std::nullopt,
                           const std::function<void()>& meanwhile = {})
    {
        if (const char* parentDir = std::getenv(kParentDir)) {
            test::useCacheDirectory(std::getenv(kParentCache));
            startApp();
            prompter().chooseFile(std::string(parentDir) + "/song.wav");
            platform::chooseMenuItem(main(), cmd::OpenWaveFile);
            if (waveToSetUp().isOpen()) command();
            std::fprintf(stderr, "the command was not stopped\n");
            std::_Exit(1);
        }
        test::continueInChildProcessUntilItStops(
            {std::string(kParentDir) + "=" + dir.path().string(),
             std::string(kParentCache) + "=" + std::getenv("XDG_CACHE_HOME")});
        if (HasFailure()) return false;
        leftByTheKill_ = test::filesOfOtherRuns();
        if (meanwhile) meanwhile();
        if (offered) prompter().answer(*offered);
        startApp();
        return startup_->run;
    }

    // An edit, then Save New WaveFile with the disk stopping as given.
    void saveAnEdit(DiskFault::Kind stop)
    {
        if (!BeginEdit() || !CommitEdit(saved_.data(), static_cast<std::uint32_t>(saved_.size()), 22050) ||
            ReloadWaveFileState(editTargetFile()) != Reload::Loaded)
            return;
        platform::overrideDiskFault(DiskFault{stop, 5000});
        prompter().answer(platform::Answer::Yes);
        platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
    }

    // Opened again at the start, the Edit Level as it was written is this run's and the
    // killed run has left nothing else.
    void expectOnlyTheEditLevelOpened()
    {
        const fs::path level = platform::tempFileName("ARDEKO", 1);
        EXPECT_EQ(test::namesIn(platform::tempDirectory()),
                  (std::set<std::string>{level.filename().string(), "note"}));
        EXPECT_EQ(test::readFile(level), test::waveFileBytes(saved_));
        EXPECT_EQ(editsToSetUp().count, 1);
        EXPECT_EQ(waveToSetUp().path, path_);
        EXPECT_EQ(test::filesOfOtherRuns(), std::set<std::string>{});
    }

    test::TempDir dir_;
    const std::string path_ = dir_.file("song.wav");
    const Bytes original_ = test::waveFileBytes(test::staircase(22050));
    const Bytes saved_ = Bytes(11025, 0xC0);
    std::set<std::string> leftByTheKill_;  // in the private directory, before the next start
};

TEST_F(KilledWriteTest, ASaveNewKilledPartWayLeavesTheWaveFileAsItWas)
{
    test::writeFile(path_, original_);
    ASSERT_TRUE(killAndStartAgain(dir_, [&] { saveAnEdit(DiskFault::Kind::StopAfterBytes); },
                                  platform::Answer::First));
    EXPECT_EQ(test::namesIn(dir_.path()), std::set<std::string>{"song.wav"});
    EXPECT_EQ(test::readFile(path_), original_);
    expectOnlyTheEditLevelOpened();
}

TEST_F(KilledWriteTest, AHardLinkedWaveFileKilledInItsOverwriteIsCompletedByTheNextStart)
{
    test::writeFile(path_, original_);
    const std::string otherName = dir_.file("other-name.wav");
    ASSERT_EQ(::link(path_.c_str(), otherName.c_str()), 0);
    ASSERT_TRUE(killAndStartAgain(dir_, [&] { saveAnEdit(DiskFault::Kind::StopOverwriteAfterBytes); },
                                  platform::Answer::First));
    EXPECT_EQ(test::namesIn(dir_.path()), (std::set<std::string>{"other-name.wav", "song.wav"}));
    EXPECT_EQ(test::readFile(path_), test::waveFileBytes(saved_));
    EXPECT_TRUE(fs::equivalent(path_, otherName));
    expectOnlyTheEditLevelOpened();
}

// The user wrote new audio into the file after the kill: the start leaves it and says where
// the interrupted save went.
TEST_F(KilledWriteTest, AnOverwriteOfAFileRewrittenSinceTheKillIsKeptBesideIt)
{
    test::writeFile(path_, original_);
    const std::string otherName = dir_.file("other-name.wav");
    ASSERT_EQ(::link(path_.c_str(), otherName.c_str()), 0);
    const Bytes newWork = test::waveFileBytes(Bytes(3000, 0x55));
    ASSERT_TRUE(killAndStartAgain(
        dir_, [&] { saveAnEdit(DiskFault::Kind::StopOverwriteAfterBytes); }, platform::Answer::Third,
        [&] {
            test::writeFile(path_, newWork);
            prompter().answer(platform::Answer::Ok);  // the box of the save kept aside
        }));
    EXPECT_EQ(test::readFile(path_), newWork);
    EXPECT_TRUE(fs::equivalent(path_, otherName));
    const std::string kept = dir_.file("song.interrupted-save.wav");
    EXPECT_EQ(test::readFile(kept), test::waveFileBytes(saved_));
    ASSERT_GE(prompter().boxes().size(), 1u);
    const platform::MessageBoxRequest& box = prompter().boxes().front();
    EXPECT_EQ(box.caption, "Interrupted Save Kept");
    EXPECT_EQ(box.text, "Ardeko was stopped while it saved " + path_ +
                            ", and that file has changed since, so the save was not finished.  The "
                            "file has been left as it is; what was being saved is kept in " + kept + ".");
    EXPECT_EQ(box.icon, platform::Icon::Warning);
    EXPECT_TRUE(prompter().beepBefore(0));
}

TEST_F(KilledWriteTest, ADeleteMarkedAreaKilledPartWayLeavesNothingInThePrivateDirectory)
{
    test::writeFile(path_, original_);
    ASSERT_TRUE(killAndStartAgain(dir_, [] {
        Marks& m = marksToSetUp();
        m.beginMarked = true;
        m.markedArea = true;
        m.beginMark = 1000;
        m.endMark = 3000;
        platform::overrideDiskFault(DiskFault{DiskFault::Kind::StopAfterBytes, 5000});
        platform::chooseMenuItem(main(), cmd::DeleteMarkedArea);
    }));
    EXPECT_EQ(leftByTheKill_, std::set<std::string>{}) << "the level's file has no name until complete";
    EXPECT_EQ(test::namesIn(platform::tempDirectory()), std::set<std::string>{});
    EXPECT_EQ(test::filesOfOtherRuns(), std::set<std::string>{});
    EXPECT_EQ(test::namesIn(dir_.path()), std::set<std::string>{"song.wav"});
    EXPECT_EQ(test::readFile(path_), original_);
}

}  // namespace
}  // namespace ardeko
