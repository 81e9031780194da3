/*
 * Applies volumeFactor() to the current WaveFile or to the selected ClipArea's file. The factor
 * depends on the volume mode, so the mode must still be set while either function runs:
 * changeWaveFileVolume leaves the reset to its caller, ScaleClipArea does it itself at the end.
 */
#include "edit/volume_change.h"

#include <new>

#include "clips/clip_storage.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/edit_transaction.h"
#include "edit/sample_loops.h"
#include "edit/volume_window.h"
#include "storage/wave_file_commands.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

void changeWaveFileVolume()
{
    // Once BeginEdit has succeeded, each return below follows either a commit call or AbandonEdit.
    if (!BeginEdit()) return;
    const CurrentWave& w = document().wave();
    BusyCursorScope busy;
    WaitWindowScope wait;
    ShowEditWait(static_cast<std::uint64_t>(MeasureFileSize(editSourceFile())));
    if (w.buffer.snapshot()) {
        // Scaled on its way from the mapped file to the level's: no copy held in memory.
        platform::DataSource scaled;
        try {
            scaled = scaledSource(w.buffer, w.bitsPerSample, volumeFactor());
        } catch (const std::bad_alloc&) {
            reportLowOnMemory();
            AbandonEdit();
            return;
        }
        if (CommitEditFrom(scaled, w.dataBytes, w.samplingRate)) RepaintAfterEdit();
        return;
    }
    if (!makeWaveBufferWritable()) {
        AbandonEdit();
        return;
    }
    // An increase of 50 gives factor 150: a 16-bit sample of 10000 becomes 15000, and 30000 would
    // become 45000 but is clipped to 32767.
    scaleBytes(samplesOf(document().bufferToChange(), w.bitsPerSample), volumeFactor());
    if (CommitEdit(w.buffer.data(), w.dataBytes, w.samplingRate)) RepaintAfterEdit();
}

void ScaleClipArea()
{
    ProgramState& s = state();
    BusyCursorScope busy;
    if (WaveRead read = ReadClipArea()) {
        WaitWindowScope wait;
        ShowEditWait(read.dataBytes());
        const WaveFormat format = *read.format;
        scaleBytes(samplesOf(read.buffer, format.bitsPerSample), volumeFactor());
        WriteWaveFile(s.clipFile.selectedClipAreaPath, read.buffer.data(), read.dataBytes(),
                      format.samplesPerSecond, format.channels, format.bitsPerSample);
    }
    // Reached after a failed read too, so no mode or target is left behind.
    volumeState().mode = VolumeMode::None;
    volumeState().clipAreaTarget = false;
}

}  // namespace ardeko
