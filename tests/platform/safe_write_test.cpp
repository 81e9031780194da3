// Whole-file writing on a disk that fails: whatever stood at the path stays as it was and
// nothing is left beside it; a target that a rename cannot replace (other hard links, a
// directory that refuses new files) is written in place and keeps its links.
#include "platform/safe_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "support/disk_faults.h"
#include "support/temp_dir.h"

namespace ardeko::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

WriteResult write(const std::string& path, const Bytes& bytes)
{
    std::size_t at = 0;
    return writeFileReplacing(path, bytes.size(), [&](std::uint8_t* buffer, std::size_t n) {
        std::memcpy(buffer, bytes.data() + at, n);
        at += n;
        return true;
    });
}

class SafeWriteTest : public ::testing::Test {
protected:
    void TearDown() override { overrideDiskFault(std::nullopt); }

    test::TempDir dir_;
    const Bytes old_ = test::staircase(3000);
    const Bytes new_ = Bytes(5000, 0x5A);
};

TEST_F(SafeWriteTest, AFailingDiskLeavesTheOldFileAndNothingBeside)
{
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (existed ? ", over a file" : ", a new file"));
            const std::string path = dir_.file("target.wav");
            fs::remove(path);
            if (existed) test::writeFile(path, old_);
            const std::set<std::string> before = test::namesIn(dir_.path());
            overrideDiskFault(c.fault);
            EXPECT_EQ(write(path, new_), WriteResult::WriteFailed);
            overrideDiskFault(std::nullopt);
            EXPECT_EQ(test::namesIn(dir_.path()), before);
            if (existed) {
                EXPECT_EQ(test::readFile(path), old_);
            }
        }
    }
}

TEST_F(SafeWriteTest, AHardLinkedTargetIsWrittenInPlaceAndKeepsItsLinks)
{
    const std::string path = dir_.file("target.wav");
    const std::string link = dir_.file("other-name.wav");
    test::writeFile(path, old_);
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);

    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        if (c.fault.kind == DiskFault::Kind::FailRename) continue;  // nothing is renamed in place
        SCOPED_TRACE(c.name);
        overrideDiskFault(c.fault);
        EXPECT_EQ(write(path, new_), WriteResult::WriteFailed);
        overrideDiskFault(std::nullopt);
        EXPECT_EQ(test::readFile(path), old_);
        EXPECT_EQ(test::namesIn(dir_.path()), (std::set<std::string>{"target.wav", "other-name.wav"}));
    }

    EXPECT_EQ(write(path, new_), WriteResult::Written);
    EXPECT_EQ(test::readFile(link), new_);
    EXPECT_TRUE(fs::equivalent(path, link));
    // Shorter than before: the rest of the old bytes is cut off.
    EXPECT_EQ(write(link, Bytes(10, 1)), WriteResult::Written);
    EXPECT_EQ(test::readFile(path), Bytes(10, 1));
    EXPECT_EQ(test::namesIn(dir_.path()), (std::set<std::string>{"target.wav", "other-name.wav"}));
}

TEST_F(SafeWriteTest, ADirectoryThatRefusesNewFilesStillTakesTheTargetInPlace)
{
    const std::string path = dir_.file("target.wav");
    test::writeFile(path, old_);
    overrideDiskFault(DiskFault{DiskFault::Kind::ReadOnlyDirectory});
    EXPECT_EQ(write(path, new_), WriteResult::Written);
    EXPECT_EQ(test::readFile(path), new_);
    // A new file cannot be made there at all.
    EXPECT_EQ(write(dir_.file("new.wav"), new_), WriteResult::CannotCreate);
    EXPECT_EQ(test::namesIn(dir_.path()), std::set<std::string>{"target.wav"});
}

// The same through the real permission bits, where they bind (not for root).
TEST_F(SafeWriteTest, AReadOnlyDirectoryOnDisk)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory all the same";
    const fs::path locked = dir_.path() / "locked";
    fs::create_directory(locked);
    const std::string path = (locked / "target.wav").string();
    test::writeFile(path, old_);
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    EXPECT_EQ(write(path, new_), WriteResult::Written);
    EXPECT_EQ(test::readFile(path), new_);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);  // nor the file: nothing can be done
    EXPECT_EQ(write(path, old_), WriteResult::CannotCreate);
    EXPECT_EQ(test::readFile(path), new_);
    ::chmod(locked.c_str(), 0755);
}

}  // namespace
}  // namespace ardeko::platform
