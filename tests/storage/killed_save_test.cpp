// Save New WaveFile killed part way (SIGKILL, in a child process), then the next start:
// nothing is left beside the WaveFile or in the private directory but the Edit Level, and
// the WaveFile is whole, old or new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/program_state.h"
#include "edit/edit_transaction.h"
#include "platform/menu.h"
#include "platform/safe_write.h"
#include "platform/system.h"
#include "resources/menu.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::DiskFault;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kParentDir = "ARDEKO_TEST_PARENT_DIR";
constexpr const char* kParentCache = "ARDEKO_TEST_PARENT_CACHE";

class KilledSaveTest : public test::AppTest {
protected:
    void TearDown() override
    {
        platform::overrideDiskFault(std::nullopt);
        fs::remove(platform::tempFileName("ARDEKO", 1));
        AppTest::TearDown();
    }

    // In the child: open the WaveFile, edit it, and save with the disk stopping part way.
    void saveUntilKilled(const std::string& path, DiskFault::Kind stop)
    {
        startApp();
        ASSERT_TRUE(startup_->run);
        prompter().chooseFile(path);
        platform::chooseMenuItem(state().windows.main, cmd::OpenWaveFile);
        ASSERT_TRUE(state().wave.isOpen());
        ASSERT_TRUE(BeginEdit());
        ASSERT_TRUE(CommitEdit(saved_.data(), static_cast<std::uint32_t>(saved_.size()), 22050));
        ASSERT_TRUE(ReloadEditResult());
        platform::overrideDiskFault(DiskFault{stop, 5000});
        prompter().answer(platform::Answer::Yes);
        platform::chooseMenuItem(state().windows.main, cmd::SaveNewWaveFile);
        std::fprintf(stderr, "the save was not stopped\n");
        std::_Exit(1);
    }

    void killSaveAndStartAgain(bool hardLinked, DiskFault::Kind stop);

    const Bytes original_ = test::waveFileBytes(test::staircase(22050));
    const Bytes saved_ = Bytes(11025, 0xC0);
};

// The parent: the WaveFile, the child's save killed, the next start and what it leaves.
// The child: the save until it is killed.
void KilledSaveTest::killSaveAndStartAgain(bool hardLinked, DiskFault::Kind stop)
{
    if (const char* dir = std::getenv(kParentDir)) {
        setenv("XDG_CACHE_HOME", std::getenv(kParentCache), 1);
        saveUntilKilled(std::string(dir) + "/song.wav", stop);
        return;
    }
    test::TempDir dir;
    const std::string path = dir.file("song.wav");
    const std::string otherName = dir.file("other-name.wav");
    test::writeFile(path, original_);
    if (hardLinked) {
        ASSERT_EQ(::link(path.c_str(), otherName.c_str()), 0);
    }
    const std::set<std::string> before = test::namesIn(dir.path());
    if (test::continueInChildProcessUntilItStops({std::string(kParentDir) + "=" + dir.path().string(),
                                                  std::string(kParentCache) + "=" + std::getenv("XDG_CACHE_HOME")}))
        return;

    startApp();
    ASSERT_TRUE(startup_->run);
    EXPECT_EQ(test::namesIn(dir.path()), before);
    // The Edit Level stays as it was written.
    const fs::path level = platform::tempFileName("ARDEKO", 1);
    EXPECT_EQ(test::namesIn(platform::tempDirectory()), std::set<std::string>{level.filename().string()});
    EXPECT_EQ(test::readFile(level), test::waveFileBytes(saved_));
    if (hardLinked) {
        EXPECT_EQ(test::readFile(path), test::waveFileBytes(saved_));
        EXPECT_TRUE(fs::equivalent(path, otherName));
    } else {
        EXPECT_EQ(test::readFile(path), original_);
    }
}

TEST_F(KilledSaveTest, APlainWaveFileStaysAsItWas)
{
    killSaveAndStartAgain(false, DiskFault::Kind::StopAfterBytes);
}

TEST_F(KilledSaveTest, AHardLinkedWaveFileKilledInItsOverwriteIsCompletedByTheNextStart)
{
    killSaveAndStartAgain(true, DiskFault::Kind::StopOverwriteAfterBytes);
}

}  // namespace
}  // namespace ardeko
