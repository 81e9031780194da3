#include "storage/wave_document.h"

#include <utility>

#include "core/change_notice.h"
#include "core/program_state.h"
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
    announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = true});
}

void closeDocument(bool clipFileListGoes)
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
    announce(ChangeNotice{.change = Change::Closed, .clipFileListGoes = clipFileListGoes});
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
