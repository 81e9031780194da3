/*
 * Copies the input into an anonymous memfd owned by the object, so a string from path() leads to
 * the bytes only while the MemoryFile lives.
 */
#include "fuzz/memory_file.h"

#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace ardeko::fuzz {

MemoryFile::MemoryFile(const std::uint8_t* data, std::size_t size)
    : fd_(::memfd_create("fuzz-input", MFD_CLOEXEC)), size_(size)
{
    require(fd_ >= 0, "memfd_create");
    std::size_t written = 0;
    // write may take fewer bytes than asked, so each pass continues after those already stored.
    while (written < size) {
        const ssize_t n = ::write(fd_, data + written, size - written);
        require(n > 0, "writing the input");
        written += static_cast<std::size_t>(n);
    }
}

MemoryFile::~MemoryFile() { ::close(fd_); }

void require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace ardeko::fuzz
