// A fuzz input as a file: an anonymous in-memory file holding the bytes, reachable by a
// path as well as by its descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ardeko::fuzz {

class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_;
    std::uint64_t size_;
};

// Stops the run when an invariant of the parser does not hold.
void require(bool condition, const char* what);

}  // namespace ardeko::fuzz
