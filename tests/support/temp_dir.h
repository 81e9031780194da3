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
// The fields of a format chunk as a file may give them, whatever they describe.
struct FormatFields {
    std::uint16_t channels = 1;
    std::uint16_t bits = 8;
    std::uint16_t blockAlign = 1;
    // The 40-byte extensible layout (tag 0xFFFE) with these valid bits, and the PCM
    // sub-format unless told otherwise.
    bool extensible = false;
    std::uint16_t validBits = 0;
    bool pcmSubFormat = true;
};
std::vector<std::uint8_t> formatChunkBody(const FormatFields& fields, std::uint32_t rate = 22050);
// A RIFF WAVE file image with this format chunk, then the data chunk.
std::vector<std::uint8_t> waveFileOfFormat(const std::vector<std::uint8_t>& data,
                                           const FormatFields& fields, std::uint32_t rate = 22050);

// Formats as files give them: the ones the program holds exactly (a 12-bit file as 16-bit
// data, the extensible layout as the PCM it describes) and the ones it must refuse.
struct FormatCase {
    const char* name;
    FormatFields fields;
    bool held;
    std::uint16_t heldChannels = 0;
    std::uint16_t heldBits = 0;
};
std::vector<FormatCase> formatCases();

// A staircase: byte i holds i mod 256, so every byte names its index.
std::vector<std::uint8_t> staircase(std::size_t bytes);

}  // namespace ardeko::test
