// Address-space limits for the tests of what a lowered `ulimit -v` lets the program hold.
#pragma once

#include <cstdint>

#include <sys/resource.h>

namespace ardeko::test {

// AddressSanitizer reserves terabytes of shadow memory, so no test can lower the limit
// under it.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// Lowers the soft limit for its life and raises it back on the way out.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t bytes);
    ~AddressSpaceLimit();
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit saved_{};
};

// The process's address space in use now (VmSize), bytes.
std::uint64_t addressSpaceInUse();

}  // namespace ardeko::test
