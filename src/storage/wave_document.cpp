/*
 * Holds the current WaveFile's buffer, format, length, path and marks, changed through
 * WaveDocument's setters. The free functions combine those setters into loading, closing and view
 * resets, and send each notice after the changes it reports, so listeners read the new values.
 * loadDocument stores format, rate and data only: the length stays that of the earlier data until
 * the caller runs deriveLength.
 */
#include "storage/wave_document.h"

#include <utility>

#include "core/change_notice.h"
#include "core/program_state.h"
#include "storage/wave_file.h"

namespace ardeko {

WaveDocument& document() { return ownedState<WaveDocument>(); }

void WaveDocument::setFormat(std::uint32_t channels, std::uint32_t bitsPerSample)
{
    wave_.channels = channels;
    wave_.bitsPerSample = bitsPerSample;
}

void WaveDocument::setData(WaveBuffer buffer, std::uint32_t dataBytes)
{
    wave_.buffer = std::move(buffer);
    wave_.dataBytes = dataBytes;
}

void WaveDocument::clearForRecording(std::uint32_t samplingRate)
{
    wave_.buffer.reset();
    wave_.dataBytes = 0;
    wave_.sampleFrameCount = 0;
    wave_.samplingRate = samplingRate;
}

void WaveDocument::deriveLength()
{
    CurrentWave& w = wave_;
    const std::uint32_t units = w.dataUnits();
    w.sampleFrameCount = static_cast<std::int32_t>(w.channels == 2 ? units / 2u : units);

    // 64-bit products: "frames x 100" wraps 32 bits for files of more than 16 minutes.
    const std::uint64_t frames = static_cast<std::uint32_t>(w.sampleFrameCount);
    const std::uint64_t rate = w.samplingRate;
    // Truncated twice: 100000 frames at 44100 Hz give 226 hundredths, then 22 tenths, shown as 2
    // seconds and 2 tenths. The rate must not be zero.
    const std::uint64_t totalTenths = frames * 100u / rate / 10u;
    w.totalTenths = static_cast<std::uint32_t>(totalTenths);
    w.lengthTenths = static_cast<std::uint16_t>(totalTenths % 10u);
    const std::uint64_t s = totalTenths / 10u;
    const std::uint64_t minutes = s / 60u;
    w.lengthSeconds = static_cast<std::uint32_t>(minutes * 60u + s % 60u);
    // Built from the truncated length, so it can fall below the frame count: the same example
    // gives 88200 + 8820 = 97020.
    w.lengthInSamples =
        static_cast<std::uint32_t>(rate * w.lengthSeconds + (rate / 10u) * w.lengthTenths);
}

// Leaves the frame count, totalTenths and lengthInSamples as they are; deriveLength sets them from
// the data.
void WaveDocument::setRecordedLength(std::uint32_t seconds, std::uint16_t tenths)
{
    wave_.lengthSeconds = seconds;
    wave_.lengthTenths = tenths;
}

void WaveDocument::indicateAt(std::int16_t column)
{
    marks_.indicatedColumn = column;
    marks_.positionIndicated = true;
}

void WaveDocument::beginMarkSet()
{
    marks_.positionIndicated = false;
    marks_.beginMarked = true;
}

void WaveDocument::completeMarkedArea()
{
    marks_.markedArea = true;
    marks_.positionIndicated = false;
}

void WaveDocument::setZoomedMarks(std::int64_t begin, std::int64_t end)
{
    marks_.zoomedBegin = begin;
    marks_.zoomedEnd = end;
}

void WaveDocument::resetMarks()
{
    // Fields not listed here return to their defaults, so a field added to Marks is reset unless
    // it is copied too.
    marks_ = Marks{.expandedScrollMax = marks_.expandedScrollMax,
                   .insertionPosition = marks_.insertionPosition,
                   .mixingPosition = marks_.mixingPosition,
                   .zoomedBegin = marks_.zoomedBegin,
                   .zoomedEnd = marks_.zoomedEnd};
    wave_.expandedStartOffset = 0;
}

void WaveDocument::clearMarkedArea(AfterClear then)
{
    marks_.beginMarked = false;
    marks_.markedArea = false;
    announce(ChangeNotice{.change = Change::MarkedAreaCleared, .afterClear = then});
}

void resetViewState()
{
    ProgramState& s = state();
    document().resetMarks();
    s.activity.playingMarked = false;
    announce(Change::MarksReset);
}

void releaseWaveBuffers()
{
    document().freeBuffer();
    state().clips.playback.reset();
}

void closeCurrentWaveFile()
{
    WaveDocument& doc = document();
    // With no WaveFile open nothing is cleared or announced, so closeWithClipFileList and
    // closeDocument send Closed themselves.
    if (!doc.wave().isOpen()) return;
    doc.freeBuffer();
    doc.forgetOpenedBytes();
    resetViewState();
    doc.setPath({});
    doc.setDisplayedName(kNoFileSelected);
    announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = true});
}

void closeWithClipFileList()
{
    if (document().wave().isOpen())
        closeCurrentWaveFile();
    else
        announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = true});
}

void closeDocument(bool clipFileListGoes)
{
    WaveDocument& doc = document();
    if (doc.marks().beginMarked) {
        doc.setScrollStepCount(0);
        doc.clearMarkedArea();
    }
    // Returns early when no WaveFile is open, so the steps below clear path, buffer, opened bytes
    // and name for that case.
    closeCurrentWaveFile();
    doc.setPath({});
    doc.freeBuffer();
    doc.forgetOpenedBytes();
    doc.setDisplayedName(kNoFileSelected);
    announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = clipFileListGoes});
}

bool loadDocument(const std::string& path)
{
    WaveRead read = ReadWaveFile(path);
    WaveDocument& doc = document();
    // A format that was read is stored even when the read failed afterwards.
    if (read.format) doc.setFormat(read.format->channels, read.format->bitsPerSample);
    switch (read.failure) {
    case ReadFailure::None:
    {
        // Taken before the buffer is moved out of the read result.
        const std::uint32_t dataBytes = read.dataBytes();
        doc.setSamplingRate(read.format->samplesPerSecond);
        doc.setData(std::move(read.buffer), dataBytes);
        return true;
    }
    case ReadFailure::NotWaveFile:
    case ReadFailure::FormatNotSupported:
        closeDocument();
        return false;
    case ReadFailure::NoMemory:
        // Unlike closeDocument, this leaves path and name alone when no WaveFile is open.
        closeCurrentWaveFile();
        return false;
    case ReadFailure::CannotOpen:
    case ReadFailure::ReadError:
        // Nothing is closed here: path, name and buffer stay, and the caller decides what follows.
        return false;
    }
    return false;
}

}  // namespace ardeko
