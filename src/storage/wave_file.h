// Reading and writing RIFF WAVE files. Each operation tells the user about its own
// failures with one message box and returns false; results are stored only on success.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/program_state.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "platform/types.h"

namespace ardeko {

// 0 when the sound output can play the format.
int QueryOutputFormat(const platform::PcmFormat& format);

// Whether the file is a PCM WAVE file whose data chunk can be read whole; asks nothing of
// the sound output and shows nothing.
bool isWaveFile(const std::string& path);

// Reads the data chunk into a new buffer and stores the channels and bits where the read
// purpose says. A file that is not a WAVE file, or whose format cannot be played, closes
// the current WaveFile when it was being read as the current WaveFile.
bool ReadWaveFile(const std::string& path, WaveBuffer& buffer, std::uint32_t& dataBytes,
                  std::uint32_t& samplesPerSecond);

// The same checks and messages, but the Program State is never touched.
bool ReadWaveFilePlain(const std::string& path, WaveBuffer& buffer, std::uint32_t& dataBytes,
                       std::uint32_t& samplesPerSecond);

// A WAVE file's data chunk left on disk, for an edit that reads a large file piece by
// piece rather than holding a second copy of it in memory.
class WaveDataFile {
public:
    explicit WaveDataFile(const std::string& path);
    std::uint32_t bytes() const { return data_.size; }
    std::uint32_t samplesPerSecond() const { return samplesPerSecond_; }
    // Bytes [offset, offset + bytes) of the data chunk. A read that fails, or runs past the
    // chunk, is told in the reader's box; false then.
    bool read(std::uint32_t offset, std::uint8_t* out, std::size_t bytes) const;

private:
    friend std::unique_ptr<WaveDataFile> openWaveDataFile(const std::string& path);
    platform::InputFile file_;
    platform::ChunkSpan data_;
    std::uint32_t samplesPerSecond_ = 0;
};

// The checks, messages and format slot of ReadWaveFile, without reading the data; null
// when the file cannot be read.
std::unique_ptr<WaveDataFile> openWaveDataFile(const std::string& path);

// What holding the WaveFile at path takes from the system: address space when it can be
// mapped, memory when it has to be read whole.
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
