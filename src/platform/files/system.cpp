#include "platform/files/system.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/files/safe_write.h"

#include "platform/files/testing.h"

namespace ardeko::platform {

namespace {

std::optional<std::uint64_t> freeMemoryOverride;
std::optional<std::uint64_t> freeAddressSpaceOverride;
std::optional<DriveType> driveTypeOverride;

std::optional<std::uint64_t> memAvailable()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::uint64_t kib = 0;
        if (fields >> key >> kib && key == "MemAvailable:") return kib * 1024;
    }
    return std::nullopt;
}

// Under an address-space limit (ulimit -v, prlimit --as) what is left of it bounds what we
// can allocate, however much memory the system has.
std::optional<std::uint64_t> addressSpaceLeft()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (!(statm >> pages) || pageSize <= 0) return std::nullopt;
    const std::uint64_t used = pages * static_cast<std::uint64_t>(pageSize);
    return used < limit.rlim_cur ? limit.rlim_cur - used : 0;
}

// File system magic numbers as statfs reports them.
constexpr unsigned long kIso9660 = 0x9660;
constexpr unsigned long kUdf = 0x15013346;
constexpr unsigned long kRemoteFileSystems[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFE534D42,  // SMB2
    0xFF534D42,  // CIFS
    0x65735546,  // FUSE: sshfs and the other user-space mounts
    0x73757245,  // Coda
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x01021997,  // 9P
    0x00C36400,  // Ceph
};

// Undoes the mount table's octal escapes (a space is written \\040).
std::string unescapeMountField(const std::string& field)
{
    const auto octal = [&](std::size_t i) { return field[i] >= '0' && field[i] <= '7'; };
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

// Whether the mount point holds the path: equal, or a parent directory of it.
bool holds(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint == "/") return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

std::string readMountTable()
{
    std::ifstream in("/proc/self/mountinfo");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

DriveType typeOfFileSystem(unsigned long magic)
{
    if (magic == kIso9660 || magic == kUdf) return DriveType::CdRom;
    for (unsigned long remote : kRemoteFileSystems)
        if (magic == remote) return DriveType::Remote;
    return DriveType::Fixed;
}

struct MountEntry {
    std::string mountPoint;
    std::string type;    // "ext4", "fuse.sshfs"
    std::string source;  // "/dev/sda1", "server:/export", "proc"
};

// "36 35 98:0 /root /mnt/point rw,noatime shared:1 - ext4 /dev/sda1 rw": the mount point is
// the fifth field, the type and the source the first two after the "-". In mount order.
std::vector<MountEntry> mountEntries(const std::string& mountInfo)
{
    std::vector<MountEntry> entries;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> before;
        std::string field;
        while (fields >> field && field != "-") before.push_back(field);
        MountEntry entry;
        if (before.size() < 5 || !(fields >> entry.type)) continue;
        fields >> entry.source;
        entry.mountPoint = unescapeMountField(before[4]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Drives are where users keep files: a disk, a stick, a CD, a share. A network mount's
// source names its host; the desktop's own FUSE mounts (portal, gvfsd-fuse) name none.
bool isUserDrive(const MountEntry& entry)
{
    const std::string& at = entry.mountPoint;
    if (at.empty() || at.front() != '/') return false;
    for (const char* system : {"/proc", "/sys", "/dev"})
        if (holds(system, at)) return false;
    if (driveTypeOfFileSystem(entry.type) == DriveType::Remote)
        return entry.source.find(':') != std::string::npos || entry.source.starts_with("//");
    return entry.source.starts_with("/dev/") && entry.type != "squashfs";
}

// Why a directory cannot hold private files: it must be a real directory (no symlink),
// ours, and closed to everyone else. Made when missing; empty when it is fit.
std::string privateDirectoryProblem(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (!S_ISDIR(info.st_mode)) return "it is not a directory";
    if (info.st_uid != geteuid()) return "it belongs to another user";
    if ((info.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return std::string("others can reach it (mode ") + mode + ")";
    }
    return {};
}

// $XDG_CACHE_HOME, else ~/.cache, made (0700, as the base directory rules ask) when
// missing; empty when there is none.
std::string userCacheDirectory()
{
    std::string cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        cache = std::string(home) + "/.cache";
    else
        return {};
    std::string made;
    for (std::size_t at = 1; at != std::string::npos;) {
        at = cache.find('/', at + 1);
        made = cache.substr(0, at);
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) break;
    }
    return cache;
}

struct CacheDirectory {
    std::string path;     // empty when none can be used
    std::string problem;  // then each candidate and why not
};

// The user's private directory for temporary files, the first of the candidates that is
// fit.
CacheDirectory cacheDirectory()
{
    std::vector<std::string> candidates;
    if (const std::string cache = userCacheDirectory(); !cache.empty())
        candidates.push_back(cache + "/ardeko");
    else
        candidates.push_back("the cache directory: neither XDG_CACHE_HOME nor HOME is set");
    candidates.push_back("/tmp/ardeko-" + std::to_string(geteuid()));
    CacheDirectory result;
    for (const std::string& candidate : candidates) {
        const std::string problem =
            candidate.front() == '/' ? privateDirectoryProblem(candidate) : std::string("none");
        if (problem.empty()) return {candidate, {}};
        if (!result.problem.empty()) result.problem += "; ";
        result.problem += candidate.front() == '/' ? candidate + ": " + problem : candidate;
    }
    return result;
}

// The session's runtime directory when it is what the base directory rules promise (a
// directory of this user's alone), else the cache directory: so every start of the same
// user finds the same lock, whatever else its environment says.
std::string lockDirectory()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        struct stat info {};
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & 077) == 0)
            return runtime;
    }
    return cacheDirectory().path;
}

// --- Run directories ----------------------------------------------------------------------
// Each run's directory "run-XXXXXX" in the cache directory has its lock beside it,
// "run-XXXXXX.lock", flocked by the run for as long as it lives. The lock is made before
// the directory and goes after it, so a directory whose lock can be taken is one whose
// run has ended.

constexpr const char kRunPrefix[] = "run-";
constexpr const char kLockSuffix[] = ".lock";
constexpr const char kNoteName[] = "note";
// Qt keeps its file dialogs' view state here (message_loop.cpp).
constexpr const char kToolkitName[] = "toolkit";
constexpr std::size_t kRunIdChars = 6;

// The id of a run directory's name ("run-" and six letters or digits), empty otherwise.
std::string runIdOf(const std::string& name)
{
    const std::size_t prefix = sizeof kRunPrefix - 1;
    if (name.size() != prefix + kRunIdChars || name.compare(0, prefix, kRunPrefix) != 0) return {};
    const std::string id = name.substr(prefix);
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c))) return {};
    return id;
}

// Whether the path names the very file that is open.
bool namesOpenFile(const std::string& path, int fd)
{
    struct stat named {}, held {};
    return lstat(path.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

// Takes the lock at the path when no running program holds it (and it is still the file
// at that path); -1 otherwise.
int takeRunLock(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | flags, 0600);
    if (fd < 0) return -1;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        namesOpenFile(path, fd))
        return fd;
    close(fd);
    return -1;
}

struct RunDirectory {
    std::string path;  // empty until made
    std::string id;
    int lockFd = -1;
    std::string problem;
};

RunDirectory& currentRun()
{
    static RunDirectory run;
    return run;
}

// Makes a new run directory in the cache directory, locked for this process.
void makeRunDirectory(RunDirectory& run)
{
    const CacheDirectory cache = cacheDirectory();
    if (cache.path.empty()) {
        run.problem = cache.problem;
        return;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string lock = cache.path + "/" + kRunPrefix + "XXXXXX" + kLockSuffix;
        const int fd = mkostemps(lock.data(), sizeof kLockSuffix - 1, O_CLOEXEC);
        if (fd < 0) {
            run.problem = cache.path + ": " + std::strerror(errno);
            return;
        }
        // A start cleaning up may have taken the new lock for a leftover before it was ours.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !namesOpenFile(lock, fd)) {
            close(fd);
            continue;
        }
        const std::string directory = lock.substr(0, lock.size() - (sizeof kLockSuffix - 1));
        if (mkdir(directory.c_str(), 0700) != 0) {
            const int error = errno;
            unlink(lock.c_str());
            close(fd);
            if (error == EEXIST) continue;
            run.problem = directory + ": " + std::strerror(error);
            return;
        }
        run = {directory, runIdOf(directory.substr(cache.path.size() + 1)), fd, {}};
        return;
    }
    run.problem = cache.path + ": no free name for a run directory";
}

std::string lockPathOf(const std::string& runDirectory) { return runDirectory + kLockSuffix; }

// The temporary directory, a tilde, three letters of the prefix, the number in four hex
// digits and ".TMP".
std::string tempFileNameIn(const std::string& directory, const std::string& prefix, unsigned unique)
{
    char number[5];
    std::snprintf(number, sizeof number, "%04X", unique & 0xFFFFu);
    return directory + "/~" + prefix.substr(0, 3) + number + ".TMP";
}

// Whether a name in a run directory is one of the files the program keeps there: the note,
// the toolkit's settings, or a temporary name ("~ARD0001.TMP").
bool isRunFileName(const std::string& name)
{
    if (name == kNoteName || name == kToolkitName) return true;
    if (name.size() < 9 || name.front() != '~' || !name.ends_with(".TMP")) return false;
    const std::string number = name.substr(name.size() - 8, 4);
    return std::all_of(number.begin(), number.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::vector<std::string> namesIn(const std::string& directory)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        names.push_back(entry.path().filename().string());
    return names;
}

// The text of a small regular file, or empty.
std::string readNote(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0 && text.size() < 65536;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return text;
}

}  // namespace

std::uint64_t freeMemory()
{
    if (freeMemoryOverride) return *freeMemoryOverride;
    std::uint64_t bytes = 0;
    if (auto available = memAvailable()) {
        bytes = *available;
    } else {
        // Kernels before 3.14 have no MemAvailable; free pages are the closest measure.
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    if (const auto left = addressSpaceLeft()) bytes = std::min(bytes, *left);
    return bytes;
}

void overrideFreeMemory(std::optional<std::uint64_t> bytes) { freeMemoryOverride = bytes; }

std::uint64_t freeAddressSpace()
{
    if (freeAddressSpaceOverride) return *freeAddressSpaceOverride;
    return addressSpaceLeft().value_or(std::numeric_limits<std::uint64_t>::max());
}

void overrideFreeAddressSpace(std::optional<std::uint64_t> bytes) { freeAddressSpaceOverride = bytes; }

DriveType driveType(const std::string& path)
{
    if (driveTypeOverride) return *driveTypeOverride;
    // A file about to be created is judged by the directory it will go in.
    std::filesystem::path probe = path.empty() ? std::filesystem::path(".") : std::filesystem::path(path);
    struct statfs info {};
    while (statfs(probe.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return DriveType::Unknown;
        std::filesystem::path parent = probe.parent_path();
        if (parent.empty()) parent = ".";
        if (parent == probe) return DriveType::Unknown;
        probe = parent;
    }
    std::error_code ignored;
    const std::filesystem::path real = std::filesystem::canonical(std::filesystem::absolute(probe, ignored), ignored);
    if (!real.empty())
        if (const auto type = mountedFileSystemType(readMountTable(), real.string()))
            return driveTypeOfFileSystem(*type);
    return typeOfFileSystem(static_cast<unsigned long>(info.f_type));
}

std::optional<std::string> mountedFileSystemType(const std::string& mountInfo,
                                                 const std::string& path)
{
    // The deepest mount point that holds the path wins, and among equal ones the last (it
    // is mounted over the others).
    std::optional<std::string> type;
    std::size_t deepest = 0;
    for (const MountEntry& entry : mountEntries(mountInfo)) {
        if (!holds(entry.mountPoint, path) || entry.mountPoint.size() < deepest) continue;
        deepest = entry.mountPoint.size();
        type = entry.type;
    }
    return type;
}

DriveType driveTypeOfFileSystem(const std::string& type)
{
    if (type == "iso9660" || type == "udf") return DriveType::CdRom;
    if (type == "fuseblk") return DriveType::Fixed;
    static const char* const remote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p",
                                         "ceph", "afs", "coda", "lustre", "fuse"};
    for (const char* name : remote)
        if (type == name) return DriveType::Remote;
    if (type.starts_with("fuse.")) return DriveType::Remote;  // sshfs and the other FUSE mounts
    return DriveType::Fixed;
}

void overrideDriveType(std::optional<DriveType> type) { driveTypeOverride = type; }

std::vector<std::string> drivesOfMountTable(const std::string& mountInfo)
{
    std::set<std::string> mounted;
    for (const MountEntry& entry : mountEntries(mountInfo))
        if (entry.mountPoint != "/" && isUserDrive(entry)) mounted.insert(entry.mountPoint);
    std::vector<std::string> drives{"/"};
    drives.insert(drives.end(), mounted.begin(), mounted.end());
    return drives;
}

std::vector<std::string> availableDrives()
{
    std::vector<std::string> drives = drivesOfMountTable(readMountTable());
    // A container mounts single files too (/etc/hosts); only directories are drives.
    std::erase_if(drives, [](const std::string& drive) {
        std::error_code error;
        return !std::filesystem::is_directory(drive, error);
    });
    return drives;
}

std::string tempDirectory()
{
    RunDirectory& run = currentRun();
    if (run.path.empty()) makeRunDirectory(run);
    return run.path;
}

std::string tempDirectoryProblem()
{
    tempDirectory();
    return currentRun().problem;
}

std::string tempFileName(const std::string& prefix, unsigned unique)
{
    const std::string directory = tempDirectory();
    return directory.empty() ? std::string() : tempFileNameIn(directory, prefix, unique);
}

bool setRunNote(const std::string& text)
{
    const std::string directory = tempDirectory();
    if (directory.empty()) return false;
    const std::string path = directory + "/" + kNoteName;
    if (text.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    std::size_t at = 0;
    return writeFileReplacing(path, text.size(), [&](std::uint8_t* buffer, std::size_t bytes) {
               if (bytes > text.size() - at) return false;
               std::memcpy(buffer, text.data() + at, bytes);
               at += bytes;
               return true;
           }) == WriteResult::Written;
}

void endRun()
{
    RunDirectory& run = currentRun();
    if (!run.path.empty() && ::access((run.path + "/" + kNoteName).c_str(), F_OK) != 0) {
        std::error_code ignored;
        std::filesystem::remove_all(run.path, ignored);
        ::unlink(lockPathOf(run.path).c_str());
    }
    if (run.lockFd >= 0) ::close(run.lockFd);
    run = {};
}

struct EndedRun::Impl {
    std::string directory;
    std::string note;
    int lockFd = -1;
    std::int64_t changed = 0;  // ns: when the note (or else the directory) last changed
};

EndedRun::EndedRun(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EndedRun::EndedRun(EndedRun&&) noexcept = default;
EndedRun& EndedRun::operator=(EndedRun&&) noexcept = default;

EndedRun::~EndedRun()
{
    if (impl_ && impl_->lockFd >= 0) ::close(impl_->lockFd);
}

const std::string& EndedRun::directory() const { return impl_->directory; }

const std::string& EndedRun::note() const { return impl_->note; }

std::string EndedRun::tempFileName(const std::string& prefix, unsigned unique) const
{
    return tempFileNameIn(impl_->directory, prefix, unique);
}

bool EndedRun::remove()
{
    const std::string& directory = impl_->directory;
    std::error_code ignored;
    for (const std::string& name : namesIn(directory))
        if (isRunFileName(name)) std::filesystem::remove_all(directory + "/" + name, ignored);
    if (::rmdir(directory.c_str()) != 0 && errno != ENOENT) return false;
    ::unlink(lockPathOf(directory).c_str());
    impl_->note.clear();
    return true;
}

std::vector<EndedRun> claimEndedRuns()
{
    std::vector<std::unique_ptr<EndedRun::Impl>> claimed;
    const std::string cache = cacheDirectory().path;
    if (cache.empty()) return {};
    const std::string& ownId = currentRun().id;
    for (const std::string& name : namesIn(cache)) {
        const std::string id = runIdOf(name);
        const std::string directory = cache + "/" + name;
        struct stat info {};
        if (id.empty() || id == ownId || lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != geteuid())
            continue;
        // A lost lock is made anew: the directory's run made its lock first, so it has ended.
        const int fd = takeRunLock(lockPathOf(directory), O_CREAT);
        if (fd < 0) continue;
        auto run = std::make_unique<EndedRun::Impl>();
        run->directory = directory;
        run->lockFd = fd;
        run->note = readNote(directory + "/" + kNoteName);
        struct stat changed {};
        if (lstat((directory + "/" + kNoteName).c_str(), &changed) != 0) changed = info;
        run->changed = std::int64_t{changed.st_mtim.tv_sec} * 1000000000 + changed.st_mtim.tv_nsec;
        claimed.push_back(std::move(run));
    }
    // Locks left without their directory, by a run killed as it began or ended.
    for (const std::string& name : namesIn(cache)) {
        if (!name.ends_with(kLockSuffix)) continue;
        const std::string directory = cache + "/" + name.substr(0, name.size() - (sizeof kLockSuffix - 1));
        if (runIdOf(directory.substr(cache.size() + 1)).empty()) continue;
        const int fd = takeRunLock(cache + "/" + name, 0);
        if (fd < 0) continue;
        if (::access(directory.c_str(), F_OK) != 0 && errno == ENOENT) ::unlink((cache + "/" + name).c_str());
        ::close(fd);
    }
    std::stable_sort(claimed.begin(), claimed.end(),
                     [](const auto& a, const auto& b) { return a->changed < b->changed; });
    std::vector<EndedRun> runs;
    for (auto& run : claimed) runs.emplace_back(std::move(run));
    return runs;
}

std::string runtimeDirectory() { return lockDirectory(); }

// An advisory lock on an open file: the kernel frees it when its holder ends, however it
// ends, so a lock that cannot be taken is held by a running process and by nothing else.
struct InstanceLock::Impl {
    int fd = -1;
    bool acquired = false;
    bool heldByAnother = false;
    std::string failure;
};

InstanceLock::InstanceLock(const std::string& name) : impl_(std::make_unique<Impl>())
{
    Impl& lock = *impl_;
    const std::string directory = lockDirectory();
    if (directory.empty()) {
        lock.failure = "no runtime or cache directory to hold it";
        return;
    }
    const std::string path = directory + "/" + name + ".lock";
    lock.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info{};
    if (lock.fd < 0) {
        lock.failure = path + ": " + std::strerror(errno);
    } else if (::fstat(lock.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        lock.failure = path + ": not a regular file";
    } else if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
        lock.acquired = true;
    } else if (errno == EWOULDBLOCK) {
        lock.heldByAnother = true;
    } else {
        lock.failure = path + ": " + std::strerror(errno);
    }
}

InstanceLock::~InstanceLock()
{
    if (impl_->fd >= 0) ::close(impl_->fd);
}

bool InstanceLock::acquired() const { return impl_->acquired; }

bool InstanceLock::heldByAnother() const { return impl_->heldByAnother; }

const std::string& InstanceLock::failure() const { return impl_->failure; }

}  // namespace ardeko::platform
