// Only tests and benchmarks include this header (and the files that define what it
// declares): the seams that make memory, drives and the disk fail. The program itself
// never calls these.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/files/system.h"

namespace ardeko::platform {

// --- Memory, drives and the disk ------------------------------------------------------------

void overrideFreeMemory(std::optional<std::uint64_t> bytes);
void overrideFreeAddressSpace(std::optional<std::uint64_t> bytes);
void overrideDriveType(std::optional<DriveType> type);

// The disk fails as given for every file written until the seam is cleared.
struct DiskFault {
    enum class Kind {
        FailAfterBytes,  // a write that would pass `afterBytes` bytes of one file fails (EIO)
        NoSpace,         // the same, with the disk full (ENOSPC)
        FailFsync,       // flushing a file to disk fails
        FailRename,      // moving a finished file into place fails
        ReadOnlyDirectory,  // the target's directory refuses new files and deletes (EACCES)
        // The process stops itself (SIGSTOP) once `afterBytes` bytes of a file are written,
        // so that a test can kill it there: of any file, or only of one overwritten in place.
        StopAfterBytes,
        StopOverwriteAfterBytes,
        StopBeforeRename,  // the same, with a finished file named beside its target
    };
    Kind kind = Kind::FailAfterBytes;
    std::uint64_t afterBytes = 0;
};
void overrideDiskFault(std::optional<DiskFault> fault);
// False writes as on a file system that cannot make unnamed files.
void overrideUnnamedFiles(bool available);

}  // namespace ardeko::platform
