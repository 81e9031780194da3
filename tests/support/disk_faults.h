// The failing disks that the writers' tests run over, and what a directory holds.
#pragma once

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

#include "platform/files/safe_write.h"
#include "platform/testing.h"

namespace ardeko::test {

struct DiskFaultCase {
    const char* name;
    platform::DiskFault fault;
};

// Each fault strikes every file of more than 200 bytes.
inline constexpr DiskFaultCase kDiskFaults[] = {
    {"fails at once", {platform::DiskFault::Kind::FailAfterBytes, 0}},
    {"fails in a WAVE header", {platform::DiskFault::Kind::FailAfterBytes, 30}},
    {"fails part way", {platform::DiskFault::Kind::FailAfterBytes, 200}},
    {"disk full", {platform::DiskFault::Kind::NoSpace, 100}},
    {"fsync fails", {platform::DiskFault::Kind::FailFsync, 0}},
    {"rename fails", {platform::DiskFault::Kind::FailRename, 0}},
};

// While it lives, writes that would make a file larger than the limit fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

// The names of the entries of a directory.
std::set<std::string> namesIn(const std::filesystem::path& dir);

// Makes the cache directory this process's run uses the given one (another process's, say):
// the run that began in the one before ends, and the next temporary file begins one there.
void useCacheDirectory(const std::string& path);
// The files that the runs of other processes keep in the cache directory beside this
// run's directory, each as "run-XXXXXX/name".
std::set<std::string> filesOfOtherRuns();
// What a start does with the runs that ended before it: finishes their interrupted writes
// (what they kept aside added to `kept`) and removes them. False when one could not be
// removed.
bool finishEndedRuns(std::vector<platform::KeptSave>* kept = nullptr);

}  // namespace ardeko::test
