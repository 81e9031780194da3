/*
 * Puts RLIMIT_AS down for a scope, and reads from /proc how much address space the process holds.
 */
#include "support/address_space.h"

#include <string>

#include "support/temp_dir.h"

namespace ardeko::test {

AddressSpaceLimit::AddressSpaceLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_AS, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_AS, &lowered);
}

AddressSpaceLimit::~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }

std::uint64_t addressSpaceInUse()
{
    const std::vector<std::uint8_t> status = readFile("/proc/self/status");
    const std::string text(status.begin(), status.end());
    const std::size_t at = text.find("VmSize:");
    // The figure is in kB: "VmSize:  2048 kB" gives 2097152, as stoull skips the blanks and stops
    // at the unit.
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + 7)) * 1024u;
}

}  // namespace ardeko::test
