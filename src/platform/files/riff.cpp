/*
 * Turns the bytes of a WAVE file into a checked header, and a format plus samples back into a
 * file. Reading starts with an InputFile, whose descriptor and size feed readWaveHeader; that runs
 * scanWaveFile to locate the chunks, then readFormatRecord to decode the format, and reports the
 * first obstacle as a WaveFault. Reads go through readExactly, which takes an explicit offset and
 * so leaves no shared file position to keep in order. Saving builds the 44-byte header and hands
 * header, data and padding as one stream to writeFileReplacing.
 */
#include "platform/files/riff.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_snapshot.h"

namespace ardeko::platform {

InputFile::InputFile(const std::string& path)
    : fd_(openForReading(path))
{
    struct stat info{};
    // The descriptor is kept even when this test fails, so isOpen() rather than fd() tells whether
    // the file may be used. The size is taken once here and bounds the later header checks.
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = static_cast<std::uint64_t>(info.st_size);
        regular_ = true;
    }
}

// Pairs with openForReading: a plain ::close would bypass the bookkeeping that lets a broken lease
// move open descriptors.
InputFile::~InputFile() { closeOpened(fd_); }

namespace {

using FourCc = std::array<char, 4>;

std::uint32_t le32(const std::uint8_t* p)
{
    // Each byte is widened before shifting, since p[3] << 24 in plain int could overflow into the
    // sign bit. Bytes 24 01 00 00 (hex) give 0x124, or 292.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t le16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void putLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Compares exactly four bytes with no terminator, so the trailing space of "fmt " counts.
bool isFourCc(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Steps through the chunks between `position` and `end`, one header at a time.
class ChunkWalker {
public:
    ChunkWalker(int fd, std::uint64_t position, std::uint64_t end)
        : fd_(fd), position_(position), end_(end) {}

    // The next chunk named `id`, skipping the others; nullopt when a header would run
    // past the end. Every step moves at least one header forward, so the walk ends.
    std::optional<ChunkSpan> find(const char* id)
    {
        std::uint8_t header[8];
        // Positions are 64-bit, so adding a 32-bit chunk size cannot wrap back to an earlier
        // header. A 5-byte chunk whose body starts at 20 puts the next header at 26. The position
        // moves on before a match is returned, so a second find continues after the chunk found by
        // the first.
        while (position_ + sizeof header <= end_ && readExactly(fd_, position_, header, sizeof header)) {
            const ChunkSpan chunk{position_ + sizeof header, le32(header + 4)};
            // Chunks are padded to even sizes.
            position_ = chunk.offset + chunk.size + (chunk.size & 1u);
            if (isFourCc(header, id)) return chunk;
        }
        return std::nullopt;
    }

private:
    int fd_;
    std::uint64_t position_;
    std::uint64_t end_;
};

}  // namespace

bool readExactly(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t bytes)
{
    while (bytes > 0) {
        // pread leaves the descriptor's own position alone, which lets several threads read
        // through the same fd at once.
        const ssize_t n = ::pread(fd, buffer, bytes, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // End of file before the count is reached is a failure; the front of the buffer may
        // already have been filled.
        if (n == 0) return false;
        buffer += n;
        offset += static_cast<std::uint64_t>(n);
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

ReadSplit defaultReadSplit()
{
    constexpr unsigned kMostReaders = 16;
    constexpr std::size_t kLeastPiece = 16u << 20;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // When the affinity mask cannot be had, the count falls back to one core and so to a single
    // reader.
    const int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return {std::clamp(static_cast<unsigned>(cores), 1u, kMostReaders), kLeastPiece};
}

bool readExactlyInParallel(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t bytes,
                           ReadSplit split)
{
    const std::size_t byMinimum = bytes / std::max<std::size_t>(split.minPiece, 1);
    // Rounding down keeps every piece at or above the minimum: 40 MB with a 16 MB minimum gives 2
    // pieces of 20 MB, even if 8 threads are allowed. The max calls keep a zero minPiece from
    // dividing by zero and a zero thread count from giving an empty range.
    const std::size_t pieces = std::clamp<std::size_t>(byMinimum, 1, std::max(split.threads, 1u));
    if (pieces == 1) return readExactly(fd, offset, buffer, bytes);

    const std::size_t piece = bytes / pieces;
    std::atomic<bool> complete{true};
    const auto readPiece = [&](std::size_t i) {
        const std::size_t begin = i * piece;
        // The last piece takes the remainder: 10 bytes in 3 pieces are read as 3, 3 and 4.
        const std::size_t length = i + 1 == pieces ? bytes - begin : piece;
        if (!readExactly(fd, offset + begin, buffer + begin, length)) complete = false;
    };
    std::vector<std::thread> readers;
    readers.reserve(pieces - 1);
    for (std::size_t i = 1; i < pieces; ++i) {
        try {
            readers.emplace_back(readPiece, i);
        } catch (const std::system_error&) {
            readPiece(i);  // no thread to be had: read that piece here
        }
    }
    // The calling thread reads the first piece itself, hence one thread fewer than pieces. The
    // joins must come before the return, because the readers use this function's locals by
    // reference and the result is settled only when all have ended.
    readPiece(0);
    for (std::thread& reader : readers) reader.join();
    return complete;
}

WaveLayout scanWaveFile(int fd, std::uint64_t fileSize)
{
    WaveLayout layout;
    std::uint8_t riff[12];
    if (fileSize < sizeof riff || !readExactly(fd, 0, riff, sizeof riff)) return layout;
    if (!isFourCc(riff, "RIFF") || !isFourCc(riff + 8, "WAVE")) return layout;
    layout.isRiffWave = true;

    // Added in 64 bits, so a declared size near the 32-bit limit does not wrap to a tiny bound. A
    // declared 1036 gives an end of 1044 in a file at least that long.
    const std::uint64_t end = std::min<std::uint64_t>(8u + std::uint64_t{le32(riff + 4)}, fileSize);
    ChunkWalker walker(fd, sizeof riff, end);
    layout.format = walker.find("fmt ");
    if (!layout.format) return layout;
    layout.formatComplete = layout.format->offset + layout.format->size <= end;
    if (layout.formatComplete) layout.data = walker.find("data");
    return layout;
}

std::optional<PcmFormat> readFormatRecord(int fd, std::uint64_t fileSize, const ChunkSpan& chunk)
{
    constexpr std::uint32_t kRecordBytes = 16;
    // Bounded by the file, not by the RIFF chunk, so a record can be read although formatComplete
    // is false; readWaveHeader tests both.
    if (chunk.size < kRecordBytes || chunk.offset + kRecordBytes > fileSize) return std::nullopt;
    std::uint8_t record[kRecordBytes];
    if (!readExactly(fd, chunk.offset, record, sizeof record)) return std::nullopt;
    PcmFormat format;
    format.formatTag = le16(record);
    format.channels = le16(record + 2);
    format.samplesPerSecond = le32(record + 4);
    format.avgBytesPerSecond = le32(record + 8);
    format.blockAlign = le16(record + 12);
    format.bitsPerSample = le16(record + 14);
    return format;
}

namespace {

constexpr std::uint16_t kPcmTag = 1;
constexpr std::uint16_t kExtensibleTag = 0xFFFE;
constexpr std::uint32_t kExtensibleBytes = 40;
// The PCM sub-format's GUID as it stands in the file.
constexpr std::uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Whether an extensible format chunk names PCM as its sub-format.
bool isExtensiblePcm(int fd, std::uint64_t fileSize, const ChunkSpan& chunk)
{
    if (chunk.size < kExtensibleBytes || chunk.offset + kExtensibleBytes > fileSize) return false;
    // The 24 bytes after the plain record: a 2-byte extension size, 6 bytes not examined here,
    // then the 16-byte sub-format at 8. The size field does not count itself, so it must be at
    // least 22.
    std::uint8_t extension[kExtensibleBytes - 16];
    if (!readExactly(fd, chunk.offset + 16, extension, sizeof extension)) return false;
    const std::uint16_t extensionSize = le16(extension);
    return extensionSize >= sizeof extension - 2 &&
           std::memcmp(extension + 8, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

WaveHeader faulty(WaveFault fault)
{
    WaveHeader header;
    header.fault = fault;
    return header;
}

}  // namespace

WaveHeader readWaveHeader(const InputFile& file)
{
    if (!file.isOpen()) return faulty(WaveFault::CannotOpen);
    const WaveLayout layout = scanWaveFile(file.fd(), file.size());
    if (!layout.isRiffWave) return faulty(WaveFault::NotRiffWave);
    if (!layout.format) return faulty(WaveFault::NoFormat);
    const std::optional<PcmFormat> format = readFormatRecord(file.fd(), file.size(), *layout.format);
    if (!format || !layout.formatComplete) return faulty(WaveFault::ShortFormat);
    WaveHeader header;
    header.format = *format;
    if (format->formatTag == kExtensibleTag && isExtensiblePcm(file.fd(), file.size(), *layout.format))
        header.format.formatTag = kPcmTag;
    // Tested after the tag has been rewritten, so both PCM layouts pass here.
    if (header.format.formatTag != kPcmTag) return faulty(WaveFault::NotPcm);

    if (!layout.data) {
        header.fault = WaveFault::NoData;
        return header;
    }
    header.data = *layout.data;
    // The span stays in the header even when a fault is set. It is measured against the file, so
    // data running past the declared RIFF size but inside the file is no fault.
    if (header.data.size == 0)
        header.fault = WaveFault::EmptyData;
    else if (header.data.offset + header.data.size > file.size())
        header.fault = WaveFault::DataPastEnd;
    return header;
}

std::optional<PcmFormat> heldFormat(const PcmFormat& format)
{
    if (format.formatTag != kPcmTag || (format.channels != 1 && format.channels != 2)) return std::nullopt;
    if (format.bitsPerSample == 0 || format.bitsPerSample > 16) return std::nullopt;
    // Rounds up to whole bytes: 12 bits give 2, so mono needs a blockAlign of 2 and stereo 4, and
    // the result says 16 bits.
    const std::uint16_t containerBytes = static_cast<std::uint16_t>((format.bitsPerSample + 7) / 8);
    if (format.blockAlign != format.channels * containerBytes) return std::nullopt;
    PcmFormat held = format;
    held.bitsPerSample = static_cast<std::uint16_t>(containerBytes * 8);
    held.avgBytesPerSecond = held.samplesPerSecond * held.blockAlign;
    return held;
}

std::array<std::uint8_t, kWaveHeaderBytes> waveHeader(const PcmFormat& format,
                                                      std::uint32_t dataBytes)
{
    std::array<std::uint8_t, kWaveHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // 36 is the 44-byte header less the 8 bytes of "RIFF" and the size itself. For 5 data bytes
    // this field is 42, while the data chunk's own size stays 5. The caller must keep dataBytes
    // within kMaxWaveDataBytes or the sum wraps.
    putLe32(h.data() + 4, 36u + dataBytes + (dataBytes & 1u));
    std::memcpy(h.data() + 8, "WAVE", 4);
    std::memcpy(h.data() + 12, "fmt ", 4);
    putLe32(h.data() + 16, 16);
    putLe16(h.data() + 20, format.formatTag);
    putLe16(h.data() + 22, format.channels);
    putLe32(h.data() + 24, format.samplesPerSecond);
    putLe32(h.data() + 28, format.avgBytesPerSecond);
    putLe16(h.data() + 32, format.blockAlign);
    putLe16(h.data() + 34, format.bitsPerSample);
    std::memcpy(h.data() + 36, "data", 4);
    putLe32(h.data() + 40, dataBytes);
    return h;
}

WriteResult saveRiffWave(const std::string& path, const PcmFormat& format,
                                   const std::uint8_t* data, std::uint32_t dataBytes)
{
    std::size_t at = 0;
    // The pieces are asked for in order, so a running offset is enough; with dataBytes 0 the
    // pointer is never read.
    return saveRiffWave(path, format, dataBytes,
                                  [&](std::uint8_t* buffer, std::size_t bytes) {
                                      std::memcpy(buffer, data + at, bytes);
                                      at += bytes;
                                      return true;
                                  });
}

WriteResult saveRiffWave(const std::string& path, const PcmFormat& format,
                                   std::uint32_t dataBytes, const DataSource& source)
{
    // Refused before anything at the path is touched.
    if (dataBytes > kMaxWaveDataBytes) return WriteResult::WriteFailed;
    const auto header = waveHeader(format, dataBytes);
    const std::uint64_t dataEnd = header.size() + std::uint64_t{dataBytes};
    const std::uint64_t fileBytes = dataEnd + (dataBytes & 1u);  // the pad byte
    // The file's bytes in order: the header, the data, the pad byte.
    std::uint64_t at = 0;
    // One request may span several parts: with 5 data bytes, a request for 50 is filled with 44, 5
    // and 1. This relies on the writer drawing each byte once and in order, which also holds when
    // it overwrites in place, since it then works from a private copy.
    const DataSource file = [&](std::uint8_t* buffer, std::size_t bytes) {
        while (bytes > 0) {
            std::size_t n = 0;
            if (at < header.size()) {
                n = std::min<std::size_t>(bytes, header.size() - static_cast<std::size_t>(at));
                std::memcpy(buffer, header.data() + at, n);
            } else if (at < dataEnd) {
                n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, dataEnd - at));
                if (!source(buffer, n)) return false;
            } else {
                n = 1;
                *buffer = 0;
            }
            buffer += n;
            bytes -= n;
            at += n;
        }
        return true;
    };
    return writeFileReplacing(path, fileBytes, file);
}

}  // namespace ardeko::platform
