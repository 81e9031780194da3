/*
 * Holds one memory block while the waveform output plays it, and releases both when the completion
 * arrives. The format accepted by OpenBufferOutput, the block and the output's handle share one
 * BufferOutput, so the format must be taken before StartBufferPlayback uses it. A nonzero handle
 * marks an open playback for the stop and close paths.
 */
#include "audio/buffer_playback.h"

#include <utility>

#include "core/modal_guard.h"
#include "audio/wave_device.h"
#include "core/program_state.h"
#include "platform/windows/window.h"
#include "storage/wave_file.h"

namespace ardeko {

BufferOutput& bufferOutput() { return ownedState<BufferOutput>(); }

void reportBufferPlaybackFailure()
{
    ReportMessage("Unknown Error",
                  "An error occured trying to reverse this ClipArea.  Please try reversing "
                  "another ClipArea.",
                  platform::Icon::Information, Beep::Yes);
}

int OpenBufferOutput(const platform::PcmFormat& format)
{
    const int refused = QueryOutputFormat(format);
    if (refused == 0) bufferOutput().format = format;
    return refused;
}

int StartBufferPlayback(WaveBuffer block)
{
    ProgramState& s = state();
    BufferOutput& out = bufferOutput();
    // The block moves into the shared state before the output gets its address, so the bytes
    // outlive this call.
    out.block = std::move(block);
    const platform::AudioOpenResult started =
        platform::waveOutPlay(out.block.data(), out.block.size(), out.format, s.windows.main);
    if (!started.ok()) {
        out.block.reset();
        reportBufferPlaybackFailure();
        return 0;
    }
    out.handle = started.id;
    // The guard holds every other window still; Stop must stay in reach.
    if (s.windows.manipControls) platform::enableWindow(s.windows.manipControls, true);
    hideBusyCursor();
    return 1;
}

void FinishBufferPlayback(platform::AudioId output, bool lost)
{
    ProgramState& s = state();
    s.activity.bufferPlayback = false;
    s.activity.playing = false;
    platform::waveOutClose(output);
    // Only the completion of the current output frees the block. After closeBufferPlayback the
    // handle is 0, so a late completion leaves the shared state alone.
    if (output == bufferOutput().handle) {
        bufferOutput().handle = 0;
        bufferOutput().block.reset();
    }
    enableWindows();
    if (lost) reportOutputLost();
}

void closeBufferPlayback()
{
    BufferOutput& out = bufferOutput();
    if (out.handle) platform::waveOutClose(out.handle);
    out.handle = 0;
    out.block.reset();
}

void ResetBufferPlayback()
{
    // Handle and block stay in place, because FinishBufferPlayback still has to match the handle
    // and free the block.
    if (const platform::AudioId output = bufferOutput().handle) platform::waveOutStop(output);
}

}  // namespace ardeko
