// Full paints of the Compressed View and the Expanded View on the real windows, for a 1 MB
// and a 1 GB Wave Buffer. Both views sample at most one byte per column, so the 1 GB paint
// should cost no more than 1.5 times the 1 MB one; the ratios are printed at the end.
//
// Both buffers hold the same kind of data in every byte, written once per size: an
// unwritten buffer reads as the kernel's shared zero page, which no loaded file does, and
// would time cache hits instead of the reads a real 1 GB file costs. The run needs about
// 1 GB of free memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "bench_environment.h"
#include "core/change_notice.h"
#include "core/program_state.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "shell/startup.h"
#include "storage/wave_document_testing.h"

namespace {

using ardeko::state;

constexpr std::size_t kSmall = std::size_t{1} << 20;
constexpr std::size_t kLarge = std::size_t{1} << 30;

// An 8-bit mono WaveFile of that many bytes, as a load leaves it, filled with noise over
// the whole range of values so that every column of both sizes draws a line of its own.
void loadWaveFile(std::size_t bytes)
{
    static std::map<std::size_t, ardeko::WaveBuffer> filled;
    ardeko::CurrentWave& w = ardeko::waveToSetUp();
    if (!w.buffer.empty()) filled[w.buffer.size()] = std::exchange(w.buffer, ardeko::WaveBuffer{});
    ardeko::WaveBuffer& buffer = filled[bytes];
    if (buffer.size() != bytes) {
        buffer = ardeko::WaveBuffer(bytes);
        std::uint32_t noise = 12345;
        std::uint8_t* data = buffer.writableData();
        for (std::size_t i = 0; i < bytes; ++i) {
            noise = noise * 1664525u + 1013904223u;
            data[i] = static_cast<std::uint8_t>(noise >> 24);
        }
    }
    w.buffer = std::exchange(buffer, ardeko::WaveBuffer{});
    w.dataBytes = static_cast<std::uint32_t>(bytes);
    w.samplingRate = 22050;
    w.channels = 1;
    w.bitsPerSample = 8;
    w.displayedName = "BENCH.WAV";
    ardeko::resetViewState();
    ardeko::document().deriveLength();
    ardeko::announce(ardeko::Change::Rescaled);
}

void paintWhole(ardeko::Hwnd view)
{
    ardeko::platform::invalidateRect(view, std::nullopt, true);
    ardeko::platform::updateWindow(view);
}

void BM_CompressedViewFullPaint(benchmark::State& st)
{
    loadWaveFile(static_cast<std::size_t>(st.range(0)));
    const ardeko::Hwnd view = state().windows.compressedView;
    for (auto _ : st) paintWhole(view);
}

void BM_ExpandedViewFullPaint(benchmark::State& st)
{
    loadWaveFile(static_cast<std::size_t>(st.range(0)));
    const ardeko::Hwnd view = state().windows.expandedView;
    for (auto _ : st) paintWhole(view);
}

BENCHMARK(BM_CompressedViewFullPaint)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpandedViewFullPaint)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

// The console report, then the large-to-small ratio of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            const std::size_t arg = std::stoull(name.substr(slash + 1));
            times_[name.substr(0, slash)][arg] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [family, bySize] : times_) {
            const auto small = bySize.find(kSmall), large = bySize.find(kLarge);
            if (small == bySize.end() || large == bySize.end() || small->second <= 0) continue;
            const double ratio = large->second / small->second;
            std::printf("%s: 1 GB / 1 MB = %.2f (%s)\n", family.c_str(), ratio,
                        ratio < 1.5 ? "under 1.5" : "NOT under 1.5");
        }
    }

private:
    std::map<std::string, std::map<std::size_t, double>> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    const ardeko::bench::BenchEnvironment environment;
    if (!environment.ready()) return 1;

    int result = 1;
    {
        ardeko::platform::Application application;
        ardeko::platform::overrideOutputAvailable(true);
        const ardeko::Startup startup = ardeko::startArdeko();
        if (startup.run) {
            benchmark::Initialize(&argc, argv);
            RatioReporter reporter;
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::Shutdown();
            ardeko::waveToSetUp().buffer.reset();
            ardeko::platform::destroyWindow(state().windows.main);
            result = 0;
        } else {
            std::fprintf(stderr, "start-up refused\n");
        }
    }
    return result;
}
