#include "edit/insert_delete.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "audio/wave_device.h"
#include "clips/clip_storage.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/byte_arithmetic.h"
#include "edit/edit_transaction.h"
#include "edit/sample_loops.h"
#include "platform/riff.h"
#include "platform/system.h"
#include "platform/window.h"
#include "storage/edit_levels.h"
#include "storage/open_close.h"
#include "storage/wave_file.h"

namespace ardeko {

namespace {

using platform::Icon;

// The delete scratch file's number, apart from the Edit Levels' 1 to 3.
constexpr unsigned kScratchNumber = 6;
// The Compressed View's progress strip, over its time scale.
constexpr Rect kProgressArea{0, 0, 633, 30};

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
bool clipAreaFits(std::uint32_t clipRate, const FormatSlot& clip)
{
    const CurrentWave& w = state().wave;
    if (clipRate != w.samplingRate) {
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

// Head, ClipArea, tail, committed to the level's file. The Wave Buffer holds the source
// file's data, so it is grown where it lies and the tail moved up, rather than read again.
Splice SpliceClipArea(std::uint32_t offsetBytes)
{
    ProgramState& s = state();
    CurrentWave& w = s.wave;
    WaveBuffer clip;
    std::uint32_t clipBytes = 0, clipRate = 0;
    if (!ReadClipArea(ReadPurpose::InsertedClipArea, clip, clipBytes, clipRate)) return Splice::Failed;
    const FormatSlot format = s.slots.insertedClipArea;
    if (!clipAreaFits(clipRate, format)) return Splice::Failed;
    ShowEditWait(static_cast<std::uint64_t>(MeasureFileSize(EditSourceFile())) +
                 static_cast<std::uint64_t>(MeasureFileSize(s.clipFile.selectedClipAreaPath)));
    try {
        // Whole samples of the current width: an odd last byte of 16-bit data is no sample.
        clip = ConvertedSamples(samplesOf(clip, format.bitsPerSample), w.bitsPerSample);
    } catch (const std::bad_alloc&) {
        insertLowOnMemory();
        return Splice::Failed;
    }
    const std::uint64_t total = std::uint64_t{w.dataBytes} + clip.size();
    if (total > platform::kMaxWaveDataBytes || !w.buffer.grow(static_cast<std::size_t>(total))) {
        insertLowOnMemory();
        return Splice::Failed;
    }
    std::uint8_t* data = w.buffer.data();
    std::memmove(data + offsetBytes + clip.size(), data + offsetBytes, w.dataBytes - offsetBytes);
    std::memcpy(data + offsetBytes, clip.data(), clip.size());
    clip.reset();
    w.dataBytes = static_cast<std::uint32_t>(total);
    return CommitEdit(data, w.dataBytes, w.samplingRate) ? Splice::Done : Splice::CommitFailed;
}

// The size on disk of the file that holds the state shown now; at three levels the last
// measure stands, as no edit can follow anyway.
std::int64_t measureCurrentState()
{
    ProgramState& s = state();
    const int count = s.edits.count;
    if (count < kMaxEditLevels)
        s.wave.measuredFileSize = MeasureFileSize(count == 0 ? s.wave.path : s.edits.levelFile[count - 1]);
    return s.wave.measuredFileSize;
}

std::string deleteScratchFile() { return platform::tempFileName("ARDEKO", kScratchNumber); }

// Delete Marked Area's work after BeginEdit; false when the Wave Buffer is untouched.
bool CutMarkedArea()
{
    ProgramState& s = state();
    CurrentWave& w = s.wave;
    const std::string scratch = deleteScratchFile();
    if (std::FILE* f = std::fopen(scratch.c_str(), "wb")) std::fclose(f);
    if (!DeleteRange(EditSourceFile(), s.marks.beginMark, s.marks.endMark, scratch)) {
        std::remove(scratch.c_str());
        return false;
    }
    ShowEditWait(static_cast<std::uint64_t>(MeasureFileSize(scratch)), kDeleteWaitBytes);
    w.buffer.reset();
    s.slots.purpose = ReadPurpose::CurrentWaveFile;
    const std::string source = EditSourceFile();
    const bool read = ReadWaveFile(s.windows.main, scratch, w.buffer, w.dataBytes, w.samplingRate);
    std::remove(scratch.c_str());
    if (!read) {
        // The reader has told the user; the state before the edit comes back.
        AbandonEdit();
        ReloadWaveFileState(source);
        return true;
    }
    if (CommitEdit(w.buffer.data(), w.dataBytes, w.samplingRate)) ReloadEditResult();
    return true;
}

}  // namespace

std::uint32_t InsertionByteOffset(std::uint32_t position)
{
    const CurrentWave& w = state().wave;
    std::uint32_t units = ScaledOffset(position);
    units -= units % w.channels;
    return std::min(units * w.unitBytes(), w.dataBytes);
}

void InsertClipAreaCommand()
{
    ProgramState& s = state();
    const std::uint64_t needed = static_cast<std::uint64_t>(measureCurrentState()) +
                                 static_cast<std::uint64_t>(MeasureFileSize(s.clipFile.selectedClipAreaPath));
    if (needed >= platform::freeMemory()) {
        ReportMessage("Resulting Size Exceeds Available Memory",
                      "The WaveFile size that will result from the insertion of this ClipArea "
                      "exceeds available system memory.  Please quit one or more applications "
                      "to free memory or try inserting a smaller ClipArea.",
                      Icon::Error, Beep::Yes);
        return;
    }
    ShowBusyCursor();
    s.marks.insertionPosition = static_cast<std::int32_t>(IndicatedPosition());
    const std::uint32_t offset = InsertionByteOffset(static_cast<std::uint32_t>(s.marks.insertionPosition));
    if (!BeginEdit()) {
        HideBusyCursor();
        return;
    }
    const std::string source = EditSourceFile();
    switch (SpliceClipArea(offset)) {
    case Splice::Done:
        ReloadEditResult();
        break;
    case Splice::Failed:
        AbandonEdit();
        ReloadWaveFileState(source);
        SetWaveFileAltered(s.edits.count > 0);
        break;
    case Splice::CommitFailed:  // the commit has brought the state before the edit back
        break;
    }
    s.wave.displayedName = s.wave.chosenTitle;
    HideEditWait();
    HideBusyCursor();
    s.marks.positionIndicated = false;
}

void DeleteMarkedAreaCommand()
{
    if (!BeginEdit()) return;
    ShowBusyCursor();
    if (CutMarkedArea()) {
        ClearMarkedAreaState();
        if (const Hwnd compressed = state().windows.compressedView) {
            platform::invalidateRect(compressed, kProgressArea, true);
            platform::updateWindow(compressed);
        }
    } else {
        AbandonEdit();
    }
    HideEditWait();
    HideBusyCursor();
}

void RemoveDeleteScratchFile()
{
    const std::string scratch = deleteScratchFile();
    if (!scratch.empty()) std::remove(scratch.c_str());
}

}  // namespace ardeko
