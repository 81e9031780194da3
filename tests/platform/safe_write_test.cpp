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

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/files/system.h"
#include "platform/testing.h"
#include "support/child_process.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"
#include "support/test_prompter.h"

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
    test::ScopedTestPrompter prompter_;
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

// The same through the real permission bits, as an ordinary user (they do not bind root).
TEST_F(SafeWriteTest, AReadOnlyDirectoryOnDisk)
{
    if (!test::continueInChildProcessAs({})) return;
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
    OverwriteOfReplaced,  // the same, and a new file put at the path before the next start
    OverwriteOfRewritten, // the same, and new work written into the very file since
    OverwriteOfFifo,      // the same, and a FIFO put at the path since
};

struct KillCase {
    const char* name;
    Killed where;
    bool unnamedFiles;
    bool beforeRename = false;  // killed with the finished file named beside the target
};

constexpr KillCase kKillCases[] = {
    {"new file", Killed::NewFile, true},
    {"over a file", Killed::OverAFile, true},
    {"over a file, before the rename", Killed::OverAFile, true, true},
    {"Edit Level", Killed::EditLevel, true},
    {"private copy", Killed::PrivateCopy, true},
    {"overwrite", Killed::Overwrite, true},
    {"overwrite of a file replaced since", Killed::OverwriteOfReplaced, true},
    {"overwrite of a file rewritten since", Killed::OverwriteOfRewritten, true},
    {"overwrite of a path that holds a FIFO since", Killed::OverwriteOfFifo, true},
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

bool isOverwrite(Killed where)
{
    return where == Killed::Overwrite || where == Killed::OverwriteOfReplaced ||
           where == Killed::OverwriteOfRewritten || where == Killed::OverwriteOfFifo;
}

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
    if (isOverwrite(c.where) || c.beforeRename) {
        overrideDiskFault(DiskFault{c.beforeRename ? DiskFault::Kind::StopBeforeRename
                                                   : DiskFault::Kind::StopOverwriteAfterBytes,
                                    kStopAt});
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

        if (c.unnamedFiles && !isOverwrite(c.where) && !c.beforeRename) {
            // Nothing had a name yet.
            EXPECT_EQ(test::namesIn(dir_.path()), before);
            EXPECT_EQ(test::filesOfOtherRuns(), std::set<std::string>{});
        }
        if (c.beforeRename) {
            ASSERT_EQ(test::namesIn(dir_.path()).size(), before.size() + 1) << "no finished file beside the target";
        }
        if (isOverwrite(c.where)) {
            ASSERT_NE(test::readFile(target), killedBytes) << "killed after the overwrite";
            ASSERT_NE(test::readFile(target), old_) << "killed before the overwrite";
        }
        // The user's work since the kill.
        const Bytes replacement(700, 0x33);
        if (c.where == Killed::OverwriteOfReplaced) {
            test::writeFile(dir_.file("replacement"), replacement);
            fs::rename(dir_.file("replacement"), target);
        }
        if (c.where == Killed::OverwriteOfRewritten) test::writeFile(target, replacement);
        if (c.where == Killed::OverwriteOfFifo) {
            fs::remove(target);
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
        }
        const bool setAside = c.where == Killed::OverwriteOfReplaced || c.where == Killed::OverwriteOfRewritten ||
                              c.where == Killed::OverwriteOfFifo;

        ::alarm(60);  // a start that waits on the FIFO ends the test
        std::vector<KeptSave> kept;
        EXPECT_TRUE(test::finishEndedRuns(&kept));  // what the next start does
        ::alarm(0);
        EXPECT_EQ(test::namesIn(cacheDir), cacheBefore);
        std::set<std::string> expected = before;
        switch (c.where) {
        case Killed::NewFile: EXPECT_FALSE(fs::exists(target)); break;
        case Killed::Overwrite:
            EXPECT_EQ(test::readFile(target), killedBytes);
            EXPECT_TRUE(fs::equivalent(target, otherName));
            break;
        case Killed::OverwriteOfReplaced:
        case Killed::OverwriteOfRewritten:
            // Left as the user made it; the interrupted save is kept beside it.
            EXPECT_EQ(test::readFile(target), replacement);
            EXPECT_EQ(test::readFile(dir_.file("target.interrupted-save.wav")), killedBytes);
            expected.insert("target.interrupted-save.wav");
            break;
        case Killed::OverwriteOfFifo:
            EXPECT_TRUE(fs::is_fifo(target));
            EXPECT_EQ(test::readFile(dir_.file("target.interrupted-save.wav")), killedBytes);
            expected.insert("target.interrupted-save.wav");
            break;
        default: EXPECT_EQ(test::readFile(target), old_);
        }
        if (setAside) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].target, target);
            EXPECT_EQ(kept[0].keptAt, dir_.file("target.interrupted-save.wav"));
        } else {
            EXPECT_TRUE(kept.empty());
        }
        // The start removed what a named partial file left beside the target.
        EXPECT_EQ(test::namesIn(dir_.path()), expected);
        // And only once: a later start finds nothing to do.
        kept.clear();
        EXPECT_TRUE(test::finishEndedRuns(&kept));
        EXPECT_TRUE(kept.empty());
        EXPECT_EQ(test::namesIn(dir_.path()), expected);
        if (c.where == Killed::EditLevel) fs::remove(target);
    }
}

TEST_F(SafeWriteTest, AStartIsNotHeldByAFifoInThePrivateDirectory)
{
    const fs::path privateDir = tempDirectory();
    for (const char* name : {"ardeko-overwrite-AbCdEf.journal", "ardeko-overwrite-AbCdEf.copy",
                             "ardeko-partial-AbCdEf.record", ".x.ardeko-part-AbCdEf"})
        ASSERT_EQ(::mkfifo((privateDir / name).c_str(), 0600), 0) << name;
    ::alarm(60);  // a start that waits on a FIFO ends the test
    EXPECT_TRUE(finishInterruptedWrites(privateDir).empty());
    ::alarm(0);
    for (const std::string& name : test::namesIn(privateDir)) fs::remove(privateDir / name);
}

// Saving song.wav once deleted the user's own file of this name: only a partial file that
// this program recorded as its own is removed.
TEST_F(SafeWriteTest, AUsersFileThatOnlyLooksLikeAPartialFileSurvivesASaveAndAStart)
{
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "no unnamed files");
        overrideUnnamedFiles(unnamedFiles);
        const std::string lookalike = dir_.file(".notes.txt.ardeko-part-Ab12Cd");
        test::writeFile(lookalike, old_);
        EXPECT_EQ(write(dir_.file("song.wav"), new_), WriteResult::Written);
        finishInterruptedWrites(tempDirectory());
        EXPECT_EQ(test::readFile(lookalike), old_);
        EXPECT_EQ(test::namesIn(dir_.path()), (std::set<std::string>{".notes.txt.ardeko-part-Ab12Cd", "song.wav"}));
    }
}

// A file the user protected stays as it is: nothing is written, nothing renamed over it.
// Root passes every permission check, so for root the mode bits decide.
TEST_F(SafeWriteTest, AFileTheUserCannotWriteIsNotReplaced)
{
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "hard-linked" : "one name");
        const std::string path = dir_.file("protected.wav");
        test::writeFile(path, old_);
        if (hardLinked) {
            ASSERT_EQ(::link(path.c_str(), dir_.file("link.wav").c_str()), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        struct stat before{};
        ::stat(path.c_str(), &before);
        EXPECT_EQ(write(path, new_), WriteResult::CannotCreate);
        struct stat after{};
        ::stat(path.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & 07777, 0444u);
        EXPECT_EQ(test::readFile(path), old_);
        fs::remove(path);
        fs::remove(dir_.file("link.wav"));
    }
    // Run by root, the whole test runs again as an ordinary user.
    test::continueInChildProcessAs({});
}

// Some group of the user's other than the primary one.
std::optional<gid_t> secondGroup()
{
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (gid_t group : groups)
        if (group != ::getegid()) return group;
    return std::nullopt;
}

// An access ACL as the kernel keeps it: user::rw- user:4242:r-- group::r-- mask::r-- other::---.
std::string accessAcl()
{
    struct Entry {
        std::uint16_t tag, perm;
        std::uint32_t id;
    };
    const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 4, 4242}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    const std::uint32_t version = 2;
    std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
    acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return acl;
}

std::string attribute(const std::string& path, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::string("(none)") : value.substr(0, static_cast<std::size_t>(n));
}

// The group the user shares the file with, its ACL and its other attributes survive a save:
// a save never lets the user's primary group in.
TEST_F(SafeWriteTest, AReplacedFileKeepsItsGroupModeAclAndAttributes)
{
    if (!test::continueInChildProcessAs({65534, 65534, {29}})) return;
    const std::optional<gid_t> group = secondGroup();
    if (!group) GTEST_SKIP() << "the user belongs to no group but the primary one";
    const std::string path = dir_.file("song.wav");
    test::writeFile(path, old_);
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), *group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const std::string acl = accessAcl();
    ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0) << std::strerror(errno);
    ASSERT_EQ(::setxattr(path.c_str(), "user.ardeko-test", "kept", 4, 0), 0) << std::strerror(errno);

    EXPECT_EQ(write(path, new_), WriteResult::Written);
    EXPECT_EQ(test::readFile(path), new_);
    struct stat info{};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_gid, *group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(attribute(path, "system.posix_acl_access"), acl);
    EXPECT_EQ(attribute(path, "user.ardeko-test"), "kept");
}

// A file of the user's in a group the user is not in (say, since left): the saved file is
// in the user's group, which gets nothing, and others no more than the old group had.
constexpr const char* kForeignGroupDir = "ARDEKO_TEST_FOREIGN_GROUP_DIR";

struct ForeignGroupCase {
    mode_t before;
    mode_t after;
};
constexpr ForeignGroupCase kForeignGroupCases[] = {{0640, 0600}, {0664, 0604}, {0646, 0604}, {0604, 0600}};

std::string foreignGroupFile(const std::string& dir, mode_t mode)
{
    char name[32];
    std::snprintf(name, sizeof name, "/song-%o.wav", static_cast<unsigned>(mode));
    return dir + name;
}

TEST_F(SafeWriteTest, WhereTheGroupCannotBeKeptTheSaveGrantsItNothing)
{
    const char* prepared = std::getenv(kForeignGroupDir);
    if (!prepared) {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can give a user's file a group the user is not in";
        const test::OrdinaryUser user;
        std::string dir = "/tmp/ardeko-group-XXXXXX";
        ASSERT_TRUE(::mkdtemp(dir.data()));
        ASSERT_EQ(::chown(dir.c_str(), user.uid, user.gid), 0);
        for (const ForeignGroupCase& c : kForeignGroupCases) {
            const std::string path = foreignGroupFile(dir, c.before);
            test::writeFile(path, old_);
            ASSERT_EQ(::chown(path.c_str(), user.uid, 4243), 0);
            ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
        }
        test::continueInChildProcessAs(user, {std::string(kForeignGroupDir) + "=" + dir});
        fs::remove_all(dir);
        return;
    }
    for (const ForeignGroupCase& c : kForeignGroupCases) {
        const std::string path = foreignGroupFile(prepared, c.before);
        SCOPED_TRACE(path);
        EXPECT_EQ(write(path, new_), WriteResult::Written);
        EXPECT_EQ(test::readFile(path), new_);
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, ::getegid());
        EXPECT_EQ(info.st_mode & 07777, c.after);
    }
}

}  // namespace
}  // namespace ardeko::platform
