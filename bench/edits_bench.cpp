// The edits of a 100 MB 8-bit mono WaveFile through the menu, each with its Edit Level
// write (and, for insert and delete, the reload), beside a plain copy of the same file
// (read, write, fsync) in the same run. Each edit is undone between runs, untimed.
// Goals: volume, echo and mix at most 3 x the copy, insert and delete at most 5 x; peak
// resident memory above the program's own (measured before the file was opened) at most
// 1.1 x the data for the edits in place and 2.1 x for insert.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_environment.h"
#include "core/program_state.h"
#include "platform/controls.h"
#include "platform/menu.h"
#include "platform/prompter.h"
#include "platform/system.h"
#include "platform/window.h"
#include "resources/menu.h"
#include "shell/startup.h"
#include "storage/wave_file.h"

namespace {

using ardeko::state;

constexpr std::uint32_t kDataBytes = 100u * 1024u * 1024u;
constexpr std::uint32_t kClipBytes = 1024u * 1024u;
constexpr std::uint32_t kRate = 22050;

struct Fixture {
    std::filesystem::path dir;
    std::string wave, mix, clip, copy;
    std::string nextFile;  // what the file dialog answers
    std::uint64_t programRss = 0;  // bytes resident before the WaveFile was opened
};
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Answers the file dialogs with the fixture's file and reports any box, which no timed
// path should show.
class BenchPrompter final : public ardeko::platform::Prompter {
public:
    ardeko::platform::Answer messageBox(const ardeko::platform::MessageBoxRequest& r) override
    {
        std::fprintf(stderr, "unexpected box: %s: %s\n", r.caption.c_str(), r.text.c_str());
        return ardeko::platform::Answer::No;
    }
    void beep() override {}
    std::optional<ardeko::platform::FileDialogResult> fileDialog(
        const ardeko::platform::FileDialogRequest&) override
    {
        const std::string& path = fixture().nextFile;
        return ardeko::platform::FileDialogResult{path, std::filesystem::path(path).filename().string()};
    }
};

std::uint64_t statusBytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        std::uint64_t kb = 0;
        if (key == field && status >> kb) return kb * 1024u;
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Forgets the peak so far (the kernel's peak resident counter starts again from now).
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void writeWave(const std::string& path, std::uint32_t bytes, std::uint32_t step)
{
    std::vector<std::uint8_t> data(bytes);
    for (std::uint32_t i = 0; i < bytes; ++i) data[i] = static_cast<std::uint8_t>(i * step);
    if (!ardeko::WriteWaveFile(0, path, data.data(), bytes, kRate, 1, 8))
        throw std::runtime_error("cannot write " + path);
}

void makeFixture()
{
    Fixture& f = fixture();
    std::string templ = (std::filesystem::temp_directory_path() / "ardeko-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    f.dir = templ;
    f.wave = (f.dir / "big.wav").string();
    f.mix = (f.dir / "mix.wav").string();
    f.clip = (f.dir / "CLIP.cpa").string();
    f.copy = (f.dir / "copy.wav").string();
    writeWave(f.wave, kDataBytes, 7);
    writeWave(f.mix, kDataBytes, 3);
    writeWave(f.clip, kClipBytes, 5);
}

void choose(int command) { ardeko::platform::chooseMenuItem(state().windows.main, command); }

void undo(benchmark::State& st)
{
    st.PauseTiming();
    choose(ardeko::cmd::UndoLastEdit);
    st.ResumeTiming();
}

// Peak memory above the program's own, as a multiple of the data.
void reportPeak(benchmark::State& st)
{
    const double above = static_cast<double>(statusBytes("VmHWM:")) - static_cast<double>(fixture().programRss);
    st.counters["peak_x_data"] = above / kDataBytes;
}

std::map<std::string, double>& seconds()
{
    static std::map<std::string, double> s;
    return s;
}

void BM_PlainCopy(benchmark::State& st)
{
    const Fixture& f = fixture();
    // As cp copies and sync flushes: one small buffer, reused, never the whole file in
    // memory (a fresh 100 MB block a pass would time its page faults too).
    std::vector<std::uint8_t> buffer(128 * 1024);
    for (auto _ : st) {
        const int in = ::open(f.wave.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(f.copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ssize_t got = 0;
        while ((got = ::read(in, buffer.data(), buffer.size())) > 0) {
            for (ssize_t written = 0; written < got;) {
                const ssize_t n = ::write(out, buffer.data() + written,
                                          static_cast<std::size_t>(got - written));
                if (n <= 0) break;
                written += n;
            }
        }
        ::fsync(out);
        ::close(out);
        ::close(in);
    }
}

void BM_Echo(benchmark::State& st)
{
    resetPeak();
    for (auto _ : st) {
        choose(ardeko::cmd::EchoWaveFile);
        undo(st);
    }
    reportPeak(st);
}

void BM_VolumeIncrease(benchmark::State& st)
{
    const ardeko::WindowHandles& w = state().windows;
    resetPeak();
    for (auto _ : st) {
        choose(ardeko::cmd::IncreaseWaveFileVolume);
        ardeko::platform::scrollControl(w.volumeScrollBar, ardeko::platform::ScrollCode::ThumbPosition, 50);
        ardeko::platform::clickControl(w.volumeOkButton);
        undo(st);
    }
    reportPeak(st);
}

void setBeginMark(std::uint32_t position)
{
    ardeko::Marks& m = state().marks;
    m.beginMarked = true;
    m.markedArea = false;
    m.beginMark = position;
}

void BM_MixWaveFile(benchmark::State& st)
{
    fixture().nextFile = fixture().mix;
    resetPeak();
    for (auto _ : st) {
        st.PauseTiming();
        setBeginMark(0);
        st.ResumeTiming();
        choose(ardeko::cmd::MixWaveFile);
        undo(st);
    }
    reportPeak(st);
}

void BM_InsertClipArea(benchmark::State& st)
{
    ardeko::ProgramState& s = state();
    const ardeko::platform::Hwnd list = s.windows.clipList;
    ardeko::platform::listSetCurSel(list, ardeko::platform::listAddString(list, "CLIP"));
    s.clipFile.selectedClipAreaPath = fixture().clip;
    resetPeak();
    for (auto _ : st) {
        st.PauseTiming();
        setBeginMark(s.wave.lengthInSamples / 2);
        st.ResumeTiming();
        choose(ardeko::cmd::InsertClipArea);
        undo(st);
    }
    reportPeak(st);
}

void BM_DeleteMarkedArea(benchmark::State& st)
{
    resetPeak();
    for (auto _ : st) {
        st.PauseTiming();
        const std::uint32_t length = state().wave.lengthInSamples;
        setBeginMark(length / 4);
        state().marks.markedArea = true;
        state().marks.endMark = length / 2;
        st.ResumeTiming();
        choose(ardeko::cmd::DeleteMarkedArea);
        undo(st);
    }
    reportPeak(st);
}

BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Echo)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_VolumeIncrease)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MixWaveFile)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_InsertClipArea)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DeleteMarkedArea)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The console's table, then each edit as a multiple of the plain copy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            seconds()[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double copy = 0;
        for (const auto& [name, t] : seconds())
            if (name.rfind("BM_PlainCopy", 0) == 0) copy = t;
        if (copy <= 0) return;
        std::printf("\nTime as a multiple of the plain copy (goal: in place <= 3, insert/delete <= 5):\n");
        for (const auto& [name, t] : seconds())
            if (name.rfind("BM_PlainCopy", 0) != 0) std::printf("  %-40s %5.2f x\n", name.c_str(), t / copy);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const ardeko::bench::BenchEnvironment environment;
    if (!environment.ready()) return 1;
    // The Edit Level files go to the private directory too.
    setenv("TMPDIR", environment.runtimeDir().c_str(), 1);

    int result = 1;
    {
        ardeko::platform::Application application;
        makeFixture();
        ardeko::platform::setPrompter(std::make_unique<BenchPrompter>());
        ardeko::platform::overrideOutputAvailable(true);
        const ardeko::Startup startup = ardeko::StartArdeko();
        if (startup.run) {
            ardeko::platform::processPendingMessages();
            fixture().programRss = statusBytes("VmRSS:");
            fixture().nextFile = fixture().wave;
            choose(ardeko::cmd::OpenWaveFile);
            if (!state().wave.isOpen()) {
                std::fprintf(stderr, "the WaveFile did not open\n");
            } else {
                benchmark::Initialize(&argc, argv);
                RatioReporter reporter;
                benchmark::RunSpecifiedBenchmarks(&reporter);
                benchmark::Shutdown();
                result = 0;
            }
            state().wave.buffer.reset();
            ardeko::platform::destroyWindow(state().windows.main);
        } else {
            std::fprintf(stderr, "start-up refused\n");
        }
    }
    std::filesystem::remove_all(fixture().dir);
    return result;
}
