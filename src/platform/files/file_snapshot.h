// A file's bytes as they were when the snapshot was taken, mapped rather than read, and
// kept so whatever other programs do to the file afterwards (rewrite it in place,
// truncate it, delete it, rename another file over it).
//
// Two ways hold the bytes without copying them: a reflink clone in the private temporary
// directory (file systems that share blocks: Btrfs, XFS), else a read lease on the file
// itself. Another program that opens the file for writing or truncates it breaks the
// lease and waits (up to /proc/sys/fs/lease-break-time) while a thread of ours copies the
// file into the private directory, maps the copy over the same addresses and moves every
// descriptor we hold on the file to the copy; only then is the lease given back. Where
// neither way holds (a file open for writing elsewhere, another owner's file, a file
// system without leases) there is no snapshot and the caller reads the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ardeko::platform {

enum class SnapshotKind { Clone, Lease };

class FileSnapshot {
public:
    struct Impl;
    // Null when the file cannot be held this way, is empty or is not a regular file.
    static std::shared_ptr<const FileSnapshot> take(const std::string& path);
    ~FileSnapshot();
    FileSnapshot(const FileSnapshot&) = delete;
    FileSnapshot& operator=(const FileSnapshot&) = delete;

    // The whole file, bytes [0, size()); the address stays valid and the bytes unchanged
    // for the snapshot's life. Null when the file is too large for what is left of an
    // address-space limit: the snapshot still holds it, and copyOut and byteAt read it.
    const std::uint8_t* bytes() const;
    std::uint64_t size() const;
    // A name that opens the snapshot's bytes, not the file's present ones, while the
    // snapshot lives (a /proc/self/fd link).
    std::string path() const;
    // Copies bytes [offset, offset + bytes) into fresh memory by reading, not through the
    // mapping, so the pages read do not stay resident here; false on a read error.
    bool copyOut(std::uint64_t offset, std::uint8_t* out, std::size_t bytes) const;
    // One byte, read the same way: a few bytes here and there (what a view draws) would
    // otherwise keep every page they touch resident, up to a large folio each. 0 when an
    // unmapped snapshot cannot be read.
    std::uint8_t byteAt(std::uint64_t offset) const;
    SnapshotKind kind() const;
    // The lease was broken and the bytes now come from the private copy.
    bool copied() const;

    explicit FileSnapshot(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// Whether take() would hold the file without reading it (a clone or a lease can be had
// now), so that opening it needs address space rather than memory.
bool canSnapshot(const std::string& path);

// Every descriptor the platform opens for reading a file goes through these, so that a
// broken lease can move it to the copy before the writer goes on.
int openForReading(const std::string& path);
void closeOpened(int fd);

}  // namespace ardeko::platform
