// A fresh directory per test, removed afterwards, and small file helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ardeko::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::string& path);

// A RIFF WAVE file image: the 44-byte header and the data (and its pad byte when odd).
std::vector<std::uint8_t> waveFileBytes(const std::vector<std::uint8_t>& data,
                                        std::uint32_t rate = 22050, std::uint16_t channels = 1,
                                        std::uint16_t bits = 8);
// A staircase: byte i holds i mod 256, so every byte names its index.
std::vector<std::uint8_t> staircase(std::size_t bytes);

}  // namespace ardeko::test
