// The failing disks that the writers' tests run over, and what a directory holds.
#pragma once

#include <filesystem>
#include <set>
#include <string>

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

// The names of the entries of a directory.
std::set<std::string> namesIn(const std::filesystem::path& dir);

}  // namespace ardeko::test
