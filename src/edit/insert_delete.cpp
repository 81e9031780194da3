#include "edit/insert_delete.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "clips/clip_storage.h"
#include "storage/byte_arithmetic.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "audio/wave_device.h"
#include "edit/edit_transaction.h"
#include "edit/sample_loops.h"
#include "platform/files/riff.h"
#include "platform/files/system.h"
#include "storage/edit_levels.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Icon;

void refuse(const char* caption, const char* text)
{
    ReportMessage(caption, text, Icon::Information, Beep::Yes);
}

void insertLowOnMemory()
{
    refuse("System Low On Memory",
           "Your system ran out of memory trying to insert this ClipArea.  Please quit one or "
           "more applications to free memory or try inserting a smaller ClipArea.");
}

// True when the ClipArea may go into the current WaveFile; otherwise the user has been told.
bool clipAreaFits(const WaveFormat& clip)
{
    const CurrentWave& w = document().wave();
    if (clip.samplesPerSecond != w.samplingRate) {
        refuse("Sampling Rates Not The Same",
               "The selected ClipArea's sample rate is not the same as the sample rate of the "
               "current WaveFile.  Please choose another ClipArea.");
        return false;
    }
    if (clip.channels == 2 && w.channels == 1) {
        refuse("Mono/Stereo Insertion Not Supported",
               "The selected ClipArea is a stereo soundfile and may not be inserted into the "
               "currently open mono WaveFile.  Please choose a mono ClipArea to insert.");
        return false;
    }
    if (clip.channels == 1 && w.channels == 2) {
        refuse("Stereo/Mono Insertion Not Supported",
               "The selected ClipArea is a mono soundfile and may not be inserted into the "
               "currently open stereo WaveFile.  Please choose a stereo ClipArea to insert.");
        return false;
    }
    return true;
}

enum class Splice { Done, Failed, CommitFailed };

// Bytes of one sample frame of the current WaveFile.
std::size_t frameBytes()
{
    const CurrentWave& w = document().wave();
    return std::size_t{w.channels} * w.unitBytes();
}

// Head, ClipArea, tail, committed to the level's file on their way from the Wave Buffer and
// the ClipArea, so the WaveFile's data is not copied; the level's file then takes the
// buffer's place.
Splice SpliceClipArea(std::uint32_t offsetBytes)
{
    ProgramState& s = state();
    const CurrentWave& w = document().wave();
    WaveRead read = ReadClipArea();
    if (!read || !clipAreaFits(*read.format)) return Splice::Failed;
    const WaveFormat format = *read.format;
    WaveBuffer clip = std::move(read.buffer);
    ShowEditWait(static_cast<std::uint64_t>(MeasureFileSize(editSourceFile())) +
                 static_cast<std::uint64_t>(MeasureFileSize(s.clipFile.selectedClipAreaPath)));
    try {
        // Whole samples of the current width: an odd last byte of 16-bit data is no sample.
        clip = convertedSamples(samplesOf(clip, format.bitsPerSample), w.bitsPerSample);
    } catch (const std::bad_alloc&) {
        insertLowOnMemory();
        return Splice::Failed;
    }
    // Whole frames only: a part frame would put every later frame's channels in the
    // wrong slots.
    clip.shrink(clip.size() - clip.size() % frameBytes());
    const std::uint64_t total = std::uint64_t{w.dataBytes} + clip.size();
    if (total > platform::kMaxWaveDataBytes) {
        insertLowOnMemory();
        return Splice::Failed;
    }
    const platform::DataSource spliced = splicedSource(w.buffer, offsetBytes, std::move(clip));
    if (!CommitEditFrom(spliced, static_cast<std::uint32_t>(total), w.samplingRate)) return Splice::CommitFailed;
    document().setDataBytes(static_cast<std::uint32_t>(total));
    return Splice::Done;
}

// Measures the file that holds the state shown now, for the edit limit; at three levels the
// last measure stands, as no edit can follow anyway.
void measureCurrentState()
{
    const int count = document().edits().count;
    if (count < kMaxEditLevels)
        document().setMeasuredFileSize(MeasureFileSize(count == 0 ? document().wave().path : document().edits().levelFile[count - 1]));
}

// Whether the WaveFile could still be played and edited with that much data.
bool longEnoughWith(std::uint32_t dataBytes)
{
    WaveDocument& doc = document();
    const std::uint32_t kept = doc.wave().dataBytes;
    doc.setDataBytes(dataBytes);
    doc.deriveLength();
    const bool enough = !waveFileTooShort();
    doc.setDataBytes(kept);
    doc.deriveLength();
    return enough;
}

// Delete Marked Area's work after BeginEdit; false when nothing has changed. The device
// cuts the frames out of the source file and saves the rest as the level's file, which
// the Wave Buffer then maps (where it cannot, the same frames leave the buffer where they
// lie). Bytes after the last whole frame stay.
bool CutMarkedArea()
{
    const CurrentWave& w = document().wave();
    const std::size_t frame = frameBytes();
    const std::size_t frames = w.dataBytes / frame;
    const std::size_t from = std::min<std::size_t>(document().marks().beginMark, frames);
    const std::size_t to = std::max(from, std::min<std::size_t>(document().marks().endMark, frames));
    const auto resultBytes = static_cast<std::uint32_t>(w.dataBytes - (to - from) * frame);
    // The size of the file the result makes: header, data, pad byte.
    ShowEditWait(platform::kWaveHeaderBytes + resultBytes + resultBytes % 2, kDeleteWaitBytes);
    const std::string target = editTargetFile();
    if (!saveWithRangeDeleted(editSourceFile(), document().marks().beginMark, document().marks().endMark, target))
        return false;
    if (!longEnoughWith(resultBytes)) {
        reportWaveFileTooSmall();
        std::remove(target.c_str());
        return false;
    }
    // The level's file holds the result: map it, or cut the frames out where they lie.
    WaveBuffer& buffer = document().bufferToChange();
    if (!mapWrittenWaveFile(target, resultBytes, buffer)) {
        if (!makeWaveBufferWritable()) {
            std::remove(target.c_str());
            return false;
        }
        std::uint8_t* data = buffer.writableData();
        std::memmove(data + from * frame, data + to * frame, w.dataBytes - to * frame);
        buffer.shrink(resultBytes);
    }
    document().setDataBytes(resultBytes);
    setWaveFileAltered(true);
    refreshWaveFileState();
    return true;
}

}  // namespace

std::uint32_t insertionByteOffset(std::uint32_t position)
{
    const CurrentWave& w = document().wave();
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{channelOffset(position)} * w.unitBytes(), w.dataBytes));
}

void insertClipAreaCommand()
{
    ProgramState& s = state();
    // The WaveFile's data is spliced from where it lies: only the ClipArea is held in memory.
    measureCurrentState();
    const auto needed = static_cast<std::uint64_t>(MeasureFileSize(s.clipFile.selectedClipAreaPath));
    if (needed >= platform::freeMemory()) {
        ReportMessage("Resulting Size Exceeds Available Memory",
                      "The WaveFile size that will result from the insertion of this ClipArea "
                      "exceeds available system memory.  Please quit one or more applications "
                      "to free memory or try inserting a smaller ClipArea.",
                      Icon::Error, Beep::Yes);
        return;
    }
    BusyCursorScope busy;
    WaitWindowScope wait;
    document().setInsertionPosition(static_cast<std::int32_t>(IndicatedPosition()));
    const std::uint32_t offset = insertionByteOffset(static_cast<std::uint32_t>(document().marks().insertionPosition));
    if (!BeginEdit()) return;
    const std::string source = editSourceFile();
    switch (SpliceClipArea(offset)) {
    case Splice::Done:
        refreshWaveFileState();
        break;
    case Splice::Failed:
        AbandonEdit();
        ReloadWaveFileState(source);
        setWaveFileAltered(document().edits().count > 0);
        break;
    case Splice::CommitFailed:  // the commit has brought the state before the edit back
        break;
    }
    document().setDisplayedName(document().wave().chosenTitle);
    document().dropIndication();
}

void deleteMarkedAreaCommand()
{
    if (!BeginEdit()) return;
    BusyCursorScope busy;
    WaitWindowScope wait;
    if (CutMarkedArea()) {
        document().clearMarkedArea(AfterClear::WholeStrip);
    } else {
        AbandonEdit();
    }
}

}  // namespace ardeko
