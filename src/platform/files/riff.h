// RIFF WAVE chunk services over plain POSIX files: find the chunks of a WAVE file, read
// its format record, and write a whole WAVE file so that a failure never leaves a damaged
// file behind. No messages here; the storage layer decides what the user is told.
//
// Every read is bounded by the file's real size, so any byte sequence gives one of the
// outcomes below: never a crash, a hang or an allocation larger than the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/safe_write.h"
#include "platform/files/system.h"

namespace ardeko::platform {

// A regular file opened for reading, closed on every way out. FIFOs are opened without
// blocking so that they can be refused rather than waited on; anything but a regular
// file counts as not open.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return regular_; }
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }

private:
    int fd_;
    std::uint64_t size_ = 0;
    bool regular_ = false;
};

// A chunk's body: where its bytes start and the size its header declares.
struct ChunkSpan {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
};

struct WaveLayout {
    // The file starts with a RIFF chunk whose form type is "WAVE".
    bool isRiffWave = false;
    // The first "fmt " chunk inside the RIFF chunk, wherever it stands.
    std::optional<ChunkSpan> format;
    // The format chunk's declared body lies inside the RIFF chunk, so the walk can go on
    // past it.
    bool formatComplete = false;
    // The first "data" chunk after the format chunk, with its declared size (which may
    // claim more bytes than the file holds).
    std::optional<ChunkSpan> data;
};

// Walks the chunks of an open file whose real size is fileSize. The RIFF chunk is bounded
// by the smaller of its declared size and the file; a chunk header that runs past that
// bound is not found.
WaveLayout scanWaveFile(int fd, std::uint64_t fileSize);

// The first 16 bytes of the format chunk. Nullopt when the chunk or the file holds fewer.
std::optional<PcmFormat> readFormatRecord(int fd, std::uint64_t fileSize, const ChunkSpan& chunk);

// What stands in the way of reading a file as a WAVE file, in the order the checks run.
enum class WaveFault {
    None,
    CannotOpen,   // not a regular file that can be read
    NotRiffWave,  // no RIFF chunk of form type "WAVE" at the start
    NoFormat,     // no "fmt " chunk inside it
    ShortFormat,  // a format record under 16 bytes, or a chunk running past the RIFF chunk
    NotPcm,       // neither PCM nor the extensible layout with the PCM sub-format
    NoData,       // no "data" chunk after the format chunk
    EmptyData,    // a data chunk of size 0
    DataPastEnd,  // a data chunk that claims more bytes than the file holds
};

// One scan of a WAVE file's header: the chunks, the format record and the data chunk.
struct WaveHeader {
    WaveFault fault = WaveFault::None;
    // The format record; an extensible one reads as the plain PCM record it describes
    // (tag 1, the container's bits). Set when the fault is None or one of the data's.
    PcmFormat format;
    // The data chunk as declared; set when the fault is None, EmptyData or DataPastEnd.
    ChunkSpan data;
};

WaveHeader readWaveHeader(const InputFile& file);

// The format as the program holds its samples: one or two channels in 8- or 16-bit
// containers (a 12-bit file is 16-bit data), the derived fields made to agree. Nullopt
// for every other format, so that nothing is ever held as something it is not.
std::optional<PcmFormat> heldFormat(const PcmFormat& format);

// Reads exactly `bytes` bytes at `offset`, looping over partial reads. False on an error
// or an early end of file.
bool readExactly(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t bytes);

// How a large read is shared out: at most `threads` readers, none given fewer than
// `minPiece` bytes.
struct ReadSplit {
    unsigned threads = 1;
    std::size_t minPiece = 0;
};

// One reader for each core this process may run on (up to sixteen), each with at least
// 16 MB; a single core reads alone.
ReadSplit defaultReadSplit();

// readExactly into a fresh block, with each reader taking its own range: filling new
// memory is mostly the kernel's page faults, and those then run on several cores.
bool readExactlyInParallel(int fd, std::uint64_t offset, std::uint8_t* buffer, std::size_t bytes,
                           ReadSplit split = defaultReadSplit());

inline constexpr std::size_t kWaveHeaderBytes = 44;
// The largest data size whose RIFF size (36 + data + pad) still fits 32 bits.
inline constexpr std::uint32_t kMaxWaveDataBytes = 0xFFFFFFFFu - 37u;

// The canonical header: "RIFF", size, "WAVE", a 16-byte "fmt " chunk, the "data" header.
// The RIFF size counts the pad byte of an odd data size.
std::array<std::uint8_t, kWaveHeaderBytes> waveHeader(const PcmFormat& format,
                                                      std::uint32_t dataBytes);

// Writes header + data (+ a pad byte when the size is odd) with writeFileReplacing, so a
// failure leaves whatever stood at the path as it was.
WriteResult saveRiffWave(const std::string& path, const PcmFormat& format,
                                   const std::uint8_t* data, std::uint32_t dataBytes);
// As above, with the data read from a source in pieces (a sound held in a file and in
// memory); WriteFailed when the source fails.
WriteResult saveRiffWave(const std::string& path, const PcmFormat& format,
                                   std::uint32_t dataBytes, const DataSource& source);

}  // namespace ardeko::platform
