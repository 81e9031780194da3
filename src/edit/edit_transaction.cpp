#include "edit/edit_transaction.h"

#include <algorithm>
#include <new>

#include "core/change_notice.h"
#include "core/program_state.h"
#include "core/view_geometry.h"
#include "core/wait_window.h"
#include "storage/edit_levels.h"
#include "storage/wave_file.h"

namespace ardeko {

std::uint32_t IndicatedPosition()
{
    const ProgramState& s = state();
    const std::uint32_t position =
        s.marks.beginMarked ? s.marks.beginMark : ColumnToPosition(s.marks.indicatedColumn);
    return std::min(position, s.wave.lengthInSamples);
}

void ShowEditWait(std::uint64_t bytes, std::uint64_t threshold)
{
    if (bytes >= threshold) ShowWaitWindow(WaitMessage::ModifiedWaveFile);
}

bool BeginEdit() { return openNextEditLevel(); }

std::string editSourceFile()
{
    const ProgramState& s = state();
    const int level = s.edits.count;
    return level <= 1 ? s.wave.openedFile() : s.edits.levelFile[level - 2];
}

std::string editTargetFile()
{
    const ProgramState& s = state();
    return s.edits.count >= 1 ? s.edits.levelFile[s.edits.count - 1] : std::string();
}

namespace {

// After the level's file is written, or not.
bool concludeCommit(bool written)
{
    if (written) {
        setWaveFileAltered(true);
        return true;
    }
    // Counting a failed write as an edit would offer Undo and Save New over a level file
    // that does not hold it. The Wave Buffer may already hold the result (or nothing), so
    // the state before the edit is read back; the menu is as it was.
    const std::string source = editSourceFile();
    AbandonEdit();
    ReloadWaveFileState(source);
    return false;
}

}  // namespace

bool CommitEdit(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t samplesPerSecond)
{
    ProgramState& s = state();
    const bool written = WriteWaveFile(editTargetFile(), data, bytes, samplesPerSecond,
                                       s.wave.channels, s.wave.bitsPerSample);
    // The level's file holds the result now: its pages take the block's place.
    if (written && data == s.wave.buffer.data()) mapWrittenWaveFile(editTargetFile(), bytes, s.wave.buffer);
    return concludeCommit(written);
}

bool CommitEditFrom(const platform::DataSource& result, std::uint32_t bytes,
                    std::uint32_t samplesPerSecond)
{
    ProgramState& s = state();
    const bool written = WriteWaveFile(editTargetFile(), result, bytes, samplesPerSecond,
                                       s.wave.channels, s.wave.bitsPerSample);
    // The buffer still holds the state before the edit: the level's file takes its place,
    // read whole where it cannot be mapped.
    if (written && !mapWrittenWaveFile(editTargetFile(), bytes, s.wave.buffer))
        ReloadWaveFileState(editTargetFile(), editSourceFile());
    return concludeCommit(written);
}

void AbandonEdit()
{
    EditLevels& e = state().edits;
    if (e.count > 0) --e.count;
}

void reportLowOnMemory()
{
    ReportMessage("System Low On Memory",
                  "Your system does not have enough memory to perform this task.  Quit one or "
                  "more active applications to free memory and try again.",
                  platform::Icon::Information, Beep::Yes);
}

bool makeWaveBufferWritable()
{
    try {
        state().wave.buffer.writableData();
        return true;
    } catch (const std::bad_alloc&) {
        reportLowOnMemory();
        return false;
    }
}

void RepaintAfterEdit()
{
    const auto frames = static_cast<std::uint32_t>(state().wave.sampleFrameCount);
    announce(ChangeNotice{.change = Change::SamplesChanged, .from = 0, .to = frames});
}

}  // namespace ardeko
