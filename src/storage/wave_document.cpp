#include "storage/wave_document.h"

#include <utility>

#include "core/change_notice.h"
#include "core/program_state.h"
#include "platform/windows/controls.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "storage/wave_file.h"

namespace ardeko {

void closeCurrentWaveFile()
{
    ProgramState& s = state();
    if (!s.wave.isOpen()) return;
    s.wave.buffer.reset();
    s.wave.opened.reset();
    resetViewState();
    s.wave.path.clear();
    s.wave.displayedName = kNoFileSelected;
    announce(Change::Closed);
    const WindowHandles& w = s.windows;
    if (w.clipList && platform::listCount(w.clipList) != 0 && w.main) {
        platform::sendMessage(w.main, platform::Message::command(cmd::CloseClipFile));
    }
}

void closeDocument()
{
    ProgramState& s = state();
    if (s.marks.beginMarked) {
        s.marks.scrollStepCount = 0;
        clearMarkedAreaState();
    }
    closeCurrentWaveFile();
    s.wave.path.clear();
    s.wave.buffer.reset();
    s.wave.opened.reset();
    s.wave.displayedName = kNoFileSelected;
    announce(Change::Closed);
}

bool readCurrentWaveFile(const std::string& path)
{
    WaveRead read = ReadWaveFile(path);
    CurrentWave& w = state().wave;
    if (read.format) {
        w.channels = read.format->channels;
        w.bitsPerSample = read.format->bitsPerSample;
    }
    switch (read.failure) {
    case ReadFailure::None:
        w.dataBytes = read.dataBytes();
        w.samplingRate = read.format->samplesPerSecond;
        w.buffer = std::move(read.buffer);
        return true;
    case ReadFailure::NotWaveFile:
    case ReadFailure::FormatNotSupported:
        closeDocument();
        return false;
    case ReadFailure::NoMemory:
        closeCurrentWaveFile();
        return false;
    case ReadFailure::CannotOpen:
    case ReadFailure::ReadError:
        return false;
    }
    return false;
}

}  // namespace ardeko
