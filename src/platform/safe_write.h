// Writing a whole file so that a failure never leaves a damaged one behind, and deleting
// one. No messages here but the platform's box for a file that cannot be deleted and the
// start's box for an interrupted save that was kept aside; the callers decide what else
// the user is told.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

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

// Deletes a user's file. True when it is gone, also when it was missing already; when it
// is still there, the platform's error box ("Error Deleting File", after a beep) names
// it and says why, and the answer is false.
bool deleteFileOrReport(const std::string& path);

// For the start, with the single-instance lock held: finishes the overwrites in place that
// a kill interrupted, where the file is still as the kill left it; otherwise leaves the
// file alone, keeps the new bytes beside it ("song.interrupted-save.wav", else in the
// private directory) and says so in a box. Removes what killed writes left: their files
// in the private directory and the recorded partial files elsewhere. Never waits on a FIFO.
void finishInterruptedWrites();

}  // namespace ardeko::platform
