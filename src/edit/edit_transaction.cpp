#include "edit/edit_transaction.h"

#include <algorithm>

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
    return level <= 1 ? s.wave.path : s.edits.levelFile[level - 2];
}

std::string editTargetFile()
{
    const ProgramState& s = state();
    return s.edits.count >= 1 ? s.edits.levelFile[s.edits.count - 1] : std::string();
}

bool CommitEdit(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t samplesPerSecond)
{
    const ProgramState& s = state();
    if (WriteWaveFile(editTargetFile(), data, bytes, samplesPerSecond,
                      s.wave.channels, s.wave.bitsPerSample)) {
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

void AbandonEdit()
{
    EditLevels& e = state().edits;
    if (e.count > 0) --e.count;
}

void RepaintAfterEdit() { announce(Change::EditedInPlace); }

}  // namespace ardeko
