// Whole-file writing on a disk that fails or a process that is killed: whatever stood at
// the path stays as it was and nothing is left beside it; a target that a rename cannot
// replace (other hard links, a directory that refuses new files) is written in place and
// keeps its links.
#include "platform/files/safe_write.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/system.h"
#include "platform/testing.h"
#include "support/child_process.h"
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
    void TearDown() override
    {
        overrideDiskFault(std::nullopt);
        overrideUnnamedFiles(true);
    }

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

TEST_F(SafeWriteTest, OnAFileSystemWithoutUnnamedFilesAFailureLeavesNothingBesideEither)
{
    overrideUnnamedFiles(false);
    const std::string path = dir_.file("target.wav");
    for (const test::DiskFaultCase& c : test::kDiskFaults) {
        SCOPED_TRACE(c.name);
        test::writeFile(path, old_);
        overrideDiskFault(c.fault);
        EXPECT_EQ(write(path, new_), WriteResult::WriteFailed);
        overrideDiskFault(std::nullopt);
        EXPECT_EQ(test::namesIn(dir_.path()), std::set<std::string>{"target.wav"});
        EXPECT_EQ(test::readFile(path), old_);
    }
    EXPECT_EQ(write(path, new_), WriteResult::Written);
    EXPECT_EQ(test::readFile(path), new_);
    EXPECT_EQ(test::namesIn(dir_.path()), std::set<std::string>{"target.wav"});
}

// A write into a directory removes what killed writes left there, but never the file of a
// write still going on.
TEST_F(SafeWriteTest, ALaterWriteLeavesTheFileOfALiveWriterAlone)
{
    overrideUnnamedFiles(false);
    const std::string outer = dir_.file("outer.wav");
    bool innerWritten = false;
    std::size_t at = 0;
    const WriteResult result = writeFileReplacing(outer, new_.size(), [&](std::uint8_t* buffer, std::size_t n) {
        innerWritten = write(dir_.file("inner.wav"), old_) == WriteResult::Written;
        std::memcpy(buffer, new_.data() + at, n);
        at += n;
        return true;
    });
    EXPECT_TRUE(innerWritten);
    EXPECT_EQ(result, WriteResult::Written);
    EXPECT_EQ(test::readFile(outer), new_);
    EXPECT_EQ(test::namesIn(dir_.path()), (std::set<std::string>{"inner.wav", "outer.wav"}));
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

// A write killed part way, with SIGKILL, in a child process; then the next start.
enum class Killed {
    NewFile,              // a new file beside others
    OverAFile,            // over an existing file
    EditLevel,            // over a file in the private directory
    PrivateCopy,          // a hard-linked target, while its new bytes are copied aside
    Overwrite,            // a hard-linked target, while it is overwritten in place
    OverwriteOfReplaced,  // the same, and the target is replaced before the next start
};

struct KillCase {
    const char* name;
    Killed where;
    bool unnamedFiles;
};

constexpr KillCase kKillCases[] = {
    {"new file", Killed::NewFile, true},
    {"over a file", Killed::OverAFile, true},
    {"Edit Level", Killed::EditLevel, true},
    {"private copy", Killed::PrivateCopy, true},
    {"overwrite", Killed::Overwrite, true},
    {"overwrite of a file replaced since", Killed::OverwriteOfReplaced, true},
    {"new file, no unnamed files", Killed::NewFile, false},
    {"over a file, no unnamed files", Killed::OverAFile, false},
    {"Edit Level, no unnamed files", Killed::EditLevel, false},
    {"private copy, no unnamed files", Killed::PrivateCopy, false},
    {"overwrite, no unnamed files", Killed::Overwrite, false},
};

constexpr const char* kKillCase = "ARDEKO_TEST_KILL_CASE";
constexpr const char* kParentDir = "ARDEKO_TEST_PARENT_DIR";
constexpr const char* kParentCache = "ARDEKO_TEST_PARENT_CACHE";
// More than one chunk of the writer, so the kill comes with part of the file written.
constexpr std::size_t kKilledBytes = 3u << 20;
constexpr std::size_t kStopAt = kKilledBytes / 2;

bool isOverwrite(Killed where) { return where == Killed::Overwrite || where == Killed::OverwriteOfReplaced; }

std::string killedTarget(Killed where, const fs::path& dir)
{
    if (where == Killed::NewFile) return (dir / "new.wav").string();
    if (where == Killed::EditLevel) return tempFileName("ARDEKO", 1);
    return (dir / "target.wav").string();
}

// In the child: the write, stopped part way for the parent to kill.
[[noreturn]] void writeUntilKilled(const KillCase& c, const fs::path& dir)
{
    overrideUnnamedFiles(c.unnamedFiles);
    const Bytes bytes = test::staircase(kKilledBytes);
    if (isOverwrite(c.where)) {
        overrideDiskFault(DiskFault{DiskFault::Kind::StopOverwriteAfterBytes, kStopAt});
        write(killedTarget(c.where, dir), bytes);
    } else {
        std::size_t at = 0;
        writeFileReplacing(killedTarget(c.where, dir), bytes.size(), [&](std::uint8_t* buffer, std::size_t n) {
            if (at + n > kStopAt) ::raise(SIGSTOP);
            std::memcpy(buffer, bytes.data() + at, n);
            at += n;
            return true;
        });
    }
    std::fprintf(stderr, "the write was not stopped\n");
    std::_Exit(1);
}

TEST_F(SafeWriteTest, AKilledWriteLeavesNoFileBesideTheTargetNorInThePrivateDirectory)
{
    if (const char* name = std::getenv(kKillCase)) {
        test::useCacheDirectory(std::getenv(kParentCache));
        for (const KillCase& c : kKillCases)
            if (std::string(c.name) == name) writeUntilKilled(c, std::getenv(kParentDir));
        FAIL() << "no case " << name;
    }
    // Each run keeps its files in a directory of its own in the cache directory.
    const fs::path cacheDir = fs::path(tempDirectory()).parent_path();
    ASSERT_FALSE(cacheDir.empty());
    const Bytes killedBytes = test::staircase(kKilledBytes);
    for (const KillCase& c : kKillCases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : test::namesIn(dir_.path())) fs::remove(dir_.path() / name);
        const std::string target = killedTarget(c.where, dir_.path());
        const std::string otherName = dir_.file("other-name.wav");
        if (c.where != Killed::NewFile) test::writeFile(target, old_);
        if (c.where == Killed::PrivateCopy || isOverwrite(c.where)) {
            ASSERT_EQ(::link(target.c_str(), otherName.c_str()), 0);
        }
        const std::set<std::string> before = test::namesIn(dir_.path());
        const std::set<std::string> cacheBefore = test::namesIn(cacheDir);

        if (test::continueInChildProcessUntilItStops({std::string(kKillCase) + "=" + c.name,
                                                      std::string(kParentDir) + "=" + dir_.path().string(),
                                                      std::string(kParentCache) + "=" + std::getenv("XDG_CACHE_HOME")}))
            return;

        if (c.unnamedFiles && !isOverwrite(c.where)) {
            // Nothing had a name yet.
            EXPECT_EQ(test::namesIn(dir_.path()), before);
            EXPECT_EQ(test::filesOfOtherRuns(), std::set<std::string>{});
        }
        if (isOverwrite(c.where)) {
            ASSERT_NE(test::readFile(target), killedBytes) << "killed after the overwrite";
            ASSERT_NE(test::readFile(target), old_) << "killed before the overwrite";
        }
        const Bytes replacement(700, 0x33);
        if (c.where == Killed::OverwriteOfReplaced) {
            test::writeFile(dir_.file("replacement"), replacement);
            fs::rename(dir_.file("replacement"), target);
        }

        EXPECT_TRUE(test::finishEndedRuns());  // what the next start does
        EXPECT_EQ(test::namesIn(cacheDir), cacheBefore);
        switch (c.where) {
        case Killed::NewFile: EXPECT_FALSE(fs::exists(target)); break;
        case Killed::Overwrite:
            EXPECT_EQ(test::readFile(target), killedBytes);
            EXPECT_TRUE(fs::equivalent(target, otherName));
            break;
        case Killed::OverwriteOfReplaced: EXPECT_EQ(test::readFile(target), replacement); break;
        default: EXPECT_EQ(test::readFile(target), old_);
        }
        // A sibling left by a named partial file goes with the next write beside it.
        EXPECT_EQ(write(dir_.file("next.wav"), new_), WriteResult::Written);
        std::set<std::string> expected = before;
        expected.insert("next.wav");
        EXPECT_EQ(test::namesIn(dir_.path()), expected);
        if (c.where == Killed::EditLevel) fs::remove(target);
    }
}

}  // namespace
}  // namespace ardeko::platform
