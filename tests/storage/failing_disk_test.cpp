// Every writer of the program over a disk that fails (the platform's disk seam): the file
// that was on disk before is intact byte for byte, nothing partial stands under the
// target's name or beside it, the user sees the writer's box, and the program's state says
// what is really on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "audio/wave_device.h"
#include "edit/edit_transaction.h"
#include "platform/sound/audio.h"
#include "platform/windows/menu.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "storage/edit_levels.h"
#include "storage/wave_file.h"
#include "support/app_fixture.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::Answer;
using platform::DiskFault;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kWriteError =
    "An error occured while trying to write this WaveFile.  Please try again.";

class FailingDiskTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startApp();
        ASSERT_TRUE(startup_->run);
        original_ = test::waveFileBytes(test::staircase(22050));
        path_ = dir_.file("song.wav");
        test::writeFile(path_, original_);
        prompter().chooseFile(path_);
        platform::chooseMenuItem(main(), cmd::OpenWaveFile);
        ASSERT_TRUE(waveToSetUp().isOpen());
    }

    void TearDown() override
    {
        platform::overrideDiskFault(std::nullopt);
        for (unsigned level = 1; level <= 3; ++level)
            fs::remove(platform::tempFileName("ARDEKO", level));
        AppTest::TearDown();
    }

    static Hwnd main() { return state().windows.main; }

    // One edit, committed while the disk still works: a shorter, louder WaveFile.
    void edit()
    {
        ASSERT_TRUE(BeginEdit());
        const Bytes data(11025, 0xC0);
        ASSERT_TRUE(CommitEdit(data.data(), static_cast<std::uint32_t>(data.size()), 22050));
        ASSERT_EQ(ReloadWaveFileState(editTargetFile()), Reload::Loaded);
    }

    // Runs the writer with the disk failing, then checks what every writer owes.
    void runFailing(const test::DiskFaultCase& c, const std::function<void()>& writer)
    {
        SCOPED_TRACE(c.name);
        prompter().clear();
        const std::set<std::string> before = test::namesIn(dir_.path());
        const std::set<std::string> tempBefore = test::namesIn(platform::tempDirectory());
        platform::overrideDiskFault(c.fault);
        writer();
        platform::overrideDiskFault(std::nullopt);
        EXPECT_EQ(test::readFile(path_), original_);
        EXPECT_EQ(test::namesIn(dir_.path()), before);
        EXPECT_EQ(test::namesIn(platform::tempDirectory()), tempBefore);
        EXPECT_TRUE(platform::isWindowEnabled(main()));
        EXPECT_EQ(state().activity.busyDepth, 0);
    }

    void expectWriteErrorBox(std::size_t i)
    {
        ASSERT_LT(i, prompter().boxes().size());
        EXPECT_EQ(prompter().boxes()[i].caption, "Unknown Error");
        EXPECT_EQ(prompter().boxes()[i].text, kWriteError);
        EXPECT_EQ(prompter().boxes()[i].icon, platform::Icon::Error);
    }

    // The WaveFile is altered by one level whose file holds what the Wave Buffer holds.
    void expectOneLevelHeld()
    {
        EXPECT_EQ(editsToSetUp().count, 1);
        EXPECT_FALSE(editsToSetUp().unaltered);
        EXPECT_TRUE(platform::isMenuItemEnabled(main(), cmd::UndoLastEdit));
        EXPECT_TRUE(platform::isMenuItemEnabled(main(), cmd::SaveNewWaveFile));
        EXPECT_EQ(test::readFile(editsToSetUp().levelFile[0]), test::waveFileBytes(Bytes(11025, 0xC0)));
        EXPECT_EQ(waveToSetUp().dataBytes, 11025u);
    }

    test::TempDir dir_;
    std::string path_;
    Bytes original_;
};

TEST_F(FailingDiskTest, SaveNewWaveFile)
{
    edit();
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        runFailing(c, [&] {
            prompter().answer(Answer::Yes);
            platform::chooseMenuItem(main(), cmd::SaveNewWaveFile);
        });
        ASSERT_EQ(prompter().boxes().size(), 2u);  // the question, then the writer's box
        expectWriteErrorBox(1);
        expectOneLevelHeld();
    }
}

TEST_F(FailingDiskTest, SaveAtTheSaveChangesPrompt)
{
    edit();
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        runFailing(c, [&] {
            prompter().answer(Answer::Yes);
            platform::chooseMenuItem(main(), cmd::CloseCurrentWaveFile);
        });
        ASSERT_EQ(prompter().boxes().size(), 2u);
        expectWriteErrorBox(1);
        // The save failed, so the command stopped and the edit is still held.
        EXPECT_TRUE(waveToSetUp().isOpen());
        expectOneLevelHeld();
    }
}

TEST_F(FailingDiskTest, TheEditLevelWrite)
{
    // A level file left by an earlier run stays as it was.
    const std::string stale = platform::tempFileName("ARDEKO", 1);
    test::writeFile(stale, {1, 2, 3});
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        runFailing(c, [&] {
            ASSERT_TRUE(BeginEdit());
            const Bytes data(11025, 0xC0);
            EXPECT_FALSE(CommitEdit(data.data(), static_cast<std::uint32_t>(data.size()), 22050));
        });
        ASSERT_EQ(prompter().boxes().size(), 1u);
        expectWriteErrorBox(0);
        EXPECT_EQ(test::readFile(stale), (Bytes{1, 2, 3}));
        EXPECT_EQ(editsToSetUp().count, 0);
        EXPECT_TRUE(editsToSetUp().unaltered);
        EXPECT_FALSE(platform::isMenuItemEnabled(main(), cmd::UndoLastEdit));
        EXPECT_EQ(waveToSetUp().dataBytes, 22050u);
        EXPECT_EQ(waveToSetUp().buffer[100], 100);
    }
}

// The waveaudio device's save: the recording's Close / Save and the scratch file of Delete
// Marked Area go through it.
TEST_F(FailingDiskTest, TheWaveDevicesSave)
{
    const platform::AudioOpenResult device = platform::openWaveElement(path_);
    ASSERT_TRUE(device.ok());
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        runFailing(c, [&] { EXPECT_EQ(SaveDevice(device.id, path_), 0); });
        ASSERT_EQ(prompter().boxes().size(), 1u);
        EXPECT_EQ(prompter().boxes()[0].caption, kAudioErrorCaption);
        EXPECT_EQ(prompter().boxes()[0].text, platform::errorText(platform::AudioError::CannotSave));
    }
    platform::close(device.id);
}

}  // namespace
}  // namespace ardeko
