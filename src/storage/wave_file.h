// Reading and writing RIFF WAVE files. Each operation tells the user about its own
// failures with one message box. Reading changes nothing in the program: the caller
// decides what becomes current and what is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/wave_buffer.h"
#include "platform/files/riff.h"
#include "platform/files/system.h"
#include "platform/windows/types.h"

namespace ardeko {

// 0 when the sound output can play the format.
int QueryOutputFormat(const platform::PcmFormat& format);

// The format a WAVE file's samples are held in.
struct WaveFormat {
    std::uint32_t channels = 0;          // 1 or 2
    std::uint32_t bitsPerSample = 0;     // 8 or 16: the sample's container (12-bit data is 16)
    std::uint32_t samplesPerSecond = 0;  // sample frames a second, as the file gives it
};

// Why a read failed; the user has already been told, in one box.
enum class ReadFailure {
    None,
    CannotOpen,
    NotWaveFile,         // "WaveFile Invalid"
    FormatNotSupported,  // a format the program cannot hold exactly, or the output cannot play
    ReadError,
    NoMemory,
};

// What a read gives: the whole data chunk and its format, or the failure.
struct WaveRead {
    ReadFailure failure = ReadFailure::None;
    // Known once the format was accepted, so also after a failure of the data that follows.
    std::optional<WaveFormat> format;
    WaveBuffer buffer;  // the data chunk's bytes, exactly; empty after a failure

    explicit operator bool() const { return failure == ReadFailure::None; }
    std::uint32_t dataBytes() const { return static_cast<std::uint32_t>(buffer.size()); }
};

// Whether the file is a PCM WAVE file whose data chunk can be read whole; asks nothing of
// the sound output and shows nothing.
bool isWaveFile(const std::string& path);

// Reads the data chunk into a new buffer. Every failure is told in its box.
WaveRead ReadWaveFile(const std::string& path);

// A WAVE file's data chunk left on disk, for an edit that reads a large file piece by
// piece rather than holding a second copy of it in memory.
class WaveDataFile {
public:
    WaveDataFile(const std::string& path, WaveBuffer::Snapshot snapshot);
    std::uint32_t bytes() const { return data_.size; }
    const WaveFormat& format() const { return format_; }
    // Bytes [offset, offset + bytes) of the data chunk. A read that fails, or runs past the
    // chunk, is told in the reader's box; false then.
    bool read(std::uint32_t offset, std::uint8_t* out, std::size_t bytes) const;
    // The data chunk as a view of a snapshot of the file as opened, whose reads cannot
    // fail; null where the file could not be held so.
    const WaveBuffer* mapped() const { return mapped_.empty() ? nullptr : &mapped_; }

private:
    friend std::unique_ptr<WaveDataFile> openWaveDataFile(const std::string& path);
    WaveBuffer::Snapshot snapshot_;  // before file_, which may open it
    platform::InputFile file_;
    platform::ChunkSpan data_;
    WaveFormat format_;
    WaveBuffer mapped_;
};

// The checks and messages of ReadWaveFile, without reading the data; null when the file
// cannot be read.
std::unique_ptr<WaveDataFile> openWaveDataFile(const std::string& path);

// The address space an opened WaveFile too large to map still needs beside it (bytes):
// what the views read, and the pieces a volume change scales.
inline constexpr std::uint64_t kUnmappedHoldBytes = std::uint64_t{128} << 20;

// The largest WaveFile (bytes) that can be held from path: one that can be snapshotted
// needs address space, whole for a mapping or kUnmappedHoldBytes when it is too large to
// map; one that has to be read whole needs the memory.
std::uint64_t roomToHold(const std::string& path);

// Makes the buffer a view of the data chunk (dataBytes) of the WAVE file just written with
// its bytes, so its memory is the file's pages instead of a block of its own. False, with
// the buffer as it was, when the file cannot be mapped or holds another size.
bool mapWrittenWaveFile(const std::string& path, std::uint32_t dataBytes, WaveBuffer& buffer);

// Writes the 44-byte header and the data. The file at the path is replaced only once the
// new one is complete, so a failure leaves it as it was.
bool WriteWaveFile(const std::string& path, const std::uint8_t* data, std::uint32_t dataBytes,
                   std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits);
// The same with the data handed out in order by a source; a source that fails is a
// failed write.
bool WriteWaveFile(const std::string& path, const platform::DataSource& data, std::uint32_t dataBytes,
                   std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits);

}  // namespace ardeko
