// System services on the real machine: free memory, drive types, the private temporary
// directories of the runs, the single-instance lock and the sound output's format check.
#include "platform/files/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/testing.h"
#include "support/disk_faults.h"
#include "support/temp_dir.h"

namespace ardeko {
namespace {

namespace fs = std::filesystem;
using platform::DriveType;
using platform::PcmFormat;

// Checks free memory, drive types, run directories, the instance lock and sound formats against
// the running system. Much of what is tested is process-wide state (environment variables,
// overrides and the current run), so tests put back what they change. After endRun the next
// tempDirectory or tempFileName call begins a new run under the environment of that moment. A
// crash is played by a death test's child, which finds the parent's directories through
// kParentRuntime and kParentCache. Mount tables are passed in as text, so that drive rules can be
// checked without mounting anything.
TEST(FreeMemory, ReportsWhatTheSystemHasUnlessOverridden)
{
    EXPECT_GT(platform::freeMemory(), 1024u * 1024u);
    platform::overrideFreeMemory(1000);
    EXPECT_EQ(platform::freeMemory(), 1000u);
    platform::overrideFreeMemory(std::nullopt);
    EXPECT_GT(platform::freeMemory(), 1000u);
}

// Under prlimit --as the system's free memory is not what we can allocate.
TEST(FreeMemory, IsNoMoreThanWhatIsLeftOfAnAddressSpaceLimit)
{
    const std::vector<std::uint8_t> statm = test::readFile("/proc/self/statm");
    // The first number in statm is the size of the address space in pages; stoull stops at the
    // blank after it.
    const std::uint64_t inUse = std::stoull(std::string(statm.begin(), statm.end())) *
                                static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    constexpr std::uint64_t kLeft = std::uint64_t{300} << 20;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit lowered = saved;
    // Lowers the soft limit alone. The hard limit stays as it was, so that the process may raise
    // the soft one again.
    lowered.rlim_cur = inUse + kLeft;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);
    const std::uint64_t free = platform::freeMemory();
    ::setrlimit(RLIMIT_AS, &saved);
    // The limit is already back by now, so a failure message has memory to be built in. The answer
    // must lie above 268 MiB and at most at 300 MiB; the 32 MiB between are for what the process
    // maps after statm was read.
    EXPECT_LE(free, kLeft);
    EXPECT_GT(free, kLeft - (std::uint64_t{32} << 20));
}

TEST(DriveTypeTest, LocalFileSystemsAreFixed)
{
    test::TempDir dir;
    EXPECT_EQ(platform::driveType("/tmp"), DriveType::Fixed);
    // No disk lies behind /proc, yet it counts as fixed: what is not remote or a CD-ROM falls
    // there.
    EXPECT_EQ(platform::driveType("/proc"), DriveType::Fixed);
    EXPECT_EQ(platform::driveType(dir.path().string()), DriveType::Fixed);
    // A file about to be created is judged by the directory it goes in.
    EXPECT_EQ(platform::driveType(dir.file("not/yet/there.wav")), DriveType::Fixed);
}

TEST(DriveTypeTest, APathTheSystemCannotExamineIsUnknown)
{
    // Linux file systems commonly limit a name to 255 bytes, so examining 300 fails with an error
    // other than "not found", and the parent directory is not asked instead.
    EXPECT_EQ(platform::driveType(std::string(300, 'x')), DriveType::Unknown);
}

// The mount table decides: a FUSE mount of a local disk is fixed, a FUSE network mount is
// remote, though statfs gives both the same magic.
TEST(DriveTypeTest, TheMountTableNamesTheFileSystemOfAPath)
{
    // Lines in the form of /proc/self/mountinfo: the fifth field is the mount point, the file
    // system type follows the lone dash, and a blank in a path is written as \040. The broken last
    // line must not disturb the others.
    const std::string table =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 28 8:17 / /media/usb rw,nosuid shared:5 - fuseblk /dev/sdb1 rw,user_id=0\n"
        "41 28 0:50 / /home/u/remote rw,nosuid - fuse.sshfs u@host:/ rw,user_id=1000\n"
        "42 28 11:0 / /media/cd\\040rom ro - iso9660 /dev/sr0 ro\n"
        "43 28 0:51 / /net rw - nfs4 server:/ rw\n"
        "44 43 0:52 / /net/local rw - ext4 /dev/sdc1 rw\n"
        "45 28 0:53 / /media/usb rw - vfat /dev/sdd1 rw\n"
        "broken line\n";
    struct Case {
        const char* path;
        const char* type;
        DriveType drive;
    };
    // The longest mount point that matches whole path components wins. /home/u/remoteness.wav
    // starts with the letters of /home/u/remote but is not below it, so it belongs to the root's
    // ext4, while /net/local/a.wav goes to /net/local and not to /net. For equal mount points the
    // later line wins, as it covers the earlier one.
    const Case cases[] = {
        {"/", "ext4", DriveType::Fixed},
        {"/home/u/song.wav", "ext4", DriveType::Fixed},
        {"/home/u/remote/song.wav", "fuse.sshfs", DriveType::Remote},
        {"/home/u/remoteness.wav", "ext4", DriveType::Fixed},
        {"/media/cd rom/a.wav", "iso9660", DriveType::CdRom},
        {"/net/share/a.wav", "nfs4", DriveType::Remote},
        {"/net/local/a.wav", "ext4", DriveType::Fixed},
        {"/media/usb/a.wav", "vfat", DriveType::Fixed},  // mounted over the fuseblk one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::mountedFileSystemType(table, c.path), c.type);
        EXPECT_EQ(platform::driveTypeOfFileSystem(c.type), c.drive);
    }
    // With no mounts there is no answer at all, not a default type.
    EXPECT_EQ(platform::mountedFileSystemType("", "/a"), std::nullopt);

    // fuseblk is the FUSE type for block devices, hence fixed; plain fuse and the fuse.* types
    // below count as remote.
    for (const char* type : {"fuseblk", "ext4", "btrfs", "xfs", "vfat", "exfat", "ntfs3", "tmpfs"})
        EXPECT_EQ(platform::driveTypeOfFileSystem(type), DriveType::Fixed) << type;
    for (const char* type : {"nfs", "cifs", "smb3", "9p", "ceph", "fuse", "fuse.sshfs", "fuse.rclone"})
        EXPECT_EQ(platform::driveTypeOfFileSystem(type), DriveType::Remote) << type;
    for (const char* type : {"iso9660", "udf"})
        EXPECT_EQ(platform::driveTypeOfFileSystem(type), DriveType::CdRom) << type;
}

TEST(DriveTypeTest, TestsCanOverrideIt)
{
    platform::overrideDriveType(DriveType::CdRom);
    EXPECT_EQ(platform::driveType("/tmp"), DriveType::CdRom);
    // A new override replaces the one before without a reset in between.
    platform::overrideDriveType(DriveType::Remote);
    EXPECT_EQ(platform::driveType("/tmp"), DriveType::Remote);
    // nullopt ends the override. Left in place, it would reach later tests in the same process.
    platform::overrideDriveType(std::nullopt);
    EXPECT_EQ(platform::driveType("/tmp"), DriveType::Fixed);
}

TEST(AvailableDrives, TheRootAndTheMountedDisksAndShares)
{
    // Kernel file systems, tmpfs, the desktop's own FUSE mounts and squashfs images are to be left
    // out, and so is everything below /dev, even an ext4 mount. A disk under /run/media stays in
    // although /run itself does not.
    const std::string table =
        "20 1 8:0 / /proc rw,relatime shared:1 - proc proc rw\n"
        "21 1 8:1 / /sys rw,relatime shared:1 - sysfs sysfs rw\n"
        "22 1 8:2 / /sys/fs/cgroup rw,relatime shared:1 - cgroup2 cgroup2 rw\n"
        "23 1 8:3 / /dev rw,relatime shared:1 - devtmpfs devtmpfs rw\n"
        "24 1 8:4 / /dev/oddity rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "25 1 8:5 / / rw,relatime shared:1 - overlay overlay rw\n"
        "26 1 8:6 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "27 1 8:7 / /run rw,relatime shared:1 - tmpfs tmpfs rw\n"
        "28 1 8:8 / /tmp rw,relatime shared:1 - tmpfs tmpfs rw\n"
        "29 1 8:9 / /run/user/1000/doc rw,relatime shared:1 - fuse.portal portal rw\n"
        "30 1 8:10 / /run/user/1000/gvfs rw,relatime shared:1 - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "31 1 8:11 / /snap/core/42 rw,relatime shared:1 - squashfs /dev/loop3 rw\n"
        "32 1 8:12 / /home rw,relatime shared:1 - ext4 /dev/sda3 rw\n"
        "33 1 8:13 / /run/media/ann/USB\\040STICK rw,relatime shared:1 - vfat /dev/sdb1 rw\n"
        "34 1 8:14 / /media/cdrom rw,relatime shared:1 - iso9660 /dev/sr0 rw\n"
        "35 1 8:15 / /media/ntfs rw,relatime shared:1 - fuseblk /dev/sdc1 rw\n"
        "36 1 8:16 / /mnt/share rw,relatime shared:1 - nfs4 server:/export rw\n"
        "37 1 8:17 / /mnt/music rw,relatime shared:1 - cifs //nas/music rw\n"
        "38 1 8:18 / /mnt/remote rw,relatime shared:1 - fuse.sshfs ann@host:/ rw\n"
        "39 1 8:19 / /home rw,relatime shared:1 - ext4 /dev/sda3 rw\n"  // mounted twice: listed once
        "garbage\n";
    // The result is sorted, has its \040 turned back into a blank, and names / and /home once
    // though each is mounted twice.
    EXPECT_EQ(platform::drivesOfMountTable(table),
              (std::vector<std::string>{"/", "/home", "/media/cdrom", "/media/ntfs", "/mnt/music",
                                        "/mnt/remote", "/mnt/share", "/run/media/ann/USB STICK"}));
    // The root is listed even when the table names no mounts.
    EXPECT_EQ(platform::drivesOfMountTable(""), std::vector<std::string>{"/"});

    // The mounts of the machine running the test are unknown, so only what holds everywhere is
    // checked here.
    const std::vector<std::string> here = platform::availableDrives();
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(here.front(), "/");
    for (const std::string& drive : here)
        EXPECT_TRUE(std::filesystem::is_directory(drive)) << drive;
}

// Points XDG_CACHE_HOME and HOME somewhere else for one test; each change of them is
// followed by a new run, as a new start would make.
class CacheDirTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Restored before endRun, so that a run begun later goes to the usual cache and not to
        // this test's directory.
        setenv("XDG_CACHE_HOME", savedCache_.c_str(), 1);
        setenv("HOME", savedHome_.c_str(), 1);
        platform::endRun();
        // The fallback lives in the real /tmp: leave it only if something else uses it.
        std::error_code ignored;
        // remove does not empty a directory: while another run keeps files there it fails, and the
        // error is dropped.
        fs::remove(fallback(), ignored);
    }
    // The effective user id keeps users apart in the shared /tmp: for id 1000 it is
    // /tmp/ardeko-1000.
    static std::string fallback() { return "/tmp/ardeko-" + std::to_string(geteuid()); }
    static mode_t mode(const std::string& path)
    {
        // lstat does not follow a symlink, so a link in place of the directory would show up as a
        // link.
        struct stat info {};
        EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
        return info.st_mode;
    }
    void useCacheDir(const fs::path& dir) { setenv("XDG_CACHE_HOME", dir.c_str(), 1); }
    // The cache directory a run begun now keeps its directory in.
    static std::string cacheOfANewRun()
    {
        // The environment is looked at when a run begins, so a changed XDG_CACHE_HOME or HOME has
        // no effect until the current run has ended.
        platform::endRun();
        return fs::path(platform::tempDirectory()).parent_path().string();
    }

    // Read while the fixture is built, before a test changes the environment. XDG_CACHE_HOME must
    // be set by then, because a string cannot be made from a null pointer; HOME may be missing.
    std::string savedCache_ = std::getenv("XDG_CACHE_HOME");
    std::string savedHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    test::TempDir cache_;
};

TEST_F(CacheDirTest, EachRunHasAPrivateDirectoryInTheUsersCacheOnDisk)
{
    // Neither directory exists yet; both are made along the way.
    useCacheDir(cache_.path() / "made" / "on demand");
    const std::string cache = cacheOfANewRun();
    EXPECT_EQ(cache, (cache_.path() / "made" / "on demand" / "ardeko").string());
    const std::string run = platform::tempDirectory();
    for (const std::string& dir : {cache, run}) {
        EXPECT_TRUE(S_ISDIR(mode(dir))) << dir;
        EXPECT_EQ(mode(dir) & 0777, 0700u) << dir;
    }
    // Parent directories made on the way are private too, not just the last one.
    EXPECT_EQ(mode((cache_.path() / "made").string()) & 0777, 0700u);
    EXPECT_TRUE(fs::path(run).filename().string().starts_with("run-")) << run;
    EXPECT_TRUE(fs::is_regular_file(run + ".lock"));
    // Within one run the directory stays the same, however often it is asked for.
    EXPECT_EQ(platform::tempDirectory(), run);
    EXPECT_EQ(fs::path(platform::tempFileName("ARDEKO", 1)).parent_path(), run);

    // Its end takes the directory and its lock away, with whatever the run kept there.
    test::writeFile(platform::tempFileName("ARDEKO", 1), {1, 2, 3});
    platform::endRun();
    EXPECT_FALSE(fs::exists(run));
    EXPECT_FALSE(fs::exists(run + ".lock"));
    // Asking again after the end begins another run under a new name.
    EXPECT_NE(platform::tempDirectory(), run);

    // Without XDG_CACHE_HOME (or with a relative one) the cache is ~/.cache.
    setenv("HOME", cache_.path().c_str(), 1);
    for (const bool relative : {false, true}) {
        if (relative) setenv("XDG_CACHE_HOME", "relative/cache", 1);
        else unsetenv("XDG_CACHE_HOME");
        // Both rounds end in ~/.cache: a relative path is passed over as if the variable were
        // unset.
        EXPECT_EQ(cacheOfANewRun(), (cache_.path() / ".cache" / "ardeko").string());
    }
}

TEST_F(CacheDirTest, RefusesADirectoryOthersCanReachOrASymlink)
{
    test::TempDir target;
    // The link sits exactly where the program would make its own directory. That its target stays
    // empty shows that nothing was created through it.
    fs::create_symlink(target.path(), cache_.path() / "ardeko");
    useCacheDir(cache_.path());
    EXPECT_EQ(cacheOfANewRun(), fallback());
    EXPECT_TRUE(fs::is_empty(target.path()));

    fs::remove(cache_.path() / "ardeko");
    fs::create_directory(cache_.path() / "ardeko");
    // 0750 lets the group in and 0705 lets others in; either alone is enough to refuse the
    // directory. chmod sets these bits exactly, without the umask taking some away.
    for (const mode_t open : {0750, 0705}) {
        chmod((cache_.path() / "ardeko").c_str(), open);
        EXPECT_EQ(cacheOfANewRun(), fallback()) << std::oct << open;
    }
    EXPECT_EQ(mode(fallback()) & 0777, 0700u);
}

TEST_F(CacheDirTest, WithoutACacheOrHomeUsesOneInTmp)
{
    unsetenv("XDG_CACHE_HOME");
    unsetenv("HOME");
    EXPECT_EQ(cacheOfANewRun(), fallback());
    // /dev/null is no directory, so nothing can be created below it, not even by root.
    useCacheDir("/dev/null/cache");
    EXPECT_EQ(cacheOfANewRun(), fallback());
}

// Death tests re-run this program; the child takes the parent's runtime directory.
constexpr const char* kParentRuntime = "ARDEKO_TEST_PARENT_RUNTIME";
constexpr const char* kParentCache = "ARDEKO_TEST_PARENT_CACHE";

// For a death test's child only: it deletes the directory XDG_RUNTIME_DIR names, then switches to
// the parent's. The child leaves through _exit, which runs no cleanup, so its own directory has to
// go here.
void useParentRuntimeDir()
{
    std::error_code ignored;
    fs::remove_all(std::getenv("XDG_RUNTIME_DIR"), ignored);
    setenv("XDG_RUNTIME_DIR", std::getenv(kParentRuntime), 1);
}

// A child that makes its run in the parent's cache directory, notes `note` in it and ends
// as a crash would, without ending its run.
void crashWithARun(const std::string& note)
{
    // In this style the child is a fresh start of the program and not a fork in the middle of it,
    // so it has begun its own run in its own directories before it gets here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test's child runs the test again from its start: the parent's come first.
    setenv(kParentRuntime, std::getenv("XDG_RUNTIME_DIR"), 0);
    // The final 0 keeps a value that is already set. The child inherits the parent's path and so
    // does not replace it with its own when it passes this line.
    setenv(kParentCache, std::getenv("XDG_CACHE_HOME"), 0);
    // The block runs in the child. endRun drops the run begun in the child's own cache, so
    // tempFileName begins a new one in the parent's. _exit then leaves the directory and its lock
    // file behind, while the system lets go of the lock itself. Exit code 0 means that the note,
    // if there was one, was stored.
    EXPECT_EXIT(
        {
            useParentRuntimeDir();
            setenv("XDG_CACHE_HOME", std::getenv(kParentCache), 1);
            platform::endRun();
            test::writeFile(platform::tempFileName("ARDEKO", 1), {1, 2, 3});
            _exit(note.empty() || platform::setRunNote(note) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RunDirectoryTest, AnEndedRunIsClaimedOnceWithItsNoteAndALiveOneNever)
{
    // Begins this process's own run, which stays alive through the test and must not be claimed.
    const std::string ours = platform::tempDirectory();
    ASSERT_FALSE(ours.empty());
    const fs::path cache = fs::path(ours).parent_path();
    crashWithARun("older");
    crashWithARun("newer");
    // Stores no note, so the claimed run has to report an empty one.
    crashWithARun("");
    {
        // The claims last as long as these objects. The enclosing block ends them, so that the run
        // left over can be claimed again below.
        std::vector<platform::EndedRun> ended = platform::claimEndedRuns();
        ASSERT_EQ(ended.size(), 3u);
        // Claimed: a second start finds none of them while they are held.
        EXPECT_EQ(platform::claimEndedRuns().size(), 0u);
        std::vector<std::string> notes;
        for (const platform::EndedRun& run : ended) {
            notes.push_back(run.note());
            EXPECT_NE(run.directory(), ours);
            EXPECT_TRUE(fs::exists(run.tempFileName("ARDEKO", 1)));
        }
        EXPECT_EQ(notes, (std::vector<std::string>{"older", "newer", ""}));  // oldest first
        // A file the program does not keep there stays, and so does the run.
        test::writeFile(ended[0].directory() + "/someone's.wav", {4});
        EXPECT_FALSE(ended[0].remove());
        EXPECT_TRUE(fs::exists(ended[0].directory() + "/someone's.wav"));
        // Starts at 1, since run 0 still holds the foreign file.
        for (std::size_t i = 1; i < ended.size(); ++i) EXPECT_TRUE(ended[i].remove());
    }
    // The refused remove left the run claimable, so a later start can finish the job once the
    // foreign file is gone.
    std::vector<platform::EndedRun> left = platform::claimEndedRuns();
    ASSERT_EQ(left.size(), 1u);
    fs::remove(left[0].directory() + "/someone's.wav");
    EXPECT_TRUE(left[0].remove());
    // Nothing of the three crashed runs remains, neither directories nor lock files; the live run
    // keeps its own two entries.
    EXPECT_EQ(test::namesIn(cache), (std::set<std::string>{fs::path(ours).filename().string(),
                                                           fs::path(ours).filename().string() + ".lock"}));
}

TEST(TempFileName, IsFixedPerPrefixAndNumberAndNotCreated)
{
    const std::string dir = platform::tempDirectory();
    ASSERT_FALSE(dir.empty());
    struct Case {
        const char* prefix;
        unsigned unique;
        const char* name;
    };
    // The name is a tilde, up to three letters of the prefix, and the number as four upper-case
    // hex digits: ARDEKO with 0x2AF gives ~ARD02AF.TMP, and the shorter AB is used whole.
    for (const Case& c : {Case{"ARDEKO", 1, "~ARD0001.TMP"}, Case{"ARDEKO", 3, "~ARD0003.TMP"},
                          Case{"ARDEKO", 0x2AF, "~ARD02AF.TMP"}, Case{"AB", 0xFFFF, "~ABFFFF.TMP"}}) {
        const std::string path = platform::tempFileName(c.prefix, c.unique);
        EXPECT_EQ(path, dir + "/" + c.name);
        // The call only forms the name; creating the file is left to the caller.
        EXPECT_FALSE(fs::exists(path)) << path;
    }
}

TEST(InstanceLockTest, ASecondInstanceIsRefusedUntilTheFirstEnds)
{
    // Held through a pointer so that it can be ended in mid-test by reset.
    auto first = std::make_unique<platform::InstanceLock>("lock-test");
    EXPECT_TRUE(first->acquired());
    EXPECT_FALSE(first->heldByAnother());
    // Both locks are in one process, so the lock has to belong to the object that took it and not
    // to the process as a whole.
    const platform::InstanceLock second("lock-test");
    EXPECT_FALSE(second.acquired());
    EXPECT_TRUE(second.heldByAnother());
    EXPECT_EQ(second.failure(), "");
    EXPECT_TRUE(platform::InstanceLock("other-lock-test").acquired());
    first.reset();
    // The refused second lock still exists here, so this also shows that a refused one does not
    // keep the name taken.
    EXPECT_TRUE(platform::InstanceLock("lock-test").acquired());
}

TEST(InstanceLockTest, TheLockIsTheOnlyFileInTheRuntimeDirectory)
{
    const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");
    const platform::InstanceLock lock("where-test");
    ASSERT_TRUE(lock.acquired());
    EXPECT_TRUE(fs::exists(runtime / "where-test.lock"));
    // Run directories belong in the cache, so no directory of the program's may appear next to the
    // lock.
    EXPECT_FALSE(fs::exists(runtime / "ardeko"));
    EXPECT_NE(fs::path(platform::tempDirectory()).parent_path(), runtime);
}

// Every start of the user finds the same lock: a runtime directory that is not this user's
// private one (unset, as from some terminals, or open to others) is not used.
TEST(InstanceLockTest, WithoutAPrivateRuntimeDirectoryTheLockIsInTheCacheDirectory)
{
    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    // The cache directory is the parent of the current run's directory, as in the tests above.
    const std::string cache = fs::path(platform::tempDirectory()).parent_path().string();
    test::TempDir open;
    // These bits make 0755: others can read the directory but not write to it, and that already
    // rules it out.
    fs::permissions(open.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const std::string missing = (open.path() / "missing").string();
    // Tries it unset, relative, open to others and missing. The cast gives the list's elements one
    // common type, which a bare nullptr would prevent.
    for (const char* runtime : {static_cast<const char*>(nullptr), "relative/run", open.path().c_str(), missing.c_str()}) {
        SCOPED_TRACE(runtime ? runtime : "unset");
        if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
        else unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(platform::runtimeDirectory(), cache);
        {
            // The inner block releases the lock before its file is deleted below.
            const platform::InstanceLock lock("moved-test");
            EXPECT_TRUE(lock.acquired()) << lock.failure();
            EXPECT_TRUE(fs::exists(cache + "/moved-test.lock"));
            EXPECT_TRUE(platform::InstanceLock("moved-test").heldByAnother());
        }
        // The file outlives the lock, so it is removed to let the next round show that it makes
        // the file itself.
        fs::remove(cache + "/moved-test.lock");
        EXPECT_FALSE(fs::exists(open.path() / "moved-test.lock"));
    }
    // Later tests depend on the private runtime directory, so the variable is put back.
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

TEST(InstanceLockTest, TheLockOfACrashedInstanceIsTakenOver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv(kParentRuntime, std::getenv("XDG_RUNTIME_DIR"), 0);
    // The child takes the lock in the parent's runtime directory, so both processes mean the same
    // file.
    EXPECT_EXIT(
        {
            useParentRuntimeDir();
            platform::InstanceLock lock("crash-test");
            _exit(lock.acquired() ? 0 : 1);  // ends without releasing the lock
        },
        ::testing::ExitedWithCode(0), "");
    // The crashed child's lock file may still be there, but the system dropped the lock when the
    // process ended, so the file alone must not count as a running instance.
    EXPECT_TRUE(platform::InstanceLock("crash-test").acquired());
}

// Derives the dependent fields so that they agree with the others: two channels of 16 bits give a
// block of 4 bytes, and at 44100 that makes 176400 bytes a second.
PcmFormat pcm(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits)
{
    const auto align = static_cast<std::uint16_t>(channels * bits / 8);
    return {tag, channels, rate, rate * align, align, bits};
}

TEST(QueryOutputFormat, TheDummyOutputPlaysPcmAndRefusesTheRest)
{
    // A result of 0 means that the output takes the format.
    EXPECT_EQ(platform::checkOutputFormat(pcm(1, 1, 22050, 8)), 0);
    EXPECT_EQ(platform::checkOutputFormat(pcm(1, 2, 44100, 16)), 0);
    EXPECT_EQ(platform::checkOutputFormat(pcm(1, 1, 11025, 16)), 0);
    // Each entry departs in one value from the accepted 22050 Hz, one-channel, 8-bit format: the
    // tag, too many or no channels, 12 bits, no rate, or one far too high.
    for (const PcmFormat& bad : {pcm(2, 1, 22050, 8), pcm(1, 3, 22050, 8), pcm(1, 0, 22050, 8),
                                 pcm(1, 1, 22050, 12), pcm(1, 1, 0, 8), pcm(1, 1, 400000, 8)})
        EXPECT_NE(platform::checkOutputFormat(bad), 0)
            << bad.formatTag << " " << bad.channels << " " << bad.samplesPerSecond << " "
            << bad.bitsPerSample;
}

TEST(QueryOutputFormat, TestsCanForceTheOutputAwayOrBack)
{
    platform::overrideOutputAvailable(false);
    EXPECT_NE(platform::checkOutputFormat(pcm(1, 1, 22050, 8)), 0);
    platform::overrideOutputAvailable(true);
    EXPECT_EQ(platform::checkOutputFormat(pcm(1, 1, 22050, 8)), 0);
    // Forcing the output to be there does not skip the check of the format itself.
    EXPECT_NE(platform::checkOutputFormat(pcm(2, 1, 22050, 8)), 0);
    // Gives the decision back to the real output, for this test and those after it.
    platform::overrideOutputAvailable(std::nullopt);
    EXPECT_EQ(platform::checkOutputFormat(pcm(1, 1, 22050, 8)), 0);
}

TEST(QueryOutputFormat, NoSoundOutputRefusesEveryFormat)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv(kParentRuntime, std::getenv("XDG_RUNTIME_DIR"), 0);
    // The child keeps the unusable driver name out of this process, where it would affect later
    // tests. Its exit code turns the result round: 0 stands for a refused format.
    EXPECT_EXIT(
        {
            useParentRuntimeDir();
            setenv("SDL_AUDIODRIVER", "nonexistent", 1);
            _exit(platform::checkOutputFormat(pcm(1, 1, 22050, 8)) != 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace ardeko
