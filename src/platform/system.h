// System services: memory, drives, temporary files, the single-instance lock and the
// sound output's format check.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ardeko::platform {

// Bytes the system could still give us (MemAvailable), and no more than is left of an
// address-space limit.
std::uint64_t freeMemory();
// Bytes of address space a mapping may still take: what is left of an address-space
// limit, else all of it.
std::uint64_t freeAddressSpace();

enum class DriveType { Fixed, CdRom, Remote, Unknown };
// The kind of file system the path (or its nearest existing parent) lives on, by the
// type the mount table gives it (the file system magic alone cannot tell a FUSE mount of
// a local disk from a network one).
DriveType driveType(const std::string& path);

// The type ("ext4", "fuseblk", "fuse.sshfs") of the mount that holds an absolute path
// without symbolic links, from the text of a /proc/self/mountinfo; nullopt when no entry
// holds it.
std::optional<std::string> mountedFileSystemType(const std::string& mountInfo,
                                                 const std::string& path);
// ISO 9660 and UDF are CD-ROMs; network file systems and user-space (FUSE) mounts other
// than those of a local block device ("fuseblk": NTFS, exFAT) are remote.
DriveType driveTypeOfFileSystem(const std::string& type);

// The drives a file dialog offers: the root first, then the mount points of the file
// systems on a disk or on the network that are directories, in order, each once. Kernel
// and memory file systems (proc, sysfs, cgroup, tmpfs, ...) and read-only images
// (squashfs) are left out.
std::vector<std::string> availableDrives();
// The same, from the text of a /proc/self/mountinfo.
std::vector<std::string> drivesOfMountTable(const std::string& mountInfo);

// A private per-user directory (mode 0700) for temporary files, on disk in the user's
// cache ($XDG_CACHE_HOME/ardeko, else ~/.cache/ardeko), created on first use; one in /tmp
// when that one is missing or open to others.
std::string tempDirectory();
// A fixed name in that directory for a prefix and a number 1..0xFFFF; the file is not
// created.
std::string tempFileName(const std::string& prefix, unsigned unique);

// Where the instance lock and the running instance's socket live: the runtime directory,
// or the private temporary directory when the session has none.
std::string runtimeDirectory();

// Held for the life of the first instance in the runtime directory. Only a lock that
// another process holds means another instance runs; the lock of an instance that ended,
// crashed or not, is free again.
class InstanceLock {
public:
    struct Impl;
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    bool acquired() const;
    bool heldByAnother() const;
    // Neither taken nor held by another (the file cannot be made or locked): the lock file
    // and the reason. Empty otherwise.
    const std::string& failure() const;

private:
    std::unique_ptr<Impl> impl_;
};

// The PCM format record of a WAVE file.
struct PcmFormat {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t samplesPerSecond = 22050;
    std::uint32_t avgBytesPerSecond = 22050;
    std::uint16_t blockAlign = 1;
    std::uint16_t bitsPerSample = 8;
};
// 0 when the sound output can play the format, otherwise an error code.
int queryOutputFormat(const PcmFormat& format);

}  // namespace ardeko::platform
