// Writing a whole file so that a failure never leaves a damaged one behind, and deleting
// one. No messages here; the callers decide what the user is told (deleteFileOrReport,
// prompter.h, is the platform's box for a file that cannot be deleted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ardeko::platform {

enum class WriteResult {
    Written,
    CannotCreate,  // the file cannot be made at that path
    WriteFailed,   // writing, flushing or moving the finished file into place failed
};

// Hands out a file's bytes in order: fills `buffer` with exactly the next `bytes` bytes,
// or returns false when they cannot be had.
using DataSource = std::function<bool(std::uint8_t* buffer, std::size_t bytes)>;

// Writes `bytes` bytes from the source to a new file beside the target and renames it
// over the target only when it is complete and flushed to disk; a symbolic link at the
// path keeps pointing at the new file. An existing target keeps its owner, group,
// permission bits, ACL and extended attributes; where its group cannot be kept the new
// file grants its group nothing and others no more than before. A file the user may not
// write (for root: one whose mode grants no write) is not replaced: CannotCreate.
// Where the directory refuses a new file but the target itself is writable, or the target
// has other hard links that a rename would cut off, the complete file is first written to
// the private temporary directory and then copied over the target in place (a failure
// while doing so puts the old bytes back; a kill is finished by the next start, as long as
// the file is still exactly as the kill left it). On failure whatever stood at the path is
// as it was and no new file is left behind. The new file has no name until it is complete
// where the file system allows, so even a killed write leaves none; elsewhere it is a
// hidden sibling, recorded in the private directory, that the next start removes.
WriteResult writeFileReplacing(const std::string& path, std::uint64_t bytes, const DataSource& source);

// Deletes a user's file. nullopt when it is gone, also when it was missing already; when
// it is still there, why.
std::optional<std::string> deleteFile(const std::string& path);

// An interrupted save that could not be finished: the file it was saving, left as it is,
// and where the bytes it was saving are kept.
struct KeptSave {
    std::string target;
    std::string keptAt;
};

// For the start, with an ended run's directory claimed (system.h): finishes the overwrites
// in place that a kill of that run interrupted, where the file is still as the kill left
// it; otherwise leaves the file alone and keeps the new bytes beside it
// ("song.interrupted-save.wav", else in the cache directory that holds the run's). Removes
// what that run's killed writes left: their files in its directory and the partial files it
// recorded elsewhere. Never waits on a FIFO. What was kept aside, for the start to tell.
std::vector<KeptSave> finishInterruptedWrites(const std::string& runDirectory);

}  // namespace ardeko::platform
