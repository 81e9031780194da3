// The parallel reader: every split of a read gives the bytes of one plain read.
#include "platform/files/riff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace ardeko {
namespace {

// Bytes that differ from their neighbours at every scale, so a piece read to the wrong
// place or twice cannot match.
std::vector<std::uint8_t> hashedBytes(std::size_t bytes)
{
    std::vector<std::uint8_t> out(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    return out;
}

struct ReadCase {
    std::size_t bytes;
    unsigned threads;
    std::size_t minPiece;
};

TEST(ParallelRead, FillsTheBlockByteForByteAroundTheSplit)
{
    test::TempDir dir;
    const std::uint64_t offset = 44;
    const std::vector<std::uint8_t> file = hashedBytes(offset + 100'003);
    const std::string path = dir.file("data.bin");
    test::writeFile(path, file);
    const platform::InputFile input(path);
    ASSERT_TRUE(input.isOpen());

    const ReadCase cases[] = {
        {0, 4, 1000},      {1, 4, 1000},      {999, 4, 1000},    {1000, 4, 1000},
        {1001, 4, 1000},   {1999, 4, 1000},   {2000, 4, 1000},   {2001, 4, 1000},
        {4001, 4, 1000},   {100'003, 4, 1000}, {100'003, 7, 1},  {100'003, 1, 1},
        {7, 8, 1},         {99'999, 3, 33'333},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << c.threads << " threads, pieces of "
                                        << c.minPiece);
        std::vector<std::uint8_t> block(c.bytes + 1, 0xEE);
        ASSERT_TRUE(platform::readExactlyInParallel(input.fd(), offset, block.data(), c.bytes,
                                                    {c.threads, c.minPiece}));
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(c.bytes),
                               file.begin() + static_cast<std::ptrdiff_t>(offset)));
        EXPECT_EQ(block.back(), 0xEE) << "wrote past the block";
    }
}

TEST(ParallelRead, AFileShorterThanTheReadFailsInWhicheverPieceItEnds)
{
    test::TempDir dir;
    const std::string path = dir.file("short.bin");
    test::writeFile(path, hashedBytes(10'000));
    const platform::InputFile input(path);
    ASSERT_TRUE(input.isOpen());

    // Four pieces of 2,500 bytes: the file ends in the last piece, in the first, or at the
    // very start.
    for (const std::uint64_t offset : {1u, 2'600u, 9'000u, 10'000u}) {
        SCOPED_TRACE(offset);
        std::vector<std::uint8_t> block(10'000);
        EXPECT_FALSE(platform::readExactlyInParallel(input.fd(), offset, block.data(), block.size(),
                                                     {4, 1000}));
    }
}

}  // namespace
}  // namespace ardeko
