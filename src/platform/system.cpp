#include "platform/system.h"

#include <algorithm>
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

#include <QStandardPaths>
#include <QString>

#include <SDL.h>

#include "platform/sdl_audio_init.h"
#include "platform/testing.h"

namespace ardeko::platform {

namespace {

std::optional<std::uint64_t> freeMemoryOverride;
std::optional<std::uint64_t> freeAddressSpaceOverride;
std::optional<DriveType> driveTypeOverride;
std::optional<bool> outputAvailableOverride;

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

// A directory we may keep private files in: a real directory (no symlink), ours, and
// closed to everyone else. Creates it when missing.
bool privateDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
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
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return {};
    }
    return cache;
}

std::string lockDirectory()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime.toStdString();
    return tempDirectory();
}

// Error codes of the format query.
constexpr int kBadFormat = 32;   // not a PCM format the output can be asked about
constexpr int kNoDriver = 6;     // no sound output at all
constexpr int kNotPlayable = 2;  // the output refused to open with the format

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
    // On disk: the runtime directory is memory-backed and too small for Edit Levels.
    std::vector<std::string> candidates;
    if (const std::string cache = userCacheDirectory(); !cache.empty())
        candidates.push_back(cache + "/ardeko");
    candidates.push_back("/tmp/ardeko-" + std::to_string(geteuid()));
    for (const std::string& candidate : candidates)
        if (privateDirectory(candidate)) return candidate;
    return {};
}

std::string tempFileName(const std::string& prefix, unsigned unique)
{
    const std::string directory = tempDirectory();
    if (directory.empty()) return {};
    char number[5];
    std::snprintf(number, sizeof number, "%04X", unique & 0xFFFFu);
    return directory + "/~" + prefix.substr(0, 3) + number + ".TMP";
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
    const std::string path = lockDirectory() + "/" + name + ".lock";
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

int queryOutputFormat(const PcmFormat& format)
{
    if (!isSupportedPcm(format)) return kBadFormat;
    if (outputAvailableOverride) return *outputAvailableOverride ? 0 : kNoDriver;
    if (!sdlAudioReady()) return kNoDriver;

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSecond);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    // Closing waits for the device's thread to finish a buffer: keep the buffer short, as
    // every WAVE read asks. 128 frames last at most 20 ms from 6400 samples per second on;
    // below that the buffer shrinks, or a file of 5 per second would block for half a minute.
    Uint16 frames = 128;
    while (frames > 1 && frames > format.samplesPerSecond / 50) frames = static_cast<Uint16>(frames / 2);
    want.samples = frames;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return kNotPlayable;
    SDL_CloseAudioDevice(device);
    return 0;
}

void overrideOutputAvailable(std::optional<bool> available)
{
    outputAvailableOverride = available;
}

}  // namespace ardeko::platform
