// File snapshots: a writer that breaks the lease waits for the copy, and every descriptor
// the program reads the file through goes on giving the bytes as taken.
#include "platform/files/file_snapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/riff.h"
#include "support/temp_dir.h"

namespace ardeko {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes counting(std::size_t bytes)
{
    Bytes out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return out;
}

Bytes readThrough(const platform::InputFile& file)
{
    Bytes out(file.size());
    EXPECT_TRUE(platform::readExactly(file.fd(), 0, out.data(), out.size()));
    return out;
}

Bytes mapped(const platform::FileSnapshot& snapshot)
{
    return Bytes(snapshot.bytes(), snapshot.bytes() + snapshot.size());
}

TEST(FileSnapshotTest, AWriterWaitsForTheCopyAndEveryReaderKeepsTheBytesAsTaken)
{
    test::TempDir dir;
    const std::string path = dir.file("taken.wav");
    const Bytes original = counting(300000);
    test::writeFile(path, original);

    const auto snapshot = platform::FileSnapshot::take(path);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_FALSE(snapshot->copied());
    // Opened before the change, by the snapshot's name and by the file's own.
    const platform::InputFile byName(snapshot->path());
    const platform::InputFile byPath(path);

    const int writer = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const Bytes other(1000, 0x55);
    ASSERT_EQ(::write(writer, other.data(), other.size()), 1000);
    ::close(writer);

    EXPECT_EQ(snapshot->kind() == platform::SnapshotKind::Lease, snapshot->copied());
    EXPECT_EQ(mapped(*snapshot), original);
    EXPECT_EQ(readThrough(byName), original);
    EXPECT_EQ(readThrough(byPath), original);
    EXPECT_EQ(readThrough(platform::InputFile(snapshot->path())), original);  // opened after
    EXPECT_EQ(test::readFile(path), other);  // the writer's change is there for everyone else
}

TEST(FileSnapshotTest, NoneOfAFileOpenForWritingElsewhereOrEmpty)
{
    test::TempDir dir;
    const std::string written = dir.file("written.wav");
    test::writeFile(written, counting(1000));
    const int writer = ::open(written.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    // A clone would still hold; only a lease is refused.
    if (const auto snapshot = platform::FileSnapshot::take(written))
        EXPECT_EQ(snapshot->kind(), platform::SnapshotKind::Clone);
    else
        EXPECT_FALSE(platform::canSnapshot(written));
    ::close(writer);
    EXPECT_TRUE(platform::canSnapshot(written));

    const std::string empty = dir.file("empty.wav");
    test::writeFile(empty, {});
    EXPECT_EQ(platform::FileSnapshot::take(empty), nullptr);
    EXPECT_EQ(platform::FileSnapshot::take(dir.file("missing.wav")), nullptr);
}

}  // namespace
}  // namespace ardeko
