#include "edit/echo.h"

#include <new>

#include "clips/clip_storage.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/edit_transaction.h"
#include "edit/sample_loops.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

std::uint32_t echoDelay(std::uint32_t samplesPerSecond, std::uint32_t channels)
{
    // Multiplying first keeps the fraction until the end: 11025 Hz stereo gives 242550 / 100 =
    // 2425.
    const std::uint32_t delay = samplesPerSecond * 11u * channels / 100u;
    // 2425 is odd and would swap left and right, so it becomes 2424. In mono every unit is a whole
    // frame.
    return channels > 1 ? delay - delay % channels : delay;
}

void echoCurrentWaveFileCommand()
{
    if (!BeginEdit()) return;
    const CurrentWave& w = document().wave();
    BusyCursorScope busy;
    WaitWindowScope wait;
    ShowEditWait(w.dataBytes);
    // Echoed on its way from the buffer to the level's file: no copy held in memory.
    platform::DataSource echoed;
    try {
        echoed = echoedSource(w.buffer, w.bitsPerSample, echoDelay(w.samplingRate, w.channels));
    } catch (const std::bad_alloc&) {
        reportLowOnMemory();
        AbandonEdit();
        return;
    }
    const bool committed = CommitEditFrom(echoed, w.dataBytes, w.samplingRate);
    // The views repaint without the wait window over them.
    busy.hide();
    wait.hide();
    if (committed) RepaintAfterEdit();
}

void echoClipAreaCommand()
{
    ProgramState& s = state();
    const platform::Answer answer = ReportMessage(
        "Echo Will Be Permanent",
        "As a reminder...echos added to ClipAreas are permanent!  Do you wish to proceed?",
        platform::Icon::Error, Beep::Yes, platform::Buttons::YesNo);
    if (answer != platform::Answer::Yes) return;

    BusyCursorScope busy;
    WaitWindowScope wait;
    WaveRead read = ReadClipArea();
    if (!read) return;
    ShowEditWait(read.dataBytes());
    const WaveFormat format = *read.format;
    const std::uint32_t rate = format.samplesPerSecond;
    EchoBytes(samplesOf(read.buffer, format.bitsPerSample), echoDelay(rate, format.channels));
    const bool written = WriteWaveFile(s.clipFile.selectedClipAreaPath, read.buffer.data(),
                                       read.dataBytes(), rate, format.channels, format.bitsPerSample);
    busy.hide();
    wait.hide();
    // A failed write has told the user; the ClipArea is as it was, so it was not echoed.
    if (written)
        ReportMessage("Echo ClipArea", "Current ClipArea has been echoed.",
                      platform::Icon::Information, Beep::Yes);
}

}  // namespace ardeko
