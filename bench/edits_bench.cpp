// The edits of a 100 MB 8-bit mono WaveFile through the menu, each with its Edit Level
// write, beside a plain copy of a file of the size of that edit's result (as cp and sync
// do it: read, write, fsync) in the same run, each the median of five runs, as the shared
// disk's fsync times vary. Each edit is undone between runs, untimed.
// Goals: every edit at most 1.2 x the copy of its result; peak resident memory
// above the program's own (measured before the file was opened) at most 1.05 x the data
// for the edits in place and 2.1 x for insert.
// --data-mb=N edits a WaveFile of N MiB instead (1024 for the 1 GB figures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench_environment.h"
#include "core/program_state.h"
#include "edit/volume_window.h"
#include "platform/windows/controls.h"
#include "platform/windows/menu.h"
#include "platform/windows/prompter.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "resources/menu.h"
#include "shell/startup.h"
#include "storage/wave_file.h"
#include "storage/wave_document_testing.h"

namespace {

using ardeko::state;

constexpr std::uint32_t kClipBytes = 1024u * 1024u;
constexpr std::uint32_t kRate = 22050;

struct Fixture {
    std::uint32_t dataBytes = 100u * 1024u * 1024u;
    std::filesystem::path dir;
    std::string wave, mix, clip, copy;
    // Files of the size of the insert's and the delete's results, for their copies.
    std::string insertSized, deleteSized;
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
    if (!ardeko::WriteWaveFile(path, data.data(), bytes, kRate, 1, 8))
        throw std::runtime_error("cannot write " + path);
}

// The Marked Area of the delete: the second quarter of the data (mono 8-bit: positions
// are bytes).
std::uint32_t deleteBegin() { return fixture().dataBytes / 4; }
std::uint32_t deleteEnd() { return fixture().dataBytes / 2; }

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
    f.insertSized = (f.dir / "insert-sized.wav").string();
    f.deleteSized = (f.dir / "delete-sized.wav").string();
    writeWave(f.wave, f.dataBytes, 7);
    writeWave(f.mix, f.dataBytes, 3);
    writeWave(f.clip, kClipBytes, 5);
    writeWave(f.insertSized, f.dataBytes + kClipBytes, 11);
    writeWave(f.deleteSized, f.dataBytes - (deleteEnd() - deleteBegin()), 13);
    // On disk before anything is timed: an fsync would otherwise wait for these too.
    ::sync();
}

void choose(int command) { ardeko::platform::chooseMenuItem(state().windows.main, command); }

void undo(benchmark::State& st)
{
    st.PauseTiming();
    choose(ardeko::cmd::UndoLastEdit);
    st.ResumeTiming();
}

// Peak memory above the program's own, as a multiple of the data, by benchmark.
std::map<std::string, double>& peaks()
{
    static std::map<std::string, double> p;
    return p;
}

void reportPeak(benchmark::State& st, const std::string& benchmark)
{
    const double above = static_cast<double>(statusBytes("VmHWM:")) - static_cast<double>(fixture().programRss);
    st.counters["peak_x_data"] = above / fixture().dataBytes;
    // After the edit and its Undo: what the program keeps.
    st.counters["resident_after_MB"] = static_cast<double>(statusBytes("VmRSS:")) / (1 << 20);
    double& peak = peaks()[benchmark];  // the highest of the repetitions
    peak = std::max(peak, above / fixture().dataBytes);
}

std::map<std::string, double>& seconds()
{
    static std::map<std::string, double> s;
    return s;
}

void BM_PlainCopy(benchmark::State& st, const std::string* source)
{
    const Fixture& f = fixture();
    // As cp copies a file (read and write through a 128 KiB buffer), then sync.
    std::vector<std::uint8_t> chunk(128u * 1024u);
    for (auto _ : st) {
        const int in = ::open(source->c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(f.copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (;;) {
            const ssize_t n = ::read(in, chunk.data(), chunk.size());
            if (n <= 0) break;
            for (ssize_t w = 0; w < n;) {
                const ssize_t m = ::write(out, chunk.data() + w, static_cast<std::size_t>(n - w));
                if (m <= 0) break;
                w += m;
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
    reportPeak(st, "BM_Echo");
}

void BM_VolumeIncrease(benchmark::State& st)
{
    const ardeko::VolumeWindows& w = ardeko::volumeWindows();
    resetPeak();
    for (auto _ : st) {
        choose(ardeko::cmd::IncreaseWaveFileVolume);
        ardeko::platform::scrollControl(w.volumeScrollBar, ardeko::platform::ScrollCode::ThumbPosition, 50);
        ardeko::platform::clickControl(w.volumeOkButton);
        undo(st);
    }
    reportPeak(st, "BM_VolumeIncrease");
}

void setBeginMark(std::uint32_t position)
{
    ardeko::Marks& m = ardeko::marksToSetUp();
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
    reportPeak(st, "BM_MixWaveFile");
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
        setBeginMark(ardeko::waveToSetUp().lengthInSamples / 2);
        st.ResumeTiming();
        choose(ardeko::cmd::InsertClipArea);
        undo(st);
    }
    reportPeak(st, "BM_InsertClipArea");
}

void BM_DeleteMarkedArea(benchmark::State& st)
{
    resetPeak();
    for (auto _ : st) {
        st.PauseTiming();
        setBeginMark(deleteBegin());
        ardeko::marksToSetUp().markedArea = true;
        ardeko::marksToSetUp().endMark = deleteEnd();
        st.ResumeTiming();
        choose(ardeko::cmd::DeleteMarkedArea);
        undo(st);
    }
    reportPeak(st, "BM_DeleteMarkedArea");
}

BENCHMARK_CAPTURE(BM_PlainCopy, in_place, &fixture().wave)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_Echo)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_VolumeIncrease)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_MixWaveFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlainCopy, insert_result, &fixture().insertSized)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_InsertClipArea)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_PlainCopy, delete_result, &fixture().deleteSized)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_DeleteMarkedArea)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

// Each edit beside the copy of a file of its result's size, with its goals (0: none).
struct Goal {
    const char* edit;
    const char* copy;
    double time;
    double memory;
};
constexpr Goal kGoals[] = {
    {"BM_Echo", "BM_PlainCopy/in_place", 1.2, 1.05},
    {"BM_VolumeIncrease", "BM_PlainCopy/in_place", 1.2, 1.05},
    {"BM_MixWaveFile", "BM_PlainCopy/in_place", 1.2, 1.05},
    {"BM_InsertClipArea", "BM_PlainCopy/insert_result", 1.2, 2.1},
    {"BM_DeleteMarkedArea", "BM_PlainCopy/delete_result", 1.2, 0},
};

// The time of the benchmark whose name begins with prefix and a slash; 0 when it did not run.
double secondsOf(const std::string& prefix)
{
    for (const auto& [name, t] : seconds())
        if (name.rfind(prefix + "/", 0) == 0) return t;
    return 0;
}

std::string goalText(double goal)
{
    if (goal <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "(goal <= %.2f)", goal);
    return text;
}

// The console's table, then each edit as a multiple of the plain copy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                seconds()[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nEach edit of %u MiB as a multiple of a copy with fsync of its result's size,\n"
                    "and its peak memory above the program's own as a multiple of the data:\n",
                    fixture().dataBytes >> 20);
        for (const Goal& g : kGoals) {
            const double edit = secondsOf(g.edit), copy = secondsOf(g.copy);
            if (edit <= 0 || copy <= 0) continue;
            std::printf("  %-20s %5.2f x copy %-15s  memory %5.3f x data %s\n", g.edit, edit / copy,
                        goalText(g.time).c_str(), peaks()[g.edit], goalText(g.memory).c_str());
        }
    }
};

}  // namespace

// Takes --data-mb=N out of the arguments, which are Google Benchmark's otherwise.
void takeDataSize(int& argc, char** argv)
{
    constexpr std::string_view kFlag = "--data-mb=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.rfind(kFlag, 0) == 0) {
            const unsigned long mb = std::strtoul(argv[i] + kFlag.size(), nullptr, 10);
            if (mb >= 1 && mb <= 2048) fixture().dataBytes = static_cast<std::uint32_t>(mb << 20);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

int main(int argc, char** argv)
{
    takeDataSize(argc, argv);
    const ardeko::bench::BenchEnvironment environment;
    if (!environment.ready()) return 1;
    int result = 1;
    {
        ardeko::platform::Application application;
        makeFixture();
        ardeko::platform::setPrompter(std::make_unique<BenchPrompter>());
        ardeko::platform::overrideOutputAvailable(true);
        const ardeko::Startup startup = ardeko::startArdeko();
        if (startup.run) {
            ardeko::platform::processPendingMessages();
            fixture().programRss = statusBytes("VmRSS:");
            fixture().nextFile = fixture().wave;
            choose(ardeko::cmd::OpenWaveFile);
            if (!ardeko::waveToSetUp().isOpen()) {
                std::fprintf(stderr, "the WaveFile did not open\n");
            } else {
                benchmark::Initialize(&argc, argv);
                RatioReporter reporter;
                benchmark::RunSpecifiedBenchmarks(&reporter);
                benchmark::Shutdown();
                result = 0;
            }
            ardeko::waveToSetUp().buffer.reset();
            ardeko::platform::destroyWindow(state().windows.main);
        } else {
            std::fprintf(stderr, "start-up refused\n");
        }
    }
    std::filesystem::remove_all(fixture().dir);
    return result;
}
