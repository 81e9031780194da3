// System services: memory, drives, temporary files and the single-instance lock; and the
// PCM format record of a WAVE file.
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

// Temporary files live on disk in the user's private cache directory (mode 0700):
// $XDG_CACHE_HOME/ardeko, else ~/.cache/ardeko, made when missing; one in /tmp when that one
// is missing or open to others. Each running program keeps its own files in a directory
// of its own there (run-XXXXXX), locked for as long as it runs, so that no other running
// program reads, writes or cleans them; a run that ends without removing its directory
// leaves it to the next start (claimEndedRuns).

// This run's directory, made on first use. Empty when it cannot be made; then
// tempDirectoryProblem() says which directory cannot be used and why.
std::string tempDirectory();
std::string tempDirectoryProblem();
// A fixed name in that directory for a prefix and a number 1..0xFFFF; the file is not
// created. Empty when there is no directory.
std::string tempFileName(const std::string& prefix, unsigned unique);

// A short text kept in this run's directory for the next start to find, should the run
// end without ending its use of the directory (a crash, a kill); written whole or not at
// all. Empty removes it. False when it could not be written.
bool setRunNote(const std::string& text);
// The program's normal end: this run's directory goes, with everything in it, unless it
// holds a note; then it is left, unlocked, for the next start. The next tempDirectory()
// makes a new one.
void endRun();

// The directory of a run that ended without removing it, claimed (locked) by this process
// while the object lives, so that no other start takes it too.
class EndedRun {
public:
    struct Impl;
    explicit EndedRun(std::unique_ptr<Impl> impl);
    EndedRun(EndedRun&&) noexcept;
    EndedRun& operator=(EndedRun&&) noexcept;
    ~EndedRun();  // unlocks it; what is left in it stays for a later start

    const std::string& directory() const;
    // Its note; empty when it left none.
    const std::string& note() const;
    // The name tempFileName gave that run for a prefix and a number.
    std::string tempFileName(const std::string& prefix, unsigned unique) const;
    // Removes the directory with the files this program keeps there. False when something
    // else is left in it (a write that a later start must finish): the rest stays.
    bool remove();

private:
    std::unique_ptr<Impl> impl_;
};
// Every ended run in the user's cache directory, oldest first. Running programs' runs
// are never among them.
std::vector<EndedRun> claimEndedRuns();

// Where the instance lock and the running instance's socket live: the runtime directory
// ($XDG_RUNTIME_DIR) when it is a private directory of this user, else the user's cache
// directory above. Empty when neither can be used.
std::string runtimeDirectory();

// Held for the life of the first instance, in the runtime directory. Only a lock that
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

}  // namespace ardeko::platform
