#include "storage/wave_file.h"

#include <new>

#include "core/modal_guard.h"
#include "platform/file_snapshot.h"
#include "platform/riff.h"
#include "storage/wave_document.h"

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

enum class Reader { Full, Plain };

using platform::InputFile;

void reportReadError() { ReportMessage(kUnknownError, kReadErrorText, Icon::Information, Beep::No); }

bool readsCurrentWaveFile(Reader reader)
{
    return reader == Reader::Full && state().slots.purpose == ReadPurpose::CurrentWaveFile;
}

FormatSlot* slotFor(ReadPurpose purpose)
{
    FormatSlots& slots = state().slots;
    switch (purpose) {
    case ReadPurpose::CurrentWaveFile: return nullptr;
    case ReadPurpose::MixFile: return &slots.mixFile;
    case ReadPurpose::InsertedClipArea: return &slots.insertedClipArea;
    case ReadPurpose::EchoedClipArea: return &slots.echoedClipArea;
    case ReadPurpose::MixedClipArea: return &slots.mixedClipArea;
    case ReadPurpose::VolumeClipArea: return &slots.volumeClipArea;
    }
    return nullptr;
}

// Any channel count but 2 plays as mono, any bit depth but 8 as 16-bit.
platform::PcmFormat playedFormat(const platform::PcmFormat& record)
{
    platform::PcmFormat played = record;
    played.channels = record.channels == 2 ? 2 : 1;
    played.bitsPerSample = record.bitsPerSample == 8 ? 8 : 16;
    played.blockAlign = static_cast<std::uint16_t>(played.channels * played.bitsPerSample / 8);
    played.avgBytesPerSecond = played.samplesPerSecond * played.blockAlign;
    return played;
}

void storeFormat(const platform::PcmFormat& played)
{
    ProgramState& s = state();
    if (FormatSlot* slot = slotFor(s.slots.purpose)) {
        slot->channels = played.channels;
        slot->bitsPerSample = played.bitsPerSample;
    } else {
        s.wave.channels = played.channels;
        s.wave.bitsPerSample = played.bitsPerSample;
    }
}

// What stands in the way of reading a file as a WAVE file, checked in the order the
// reader reports it; the format and the data chunk are set when nothing does.
enum class WaveProblem { None, CannotOpen, NotRiffWave, BadFormat, Unplayable, BadData };

struct WaveCheck {
    WaveProblem problem = WaveProblem::None;
    platform::PcmFormat format;  // as recorded in the file
    platform::ChunkSpan data;
};

WaveCheck failed(WaveProblem problem)
{
    WaveCheck check;
    check.problem = problem;
    return check;
}

WaveCheck checkWave(const InputFile& file, bool askOutput)
{
    WaveCheck check;
    if (!file.isOpen()) return failed(WaveProblem::CannotOpen);
    const platform::WaveLayout layout = platform::scanWaveFile(file.fd(), file.size());
    if (!layout.isRiffWave) return failed(WaveProblem::NotRiffWave);
    if (!layout.format) return failed(WaveProblem::BadFormat);
    const std::optional<platform::PcmFormat> format =
        platform::readFormatRecord(file.fd(), file.size(), *layout.format);
    if (!format || !layout.formatComplete || format->formatTag != 1)
        return failed(WaveProblem::BadFormat);
    check.format = *format;
    // Ask about the format as it will be played, so an odd channel or bit field reads as
    // mono or 16-bit instead of being refused.
    if (askOutput && QueryOutputFormat(playedFormat(*format)) != 0) {
        check.problem = WaveProblem::Unplayable;
        return check;
    }
    // A data chunk that claims more than the file holds could never be read whole: refuse
    // it before asking for the memory.
    if (!layout.data || layout.data->size == 0 ||
        layout.data->offset + layout.data->size > file.size()) {
        check.problem = WaveProblem::BadData;
        return check;
    }
    check.data = *layout.data;
    return check;
}

// Tells the user why the file cannot be read, if anything stands in the way, and stores
// the format where the read purpose says; true when the data chunk can be read.
bool acceptWave(Reader reader, const WaveCheck& check)
{
    switch (check.problem) {
    case WaveProblem::CannotOpen:
        ReportMessage(kUnknownError, kCannotOpenText, Icon::Information, Beep::Yes);
        return false;
    case WaveProblem::NotRiffWave:
        ReportMessage(kInvalidCaption, kInvalidText, Icon::Error, Beep::Yes);
        if (readsCurrentWaveFile(reader)) closeDocument();
        return false;
    case WaveProblem::BadFormat:
        reportReadError();
        return false;
    case WaveProblem::Unplayable:
        ReportMessage(kUnsupportedCaption, kUnsupportedText, Icon::Warning, Beep::Yes);
        if (readsCurrentWaveFile(reader)) closeDocument();
        return false;
    case WaveProblem::BadData:
    case WaveProblem::None:
        break;
    }
    const platform::PcmFormat played = playedFormat(check.format);
    if (reader == Reader::Full) storeFormat(played);
    if (check.problem == WaveProblem::BadData) {
        reportReadError();
        return false;
    }
    return true;
}

bool readWave(Reader reader, const std::string& path, WaveBuffer& buffer,
              std::uint32_t& dataBytes, std::uint32_t& samplesPerSecond)
{
    // Checked through the snapshot, so the format read is that of the bytes held.
    WaveBuffer::Snapshot snapshot = platform::FileSnapshot::take(path);
    const InputFile file(snapshot ? snapshot->path() : path);
    const WaveCheck check = checkWave(file, true);
    if (!acceptWave(reader, check)) return false;
    const std::uint32_t size = check.data.size;

    WaveBuffer block;
    if (snapshot) {
        block = WaveBuffer(std::move(snapshot), check.data.offset, size);
    } else {
        try {
            block = WaveBuffer(size);
        } catch (const std::bad_alloc&) {
            ReportMessage(kNoMemoryCaption, kNoMemoryText, Icon::Information, Beep::No);
            if (readsCurrentWaveFile(reader)) closeCurrentWaveFile();
            return false;
        }
        if (!platform::readExactlyInParallel(file.fd(), check.data.offset, block.writableData(), size)) {
            reportReadError();
            return false;
        }
    }

    buffer = std::move(block);
    dataBytes = size;
    samplesPerSecond = check.format.samplesPerSecond;
    return true;
}

}  // namespace

WaveDataFile::WaveDataFile(const std::string& path) : file_(path) {}

bool WaveDataFile::read(std::uint32_t offset, std::uint8_t* out, std::size_t bytes) const
{
    if (offset + std::uint64_t{bytes} <= data_.size &&
        platform::readExactly(file_.fd(), data_.offset + offset, out, bytes))
        return true;
    reportReadError();
    return false;
}

std::unique_ptr<WaveDataFile> openWaveDataFile(const std::string& path)
{
    auto opened = std::make_unique<WaveDataFile>(path);
    const WaveCheck check = checkWave(opened->file_, true);
    if (!acceptWave(Reader::Full, check)) return nullptr;
    opened->data_ = check.data;
    opened->samplesPerSecond_ = check.format.samplesPerSecond;
    return opened;
}

std::uint64_t roomToHold(const std::string& path)
{
    return platform::canSnapshot(path) ? platform::freeAddressSpace() : platform::freeMemory();
}

bool mapWrittenWaveFile(const std::string& path, std::uint32_t dataBytes, WaveBuffer& buffer)
{
    WaveBuffer::Snapshot snapshot = platform::FileSnapshot::take(path);
    if (!snapshot) return false;
    const WaveCheck check = checkWave(InputFile(snapshot->path()), false);
    if (check.problem != WaveProblem::None || check.data.size != dataBytes) return false;
    buffer = WaveBuffer(std::move(snapshot), check.data.offset, check.data.size);
    return true;
}

int QueryOutputFormat(const platform::PcmFormat& format) { return platform::queryOutputFormat(format); }

bool isWaveFile(const std::string& path)
{
    return checkWave(InputFile(path), false).problem == WaveProblem::None;
}

bool ReadWaveFile(const std::string& path, WaveBuffer& buffer, std::uint32_t& dataBytes,
                  std::uint32_t& samplesPerSecond)
{
    return readWave(Reader::Full, path, buffer, dataBytes, samplesPerSecond);
}

bool ReadWaveFilePlain(const std::string& path, WaveBuffer& buffer, std::uint32_t& dataBytes,
                       std::uint32_t& samplesPerSecond)
{
    return readWave(Reader::Plain, path, buffer, dataBytes, samplesPerSecond);
}

namespace {

platform::PcmFormat pcmFormat(std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits)
{
    platform::PcmFormat format;
    format.formatTag = 1;
    format.channels = static_cast<std::uint16_t>(channels);
    format.samplesPerSecond = samplesPerSecond;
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
        break;
    }
    ReportMessage(kUnknownError, kWriteErrorText, Icon::Error, Beep::No);
    return false;
}

}  // namespace

bool WriteWaveFile(const std::string& path, const std::uint8_t* data, std::uint32_t dataBytes,
                   std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits)
{
    return reportWrite(platform::writeWaveFileReplacing(path, pcmFormat(samplesPerSecond, channels, bits),
                                                        data, dataBytes));
}

bool WriteWaveFile(const std::string& path, const platform::DataSource& data, std::uint32_t dataBytes,
                   std::uint32_t samplesPerSecond, std::uint32_t channels, std::uint32_t bits)
{
    return reportWrite(platform::writeWaveFileReplacing(path, pcmFormat(samplesPerSecond, channels, bits),
                                                        dataBytes, data));
}

}  // namespace ardeko
