/*
 * Loads a ClipArea into memory, turns its frames end for end and hands the block to buffer
 * playback. revClip tests whether playback may start, then shows the busy cursor, disables the
 * windows and sets both playback flags before calling ReverseClipArea. That calls readReversed
 * and, when reading or starting fails, undoes all four; after a successful start they are still in
 * force when it returns.
 */
#include "edit/reversed_clip_playback.h"

#include <new>
#include <optional>

#include "audio/buffer_playback.h"
#include "core/modal_guard.h"
#include "core/program_state.h"
#include "edit/sample_loops.h"
#include "edit/edit_transaction.h"
#include "platform/windows/controls.h"
#include "platform/files/riff.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

namespace {

using platform::Icon;

void tell(const char* caption, const char* text)
{
    ReportMessage(caption, text, Icon::Information, Beep::Yes);
}

void notValid()
{
    tell("ClipArea Not Valid",
         "This is not a valid ClipArea.  Please try reversing another ClipArea.");
}
void damaged()
{
    tell("ClipArea Data Damaged",
         "This ClipArea has been damaged.  Please try reversing a different ClipArea.");
}

// Reads and reverses the ClipArea into block; false after its one message.
bool readReversed(const std::string& path, WaveBuffer& block)
{
    using platform::WaveFault;
    const platform::InputFile file(path);
    const platform::WaveHeader header = platform::readWaveHeader(file);
    // Faults that leave no usable format end here. Those of the data chunk wait until the format
    // has been put to the sound card, so a ClipArea the card cannot play gets that message even if
    // its data is missing too.
    switch (header.fault) {
    case WaveFault::CannotOpen:
    case WaveFault::NotRiffWave:
    case WaveFault::NotPcm:
        notValid();
        return false;
    case WaveFault::NoFormat:
        damaged();
        return false;
    case WaveFault::ShortFormat:
        reportLowOnMemory();  // fewer bytes of the format chunk arrived than it declares
        return false;
    case WaveFault::NoData:
    case WaveFault::EmptyData:
    case WaveFault::DataPastEnd:
    case WaveFault::None:
        break;
    }
    const std::optional<platform::PcmFormat> format = platform::heldFormat(header.format);
    // The empty test comes first because the query dereferences the format.
    if (!format || QueryOutputFormat(*format) != 0) {
        tell("Card Cannot Play ClipArea",
             "The sound card installed in your system cannot reverse this ClipArea.  Please try "
             "reversing another ClipArea.");
        return false;
    }
    if (header.fault == WaveFault::NoData || header.fault == WaveFault::EmptyData) {
        damaged();
        return false;
    }
    if (OpenBufferOutput(*format) != 0) {
        reportBufferPlaybackFailure();
        return false;
    }
    // A chunk that claims more than the file holds could never arrive whole.
    if (header.fault == WaveFault::DataPastEnd) {
        reportBufferPlaybackFailure();
        return false;
    }
    const std::uint32_t size = header.data.size;
    try {
        // The size comes from the file's header and may be large, so a failed allocation becomes a
        // message and false instead of an exception.
        block = WaveBuffer(size);
    } catch (const std::bad_alloc&) {
        reportLowOnMemory();
        return false;
    }
    if (!platform::readExactly(file.fd(), header.data.offset, block.writableData(), size)) {
        reportBufferPlaybackFailure();
        return false;
    }
    // Whole frames are swapped, so left and right stay in their channels: with 12 bytes and a
    // blockAlign of 4, the frames at 0 and 8 change places and the one at 4 stays.
    reverseFrames(block.writableData(), block.size(), format->blockAlign);
    return true;
}

}  // namespace

void revClip()
{
    ProgramState& s = state();
    if (!document().wave().isOpen() || s.activity.playing) return;
    if (!s.windows.clipList || platform::listCurSel(s.windows.clipList) == -1) return;
    showBusyCursor();
    disableWindows();
    s.activity.playing = true;
    s.activity.bufferPlayback = true;
    ReverseClipArea();
}

int ReverseClipArea()
{
    ProgramState& s = state();
    WaveBuffer block;
    // The && keeps a block that failed to load from being handed on; a loaded one is moved into
    // the playback call.
    if (readReversed(s.clipFile.selectedClipAreaPath, block) &&
        StartBufferPlayback(std::move(block)))
        return 1;
    s.activity.playing = false;
    s.activity.bufferPlayback = false;
    enableWindows();
    hideBusyCursor();
    return 0;
}

}  // namespace ardeko
