/*
 * Gives each test its own directory and builds WAVE files byte by byte. waveFileBytes works out
 * the frame size and hands over to waveFileOfFormat, which wraps the chunk from formatChunkBody
 * and the data in a RIFF file. The fields are written as given, without checks, so that
 * contradictory formats can be made too; formatCases lists formats of both kinds with what is
 * expected of each.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ardeko::test {

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "ardeko-case-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken away the owner's rights, and remove_all could then not empty the
    // directory. Errors go to ec because a destructor must not throw.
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
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {
void put32(std::vector<std::uint8_t>& v, std::uint32_t x)
{
    // Lowest byte first, as RIFF wants: 0x12345678 becomes 78 56 34 12.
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

std::vector<std::uint8_t> formatChunkBody(const FormatFields& f, std::uint32_t rate)
{
    std::vector<std::uint8_t> v;
    put16(v, f.extensible ? 0xFFFE : 1);
    put16(v, f.channels);
    put32(v, rate);
    put32(v, rate * f.blockAlign);
    put16(v, f.blockAlign);
    put16(v, f.bits);
    if (f.extensible) {
        // The extension's size: 2 bytes of valid bits, 4 of channel mask and 16 of GUID. With the
        // 16 bytes before it and this field itself, the body comes to 40.
        put16(v, 22);
        put16(v, f.validBits);
        put32(v, f.channels == 2 ? 3 : 4);  // front left and right, or front centre
        // KSDATAFORMAT_SUBTYPE_PCM, or _IEEE_FLOAT
        const std::uint8_t guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        v.insert(v.end(), std::begin(guid), std::end(guid));
        // The two GUIDs differ in their first byte alone, which lies 16 from the end.
        if (!f.pcmSubFormat) v[v.size() - 16] = 0x03;
    }
    return v;
}

std::vector<std::uint8_t> waveFileOfFormat(const std::vector<std::uint8_t>& data,
                                           const FormatFields& fields, std::uint32_t rate)
{
    const std::vector<std::uint8_t> format = formatChunkBody(fields, rate);
    const std::uint32_t formatBytes = static_cast<std::uint32_t>(format.size());
    const std::uint32_t size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t pad = size & 1u;
    std::vector<std::uint8_t> v;
    putId(v, "RIFF");
    // Counts all that follows this field: 3 data bytes with a 16-byte format give 4 + 8 + 16 + 8 +
    // 3 + 1 = 40, in a file of 48.
    put32(v, 4 + 8 + formatBytes + 8 + size + pad);
    putId(v, "WAVE");
    putId(v, "fmt ");
    put32(v, formatBytes);
    v.insert(v.end(), format.begin(), format.end());
    putId(v, "data");
    put32(v, size);
    v.insert(v.end(), data.begin(), data.end());
    if (pad) v.push_back(0);
    return v;
}

std::vector<std::uint8_t> waveFileBytes(const std::vector<std::uint8_t>& data, std::uint32_t rate,
                                        std::uint16_t channels, std::uint16_t bits)
{
    // 2 channels of 16 bits give 4. The division drops a remainder, so 12-bit mono would get 1;
    // such formats go through waveFileOfFormat with an alignment of their own.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    return waveFileOfFormat(data, {channels, bits, align}, rate);
}

std::vector<FormatCase> formatCases()
{
    const auto extensible = [](std::uint16_t channels, std::uint16_t bits, std::uint16_t align) {
        return FormatFields{channels, bits, align, true, bits};
    };
    return {
        {"8-bit stereo", {2, 8, 2}, true, 2, 8},
        {"12-bit in 16-bit containers", {1, 12, 2}, true, 1, 16},
        {"24-bit stereo", {2, 24, 6}, false},
        {"32-bit mono", {1, 32, 4}, false},
        {"3 channels", {3, 8, 3}, false},
        {"4 channels", {4, 16, 8}, false},
        {"16-bit samples in one-byte frames", {1, 16, 1}, false},
        {"extensible 16-bit stereo", extensible(2, 16, 4), true, 2, 16},
        {"extensible 24-bit mono", extensible(1, 24, 3), false},
    };
}

std::vector<std::uint8_t> staircase(std::size_t bytes)
{
    std::vector<std::uint8_t> v(bytes);
    // The cast wraps, so index 300 holds 44.
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i);
    return v;
}

}  // namespace ardeko::test
