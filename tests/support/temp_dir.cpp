/*
 * Gives a test its own directory and the bytes to fill it with. waveFileBytes and staircase only
 * build vectors in memory; writeFile and readFile move them to and from the disk.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ardeko::test {

TempDir::TempDir()
{
    // mkdtemp overwrites the six X's in place, so the string must be writable and keep that
    // ending.
    std::string templ = (std::filesystem::temp_directory_path() / "ardeko-case-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Removal needs write permission on the directory, which a test may have taken away. Errors go
    // to ec, as an exception leaving a destructor would end the program.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just like an empty file.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {
void put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    // Lowest byte first, as RIFF wants: 22050 (0x5622) becomes 22 56 00 00.
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& v, std::uint16_t x)
{
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void putId(std::vector<std::uint8_t>& v, const char* id)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(id[i]));
}
}  // namespace

std::vector<std::uint8_t> waveFileBytes(const std::vector<std::uint8_t>& data, std::uint32_t rate,
                                        std::uint16_t channels, std::uint16_t bits)
{
    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t pad = size & 1u;
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    std::vector<std::uint8_t> v;
    putId(v, "RIFF");
    // Counts all that follows this field. For 5 data bytes it is 4 + 24 + 8 + 5 + 1 = 42 in a file
    // of 50, while the data chunk's own size stays 5 without the pad.
    put32(v, 4 + 24 + 8 + size + pad);
    putId(v, "WAVE");
    putId(v, "fmt ");
    put32(v, 16);
    put16(v, 1);
    put16(v, channels);
    put32(v, rate);
    // Bytes per second: 22050 Hz with two 16-bit channels has align 4 and gives 88200.
    put32(v, rate * align);
    put16(v, align);
    put16(v, bits);
    putId(v, "data");
    put32(v, size);
    v.insert(v.end(), data.begin(), data.end());
    if (pad) v.push_back(0);
    return v;
}

std::vector<std::uint8_t> staircase(std::size_t bytes)
{
    std::vector<std::uint8_t> v(bytes);
    // The cast wraps, so byte 256 holds 0 again.
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i);
    return v;
}

}  // namespace ardeko::test
