// A WaveFile larger than what an address-space limit leaves is held without a mapping: it
// opens, plays, changes volume, undoes and saves through its file, bytes exact, and an
// edit that needs the whole data in memory is refused with its box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "edit/edit_fixture.h"
#include "platform/files/system.h"
#include "platform/windows/prompter.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/transport_panel.h"
#include "support/address_space.h"
#include "support/child_process.h"
#include "support/disk_audio_capture.h"
#include "support/temp_dir.h"
#include "storage/wave_document_testing.h"

namespace ardeko {
namespace {

using test::Bytes;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// The last bytes of the data hold a staircase; all before them is a hole (zero bytes).
constexpr std::uint64_t kTailBytes = 4 * kMiB;

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : fallback;
}

// 16-bit stereo, so that even 3.9 GB is fewer than 2^31 frames.
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kFrameBytes = 4;

// Byte i of the data as written.
std::uint8_t originalAt(std::uint64_t i, std::uint64_t dataBytes)
{
    return i < dataBytes - kTailBytes ? 0 : static_cast<std::uint8_t>(i % 251);
}

// Byte i after Decrease WaveFile Volume by 50 %: its sample halved, truncated toward zero.
std::uint8_t halvedAt(std::uint64_t i, std::uint64_t dataBytes)
{
    const std::uint64_t low = i & ~std::uint64_t{1};
    const auto sample =
        static_cast<std::int16_t>(originalAt(low, dataBytes) | originalAt(low + 1, dataBytes) << 8);
    const auto halved = static_cast<std::uint16_t>(sample / 2);
    return static_cast<std::uint8_t>(i == low ? halved : halved >> 8);
}

Bytes waveHeader(std::uint64_t dataBytes)
{
    Bytes header = test::waveFileBytes({}, kRate, 2, 16);
    for (auto [at, value] : {std::pair{4u, 36 + dataBytes}, {40u, dataBytes}})
        for (unsigned k = 0; k < 4; ++k) header[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    return header;
}

// A sparse WAVE file of dataBytes (whole frames) data bytes.
void writeSparseWave(const std::string& path, std::uint64_t dataBytes)
{
    const Bytes header = waveHeader(dataBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    Bytes tail(kTailBytes);
    for (std::uint64_t k = 0; k < kTailBytes; ++k) tail[k] = originalAt(dataBytes - kTailBytes + k, dataBytes);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(header.size() + dataBytes - kTailBytes)),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

// Whether the file is the WAVE file of the given data, compared a piece at a time.
::testing::AssertionResult holdsWave(const std::string& path, std::uint64_t dataBytes,
                                     std::uint8_t (*byteAt)(std::uint64_t, std::uint64_t))
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << path;
    const Bytes expectedHeader = waveHeader(dataBytes);
    Bytes header(expectedHeader.size());
    Bytes piece(16 * kMiB);
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (::pread(fd, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()) ||
        header != expectedHeader || ::lseek(fd, 0, SEEK_END) != static_cast<off_t>(header.size() + dataBytes))
        result = ::testing::AssertionFailure() << path << " has another header or size";
    for (std::uint64_t at = 0; result && at < dataBytes; at += piece.size()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), dataBytes - at));
        if (::pread(fd, piece.data(), n, static_cast<off_t>(header.size() + at)) != static_cast<ssize_t>(n))
            result = ::testing::AssertionFailure() << "cannot read " << path;
        for (std::size_t k = 0; result && k < n; ++k)
            if (piece[k] != byteAt(at + k, dataBytes))
                result = ::testing::AssertionFailure() << "data byte " << at + k << " is " << int{piece[k]};
    }
    ::close(fd);
    return result;
}

class UnmappedFileTest : public test::EditTest {
protected:
    // What Play Marked plays of [begin, end).
    Bytes playedMarked(std::uint32_t begin, std::uint32_t end)
    {
        const test::DiskAudioCapture capture(dir_.file("played" + std::to_string(++plays_) + ".fifo"));
        setMarkedArea(begin, end);
        press(transportButtons().playMarkedButton);
        waitUntilIdle();
        return capture.bytes();
    }

private:
    int plays_ = 0;
};

// The limit and the size default to a few hundred MB; ARDEKO_UNMAPPED_LIMIT_BYTES and
// ARDEKO_UNMAPPED_DATA_BYTES set them (the long run: 3.9 GB under 2 GiB).
TEST_F(UnmappedFileTest, OpensPlaysChangesVolumeUndoesAndSavesUnderAnAddressSpaceLimit)
{
    if (test::kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow "
                        "memory, so no address-space limit can be lowered under it";
    // glibc reserves 64 MB of address space for each thread's malloc arena: under a limit
    // this close to what the test program already uses they would crowd out the edit.
    if (!test::continueInChildProcess({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIODELAY=0", "MALLOC_ARENA_MAX=2"}))
        return;
    const std::uint64_t limit =
        fromEnvironment("ARDEKO_UNMAPPED_LIMIT_BYTES", std::max(512 * kMiB, test::addressSpaceInUse() + 320 * kMiB));
    std::uint64_t dataBytes = fromEnvironment("ARDEKO_UNMAPPED_DATA_BYTES", limit + 64 * kMiB);
    dataBytes -= dataBytes % kFrameBytes;
    ASSERT_GT(dataBytes, limit);
    const std::string path = dir_.file("huge.wav");
    writeSparseWave(path, dataBytes);
    const test::AddressSpaceLimit lowered(limit);

    prompter().chooseFile(path);
    choose(cmd::OpenWaveFile);
    platform::processPendingMessages();
    ASSERT_TRUE(prompter().boxes().empty()) << prompter().boxes()[0].caption;
    ASSERT_TRUE(waveToSetUp().isOpen());
    ASSERT_NE(waveToSetUp().opened, nullptr);
    EXPECT_EQ(waveToSetUp().opened->bytes(), nullptr);
    EXPECT_EQ(waveToSetUp().buffer.data(), nullptr);
    EXPECT_EQ(waveToSetUp().buffer[dataBytes - 1], originalAt(dataBytes - 1, dataBytes));

    // Most of the last second (in frames), past every address a whole mapping would have
    // needed; the stream ends at a whole tenth.
    const auto end = static_cast<std::uint32_t>(dataBytes / kFrameBytes);
    const std::uint32_t begin = end - kRate;
    const std::uint64_t from = std::uint64_t{begin} * kFrameBytes;
    const auto spanOf = [&](std::uint8_t (*byteAt)(std::uint64_t, std::uint64_t)) {
        Bytes span(kRate / 2 * kFrameBytes);
        for (std::size_t k = 0; k < span.size(); ++k) span[k] = byteAt(from + k, dataBytes);
        return span;
    };
    const Bytes last = spanOf(originalAt);
    EXPECT_EQ(test::copiesAfterSilence(playedMarked(begin, end), last, 0).size(), 1u);

    // Echo is computed on its way to the Edit Level, so it needs no copy of the data either
    // (its bytes beside a mapped file's are the next test's); Undo goes back to the file.
    prompter().clear();
    choose(cmd::EchoWaveFile);
    EXPECT_TRUE(prompter().boxes().empty());
    expectLevels(1);
    EXPECT_EQ(waveToSetUp().buffer.data(), nullptr);
    EXPECT_EQ(waveToSetUp().dataBytes, dataBytes);
    choose(cmd::UndoLastEdit);
    expectLevels(0);

    const auto halve = [&] {
        prompter().clear();
        choose(cmd::DecreaseWaveFileVolume);
        setVolumePercentage(50);
        pressVolumeOk();
        EXPECT_TRUE(prompter().boxes().empty());
        expectLevels(1);
        EXPECT_EQ(waveToSetUp().buffer.data(), nullptr);
    };
    halve();
    EXPECT_TRUE(holdsWave(levelPath(1), dataBytes, halvedAt));
    EXPECT_EQ(test::copiesAfterSilence(playedMarked(begin, end), spanOf(halvedAt), 0).size(), 1u);

    choose(cmd::UndoLastEdit);
    expectLevels(0);
    EXPECT_EQ(waveToSetUp().buffer[dataBytes - 1], originalAt(dataBytes - 1, dataBytes));
    EXPECT_EQ(test::copiesAfterSilence(playedMarked(begin, end), last, 0).size(), 1u);

    halve();
    prompter().answer(platform::Answer::Yes);
    choose(cmd::SaveNewWaveFile);
    expectLevels(0);
    EXPECT_TRUE(holdsWave(path, dataBytes, halvedAt));
    EXPECT_EQ(waveToSetUp().buffer[0], halvedAt(0, dataBytes));
    choose(cmd::CloseCurrentWaveFile);
}

// A WaveFile held unmapped (here: too little address space left, as the test reports it)
// is edited from its file: every edit, its Edit Level and Save New give the bytes they
// give on a mapped one.
TEST_F(UnmappedFileTest, EditsGiveTheBytesTheyGiveOnAMappedWaveFile)
{
    Bytes data(30000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 251);
    struct Edit {
        const char* name;
        std::function<void()> run;
    };
    const Edit edits[] = {
        {"echo", [] { choose(cmd::EchoWaveFile); }},
        {"volume",
         [] {
             choose(cmd::IncreaseWaveFileVolume);
             setVolumePercentage(30);
             pressVolumeOk();
         }},
        {"delete",
         [] {
             setMarkedArea(1000, 5000);
             choose(cmd::DeleteMarkedArea);
         }},
        {"insert",
         [] {
             setBeginMark(2000);
             choose(cmd::InsertClipArea);
         }},
        {"mix",
         [] {
             setBeginMark(2000);
             choose(cmd::MixClipArea);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        Bytes level[2], saved[2];
        for (const bool unmapped : {false, true}) {
            SCOPED_TRACE(unmapped ? "unmapped" : "mapped");
            platform::overrideFreeAddressSpace(unmapped ? std::optional<std::uint64_t>(data.size() + 1000)
                                                        : std::nullopt);
            prompter().clear();
            const std::string path = openWave(data);
            ASSERT_NE(waveToSetUp().opened, nullptr);
            EXPECT_EQ(waveToSetUp().buffer.data() == nullptr, unmapped);
            selectClipArea("CLIP", Bytes(3000, 0xA0));
            e.run();
            EXPECT_TRUE(prompter().boxes().empty());
            expectLevels(1);
            level[unmapped] = levelFile(1);
            EXPECT_EQ(test::waveFileBytes(buffer()), level[unmapped]);
            prompter().answer(platform::Answer::Yes);
            choose(cmd::SaveNewWaveFile);
            saved[unmapped] = test::readFile(path);
            choose(cmd::CloseCurrentWaveFile);
        }
        EXPECT_NE(level[1], test::waveFileBytes(data));
        EXPECT_EQ(level[1], level[0]);
        EXPECT_EQ(saved[1], level[0]);
        EXPECT_EQ(saved[0], level[0]);
    }
}

}  // namespace
}  // namespace ardeko
