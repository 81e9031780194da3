#include "core/program_state.h"

#include "core/change_notice.h"

namespace ardeko {

namespace {
ProgramState& instance()
{
    static ProgramState s;
    return s;
}

std::vector<void (*)()>& stateResets()
{
    static std::vector<void (*)()> resets;
    return resets;
}
}  // namespace

ProgramState& state() { return instance(); }

void registerStateReset(void (*reset)()) { stateResets().push_back(reset); }

void resetProgramState()
{
    instance() = ProgramState{};
    for (void (*reset)() : stateResets()) reset();
}

void resetViewState()
{
    ProgramState& s = state();
    s.marks.positionIndicated = false;
    s.marks.beginMarked = false;
    s.marks.markedArea = false;
    s.activity.playingMarked = false;

    s.marks.scrollStepCount = 0;
    s.wave.expandedStartOffset = 0;
    s.marks.beginMark = 0;
    s.marks.endMark = 0;
    s.marks.playStart = 0;
    s.marks.markedAreaSize = 0;
    s.marks.indicatedColumn = 0;
    announce(Change::MarksReset);
}

void clearMarkedAreaState(AfterClear then)
{
    ProgramState& s = state();
    s.marks.beginMarked = false;
    s.marks.markedArea = false;
    announce(ChangeNotice{.change = Change::MarkedAreaCleared, .afterClear = then});
}

void releaseWaveBuffers()
{
    ProgramState& s = state();
    s.wave.buffer.reset();
    s.clips.playback.reset();
}

void deriveLength()
{
    CurrentWave& w = state().wave;
    const std::uint32_t units = w.dataUnits();
    w.sampleFrameCount = static_cast<std::int32_t>(w.channels == 2 ? units / 2u : units);

    // 64-bit products: "frames x 100" wraps 32 bits for files of more than 16 minutes.
    const std::uint64_t frames = static_cast<std::uint32_t>(w.sampleFrameCount);
    const std::uint64_t rate = w.samplingRate;
    const std::uint64_t totalTenths = frames * 100u / rate / 10u;
    w.totalTenths = static_cast<std::uint32_t>(totalTenths);
    w.lengthTenths = static_cast<std::uint16_t>(totalTenths % 10u);
    const std::uint64_t s = totalTenths / 10u;
    const std::uint64_t minutes = s / 60u;
    w.lengthSeconds = static_cast<std::uint32_t>(minutes * 60u + s % 60u);
    w.lengthInSamples =
        static_cast<std::uint32_t>(rate * w.lengthSeconds + (rate / 10u) * w.lengthTenths);
}

}  // namespace ardeko
