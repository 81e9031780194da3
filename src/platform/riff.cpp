/*
 * Finds the format and data chunks of a RIFF WAVE file, and writes such files so that the target
 * is replaced only by a finished one. Reading goes from scanWaveFile, which walks the chunk
 * headers and returns spans, to readFormatRecord, which decodes the format span; both take an open
 * descriptor and the file's size. Writing builds a 44-byte header, pulls the samples from a source
 * in pieces into a temporary file beside the target, then flushes it and renames it over the
 * target. Both writeWaveFileReplacing overloads end in the one that takes a source.
 */
#include "platform/riff.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ardeko::platform {

namespace {

using FourCc = std::array<char, 4>;

std::uint32_t le32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned 32 bits before its shift, so a top byte of 0x80 or more
    // cannot land in an int's sign bit. Bytes 44 AC 00 00 (hex) give 0xAC44, which is 44100.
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
        while (position_ + sizeof header <= end_ && readExactly(fd_, position_, header, sizeof header)) {
            // Only the header is known to lie before the end here; the chunk's size is as the file
            // states it and may reach further, so callers check the span themselves.
            const ChunkSpan chunk{position_ + sizeof header, le32(header + 4)};
            // Chunks are padded to even sizes.
            position_ = chunk.offset + chunk.size + (chunk.size & 1u);
            // The position has already moved past this chunk, so the next find continues after it
            // and never sees earlier chunks. A 5-byte chunk whose data starts at 44 puts the next
            // header at 50.
            if (isFourCc(header, id)) return chunk;
        }
        return std::nullopt;
    }

private:
    int fd_;
    std::uint64_t position_;
    std::uint64_t end_;
};

bool writeAll(int fd, const std::uint8_t* data, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::write(fd, data, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that makes no progress counts as a failure, otherwise the loop could spin
        // forever. Short writes simply continue with the rest.
        if (n == 0) return false;
        data += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t currentUmask()
{
    // The mask can only be learned by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "song.wav" gives ".", "/song.wav" gives "/" and "/a/song.wav" gives "/a".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the finished file goes: the file a symbolic link names, so the link survives.
std::string resolvedTarget(const std::string& path)
{
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

void syncDirectory(const std::string& directory)
{
    // Syncing the directory makes the rename itself durable. A failure is not reported, since the
    // new file is already in place by then.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the data itself is already on disk
    ::close(fd);
}

// The new file beside the target; removed unless it has been renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target)
    {
        // Hidden, and short enough that a long target name still leaves room for the suffix.
        path_ = directoryOf(target) + "/." + baseNameOf(target).substr(0, 200) + ".XXXXXX";
        // mkstemp replaces the X's inside path_ itself, so path_ holds the real name for the later
        // rename or unlink. Its failure value, -1, equals kNeverCreated.
        fd_ = ::mkstemp(path_.data());
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_ && fd_ != kNeverCreated) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool created() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Flushes, closes and renames the file over the target.
    bool commit(const std::string& target)
    {
        if (::fsync(fd_) != 0) return false;
        const int fd = fd_;
        // Marked closed before the call so that the destructor cannot close the descriptor a
        // second time, even if close fails. The value differs from kNeverCreated, so the
        // destructor still unlinks the file when close or rename fails.
        fd_ = kClosed;
        if (::close(fd) != 0) return false;
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        committed_ = true;
        return true;
    }

private:
    static constexpr int kNeverCreated = -1;
    static constexpr int kClosed = -2;
    std::string path_;
    int fd_ = kNeverCreated;
    bool committed_ = false;
};

}  // namespace

// Reads at an absolute offset without moving the descriptor's own position. Reaching the end of
// the file early gives false, with the buffer possibly partly filled.
bool readExactly(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, buffer, bytes, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        buffer += n;
        offset += static_cast<std::uint64_t>(n);
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Each early return hands back what has been established so far, so a caller can tell a file that
// is not RIFF WAVE from one lacking a usable format or data chunk. The data chunk is looked for
// only after the format chunk.
WaveLayout scanWaveFile(int fd, std::uint64_t fileSize)
{
    WaveLayout layout;
    std::uint8_t riff[12];
    if (fileSize < sizeof riff || !readExactly(fd, 0, riff, sizeof riff)) return layout;
    if (!isFourCc(riff, "RIFF") || !isFourCc(riff + 8, "WAVE")) return layout;
    layout.isRiffWave = true;

    // The RIFF size leaves out its own 8-byte header. The sum is made in 64 bits so a size near 4
    // GiB cannot wrap, and a size larger than the file is cut to the file.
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
    // A longer format chunk is accepted and only its first 16 bytes are read; a shorter one is
    // refused.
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

std::array<std::uint8_t, kWaveHeaderBytes> waveHeader(const PcmFormat& format,
                                                      std::uint32_t dataBytes)
{
    std::array<std::uint8_t, kWaveHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    // 36 is the 44-byte header less the first 8 bytes. The pad byte counts here but not in the
    // data chunk's own size: 5 data bytes give 42 here and 5 below.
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

WaveWriteResult writeWaveFileReplacing(const std::string& path, const PcmFormat& format,
                                       const std::uint8_t* data, std::uint32_t dataBytes)
{
    // Counts the bytes already handed out, which works because the pieces are asked for in order.
    // The data must hold at least dataBytes bytes.
    std::size_t at = 0;
    return writeWaveFileReplacing(path, format, dataBytes,
                                  [&](std::uint8_t* buffer, std::size_t bytes) {
                                      std::memcpy(buffer, data + at, bytes);
                                      at += bytes;
                                      return true;
                                  });
}

WaveWriteResult writeWaveFileReplacing(const std::string& path, const PcmFormat& format,
                                       std::uint32_t dataBytes, const DataSource& source)
{
    if (path.empty() || path.back() == '/') return WaveWriteResult::CannotCreate;
    const std::string target = resolvedTarget(path);
    struct stat existing{};
    const bool existed = ::stat(target.c_str(), &existing) == 0;
    // A directory or a device at the path is not a file we may replace.
    if (existed && !S_ISREG(existing.st_mode)) return WaveWriteResult::CannotCreate;
    if (dataBytes > kMaxWaveDataBytes) return WaveWriteResult::WriteFailed;

    TemporaryFile file(target);
    if (!file.created()) return WaveWriteResult::CannotCreate;

    // mkstemp makes the file private to its owner, so the mode is set explicitly. fchmod ignores
    // the umask, hence the masking by hand: a umask of 022 gives a new file 0644, while an
    // existing file's permission bits are carried over.
    const mode_t mode = existed ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    const auto header = waveHeader(format, dataBytes);
    bool written = ::fchmod(file.fd(), mode) == 0 &&
                   writeAll(file.fd(), header.data(), header.size());
    constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
    std::vector<std::uint8_t> chunk;
    try {
        chunk.resize(std::min<std::size_t>(kChunkBytes, dataBytes));
    } catch (const std::bad_alloc&) {
        // Returning here, as on any later failure, lets the TemporaryFile destructor remove the
        // partial file.
        return WaveWriteResult::WriteFailed;
    }
    // With 2.5 MiB of data the source is called for 1 MiB, 1 MiB and 0.5 MiB; with none it is not
    // called at all. The first failure ends the loop.
    for (std::uint64_t left = dataBytes; written && left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkBytes));
        written = source(chunk.data(), n) && writeAll(file.fd(), chunk.data(), n);
        left -= n;
    }
    const std::uint8_t pad = 0;
    // The commit is reached only when every earlier write succeeded, so an incomplete file is
    // never renamed over the target.
    written = written && ((dataBytes & 1u) == 0 || writeAll(file.fd(), &pad, 1)) &&
              file.commit(target);
    if (!written) return WaveWriteResult::WriteFailed;
    syncDirectory(directoryOf(target));
    return WaveWriteResult::Written;
}

}  // namespace ardeko::platform
