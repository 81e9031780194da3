/*
 * Reads WAVE files into checked buffers and writes sample data back out. Full and piecewise reads
 * both try for a snapshot of the file, pass its header through one shared check, and then take the
 * data from a view of that snapshot or, without one, from the file itself. The check only returns
 * a failure value; the reading entry points hand it to a single reporting function, so a failed
 * read shows one box. The yes-or-no callers skip both that report and the question to the sound
 * output.
 */
#include "storage/wave_file.h"

#include <limits>
#include <new>

#include "core/modal_guard.h"
#include "platform/files/file_snapshot.h"
#include "platform/files/riff.h"
#include "platform/sound/audio.h"

namespace ardeko {

namespace {

using platform::Icon;

constexpr const char* kUnknownError = "Unknown Error";
constexpr const char* kCannotOpenText =
    "An error occured while trying to read this WaveFile.  Please try this operation again.";
constexpr const char* kReadErrorText =
    "An error occured while trying to read this WaveFile.  Please try again.";
constexpr const char* kInvalidCaption = "WaveFile Invalid";
constexpr const char* kInvalidText =
    "This is not a valid WaveFile.  Please choose another from the File Menu.";
constexpr const char* kUnsupportedCaption = "WaveFile Format Not Supported";
constexpr const char* kUnsupportedText =
    "The Sound Card currently installed in this system does not support this WaveFile "
    "format.  Please choose another WaveFile from the File Menu.";
constexpr const char* kNoMemoryCaption = "File Corrupt Or System Low On Memory";
constexpr const char* kNoMemoryText =
    "Your system ran out of memory trying to complete this task or the specified WaveFile "
    "has been corrupted.  Please quit one or more applications to free memory or try using "
    "another WaveFile.";
constexpr const char* kCannotCreateText =
    "An error occured while trying to write this WaveFile.  Please make sure the filename "
    "is valid.";
constexpr const char* kWriteErrorText =
    "An error occured while trying to write this WaveFile.  Please try again.";

using platform::InputFile;
using platform::WaveFault;

// Shared by the header failures and by a later piecewise read, so both show the same box.
void reportReadError() { ReportMessage(kUnknownError, kReadErrorText, Icon::Information, Beep::No); }

// Hands its argument back so that a caller can report and test in one expression. None shows no
// box, so this may also be called after a success.
ReadFailure reportFailure(ReadFailure failure)
{
    switch (failure) {
    case ReadFailure::CannotOpen:
        ReportMessage(kUnknownError, kCannotOpenText, Icon::Information, Beep::Yes);
        break;
    case ReadFailure::NotWaveFile:
        ReportMessage(kInvalidCaption, kInvalidText, Icon::Error, Beep::Yes);
        break;
    case ReadFailure::FormatNotSupported:
        ReportMessage(kUnsupportedCaption, kUnsupportedText, Icon::Warning, Beep::Yes);
        break;
    case ReadFailure::ReadError:
        reportReadError();
        break;
    case ReadFailure::NoMemory:
        ReportMessage(kNoMemoryCaption, kNoMemoryText, Icon::Information, Beep::No);
        break;
    case ReadFailure::None:
        break;
    }
    return failure;
}

// The header checks in the reader's order, each failure told; on success the format as
// held and the data chunk, which lies inside the file.
struct CheckedWave {
    ReadFailure failure = ReadFailure::None;
    // Empty when the check stopped before the format was accepted; set even when the failure lies
    // in the data chunk.
    std::optional<WaveFormat> format;
    platform::ChunkSpan data;
};

// Stops at the first failure, so the order decides which box the user sees: a file with both a
// format that cannot be held and a data chunk running past its end is told as an unsupported
// format, not as a read error. With askOutput false, a format that cannot be held is no failure,
// so success may then come without a format.
CheckedWave checkWave(const InputFile& file, bool askOutput)
{
    const platform::WaveHeader header = platform::readWaveHeader(file);
    CheckedWave check;
    switch (header.fault) {
    case WaveFault::CannotOpen: check.failure = ReadFailure::CannotOpen; return check;
    case WaveFault::NotRiffWave: check.failure = ReadFailure::NotWaveFile; return check;
    case WaveFault::NoFormat:
    case WaveFault::ShortFormat:
    case WaveFault::NotPcm: check.failure = ReadFailure::ReadError; return check;
    // Data faults go on to the format check instead of returning here, so an accepted format is
    // recorded before the failure is.
    case WaveFault::NoData:
    case WaveFault::EmptyData:
    case WaveFault::DataPastEnd:
    case WaveFault::None: break;
    }
    // Only what can be held exactly is read: a 24-bit or a 4-channel file held as 16-bit
    // or mono would be noise, and saved over the user's file.
    const std::optional<platform::PcmFormat> held = platform::heldFormat(header.format);
    // The output is asked only about a format that can be held; the order of the tests also guards
    // the dereference.
    if (askOutput && (!held || QueryOutputFormat(*held) != 0)) {
        check.failure = ReadFailure::FormatNotSupported;
        return check;
    }
    if (held) check.format = WaveFormat{held->channels, held->bitsPerSample, held->samplesPerSecond};
    // A data chunk that claims more than the file holds could never be read whole: refused
    // before the memory is asked for.
    if (header.fault != WaveFault::None) {
        check.failure = ReadFailure::ReadError;
        return check;
    }
    check.data = header.data;
    return check;
}

// The data chunk: a view of the snapshot that holds the file as opened, else read into a
// new block of its size.
ReadFailure readData(const InputFile& file, const platform::ChunkSpan& data, WaveBuffer::Snapshot snapshot,
                     WaveBuffer& block)
{
    // The view takes over the snapshot, so neither the allocation nor the read below is needed.
    if (snapshot) {
        block = WaveBuffer(std::move(snapshot), data.offset, data.size);
        return ReadFailure::None;
    }
    try {
        block = WaveBuffer(data.size);
    } catch (const std::bad_alloc&) {
        return ReadFailure::NoMemory;
    }
    if (platform::readExactlyInParallel(file.fd(), data.offset, block.writableData(), data.size))
        return ReadFailure::None;
    // Part of the data may already have arrived; dropping the block keeps a failed read's buffer
    // empty.
    block.reset();
    return ReadFailure::ReadError;
}

}  // namespace

// The parameter has been moved from by the time file_ is built, so the path must come from the
// member.
WaveDataFile::WaveDataFile(const std::string& path, WaveBuffer::Snapshot snapshot)
    : snapshot_(std::move(snapshot)), file_(snapshot_ ? snapshot_->path() : path)
{
}

bool WaveDataFile::read(std::uint32_t offset, std::uint8_t* out, std::size_t bytes) const
{
    // The sum is taken in 64 bits so that it cannot wrap: offset 4294967290 plus 10 bytes is
    // 4294967300, which 32 bits would turn into 4 and let through. A range past the chunk fails
    // before the disk is touched.
    if (offset + std::uint64_t{bytes} <= data_.size &&
        platform::readExactly(file_.fd(), data_.offset + offset, out, bytes))
        return true;
    reportReadError();
    return false;
}

std::unique_ptr<WaveDataFile> openWaveDataFile(const std::string& path)
{
    // Checked through the snapshot, so the format read is that of the bytes held.
    auto opened = std::make_unique<WaveDataFile>(path, platform::FileSnapshot::take(path));
    const CheckedWave check = checkWave(opened->file_, true);
    if (reportFailure(check.failure) != ReadFailure::None) return nullptr;
    opened->data_ = check.data;
    // Always set here: with askOutput true, the check succeeds only for a format that can be held.
    opened->format_ = *check.format;
    // The view shares the snapshot with this object. Without it mapped() gives null, and callers
    // are left with read().
    if (opened->snapshot_ && check.data.size > 0)
        opened->mapped_ = WaveBuffer(opened->snapshot_, check.data.offset, check.data.size);
    return opened;
}

std::uint64_t roomToHold(const std::string& path)
{
    if (!platform::canSnapshot(path)) return platform::freeMemory();
    // A snapshot too large to map is read through its file a little at a time: any size
    // can be held while the views (and a volume change's pieces) find room beside it.
    const std::uint64_t space = platform::freeAddressSpace();
    // With 200 MiB of address space free the answer is the largest 64-bit value, so no file size
    // is refused; with 100 MiB free it is 100 MiB. Exactly 128 MiB still returns the space itself.
    return space > kUnmappedHoldBytes ? std::numeric_limits<std::uint64_t>::max() : space;
}

bool mapWrittenWaveFile(const std::string& path, std::uint32_t dataBytes, WaveBuffer& buffer)
{
    WaveBuffer::Snapshot snapshot = platform::FileSnapshot::take(path);
    if (!snapshot) return false;
    const CheckedWave check = checkWave(InputFile(snapshot->path()), false);
    // Comparing the size catches a path that no longer holds what was just written. The buffer is
    // assigned only after every test has passed, so each early return leaves it untouched.
    if (check.failure != ReadFailure::None || check.data.size != dataBytes) return false;
    buffer = WaveBuffer(std::move(snapshot), check.data.offset, check.data.size);
    return true;
}

int QueryOutputFormat(const platform::PcmFormat& format) { return platform::checkOutputFormat(format); }

bool isWaveFile(const std::string& path)
{
    return checkWave(InputFile(path), false).failure == ReadFailure::None;
}

WaveRead ReadWaveFile(const std::string& path)
{
    // Checked through the snapshot, so the format read is that of the bytes held.
    WaveBuffer::Snapshot snapshot = platform::FileSnapshot::take(path);
    // Opened while the snapshot is still held here, since the data step below takes it over.
    const InputFile file(snapshot ? snapshot->path() : path);
    const CheckedWave check = checkWave(file, true);
    WaveRead read;
    read.format = check.format;
    read.failure = check.failure;
    if (read.failure == ReadFailure::None)
        read.failure = readData(file, check.data, std::move(snapshot), read.buffer);
    reportFailure(read.failure);
    return read;
}

namespace {

platform::PcmFormat pcmFormat(std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits)
{
    platform::PcmFormat format;
    format.formatTag = 1;
    format.channels = static_cast<std::uint16_t>(channels);
    format.samplesPerSecond = samplesPerSecond;
    // Multiplied before dividing: 2 channels of 16 bits give 4 bytes a frame, and at 44100 frames
    // a second 176400 bytes a second. bits must be the container size, 8 or 16.
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.avgBytesPerSecond = samplesPerSecond * format.blockAlign;
    format.bitsPerSample = static_cast<std::uint16_t>(bits);
    return format;
}

bool reportWrite(platform::WriteResult result)
{
    switch (result) {
    case platform::WriteResult::Written:
        return true;
    case platform::WriteResult::CannotCreate:
        ReportMessage(kUnknownError, kCannotCreateText, Icon::Error, Beep::No);
        return false;
    case platform::WriteResult::WriteFailed:
        // Leaves the switch for the general write box below, which is also where a result without
        // a case of its own would end.
        break;
    }
    ReportMessage(kUnknownError, kWriteErrorText, Icon::Error, Beep::No);
    return false;
}

}  // namespace

bool WriteWaveFile(const std::string& path, const std::uint8_t* data, std::uint32_t dataBytes,
                   std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits)
{
    return reportWrite(platform::saveRiffWave(path, pcmFormat(samplesPerSecond, channels, bits),
                                                        data, dataBytes));
}

// Differs from the overload above only in where the bytes come from; header fields and failure
// boxes are the same.
bool WriteWaveFile(const std::string& path, const platform::DataSource& data, std::uint32_t dataBytes,
                   std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits)
{
    return reportWrite(platform::saveRiffWave(path, pcmFormat(samplesPerSecond, channels, bits),
                                                        dataBytes, data));
}

}  // namespace ardeko
