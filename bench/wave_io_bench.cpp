// Reading and writing a 100 MB 8-bit WaveFile, next to plain read() and write() of the
// same bytes in the same run. The WAVE reader should reach at least 0.8 of the plain
// read; the writer (new file, fsync, rename, directory fsync) at least 0.8 of a plain
// truncate + write + fsync of an existing file. A 1 GB WaveFile is read too: there the
// reader, sharing the page faults of the fresh block among threads, should take at most
// 0.35 of one plain read() on a machine with four or more cores.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "storage/wave_file.h"

namespace {

constexpr std::uint32_t kDataBytes = 100u * 1024u * 1024u;
constexpr std::uint32_t kLargeDataBytes = 1024u * 1024u * 1024u;
constexpr std::uint32_t kRate = 22050;

struct Fixture {
    std::filesystem::path dir;
    std::string wavePath;
    std::string largeWavePath;
    std::string plainPath;
    std::vector<std::uint8_t> data;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void makeFixture()
{
    Fixture& f = fixture();
    std::string templ = (std::filesystem::temp_directory_path() / "ardeko-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    f.dir = templ;
    f.wavePath = (f.dir / "big.wav").string();
    f.plainPath = (f.dir / "plain.raw").string();
    f.data.resize(kDataBytes);
    for (std::uint32_t i = 0; i < kDataBytes; ++i) f.data[i] = static_cast<std::uint8_t>(i * 7u);
    if (!ardeko::WriteWaveFile(f.wavePath, f.data.data(), kDataBytes, kRate, 1, 8))
        throw std::runtime_error("cannot write the fixture");
    f.largeWavePath = (f.dir / "large.wav").string();
    std::vector<std::uint8_t> large(kLargeDataBytes);
    for (std::uint32_t i = 0; i < kLargeDataBytes; ++i) large[i] = static_cast<std::uint8_t>(i * 7u);
    if (!ardeko::WriteWaveFile(f.largeWavePath, large.data(), kLargeDataBytes, kRate, 1, 8))
        throw std::runtime_error("cannot write the large fixture");
}

// range(0): the data size in MB, 100 or 1024.
const std::string& wavePathOf(const benchmark::State& st)
{
    return st.range(0) == 100 ? fixture().wavePath : fixture().largeWavePath;
}

std::int64_t fileBytesOf(const benchmark::State& st)
{
    return (st.range(0) == 100 ? kDataBytes : kLargeDataBytes) + std::int64_t{44};
}

void writeAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w <= 0) throw std::runtime_error("write failed");
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The file read whole into a fresh uninitialised block, as the WAVE reader does.
void BM_PlainRead(benchmark::State& st)
{
    const std::string& path = wavePathOf(st);
    for (auto _ : st) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info{};
        ::fstat(fd, &info);
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd, block.get() + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        if (done != size) st.SkipWithError("read failed");
        benchmark::DoNotOptimize(block.get());
        ::close(fd);
    }
    st.SetBytesProcessed(st.iterations() * fileBytesOf(st));
}

// range(1) == 1: the format question goes to the sound output as in the program; 0: it is
// answered without the device, which leaves the reader's own cost.
void BM_ReadWaveFilePlain(benchmark::State& st)
{
    const std::string& path = wavePathOf(st);
    if (st.range(1) == 0) ardeko::platform::overrideOutputAvailable(true);
    for (auto _ : st) {
        const ardeko::WaveRead read = ardeko::ReadWaveFile(path);
        if (!read) st.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.buffer.data());
    }
    ardeko::platform::overrideOutputAvailable(std::nullopt);
    st.SetBytesProcessed(st.iterations() * fileBytesOf(st));
}

// Truncate, write, fsync: the cheapest honest way to put the bytes on disk.
void BM_PlainWriteFsync(benchmark::State& st)
{
    const Fixture& f = fixture();
    for (auto _ : st) {
        const int fd = ::open(f.plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        writeAll(fd, f.data.data(), f.data.size());
        ::fsync(fd);
        ::close(fd);
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * kDataBytes);
}

// Over an existing file: new file beside it, fsync, rename.
void BM_WriteWaveFile(benchmark::State& st)
{
    const Fixture& f = fixture();
    const std::string target = (f.dir / "written.wav").string();
    for (auto _ : st) {
        if (!ardeko::WriteWaveFile(target, f.data.data(), kDataBytes, kRate, 1, 8))
            st.SkipWithError("write failed");
    }
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations()) * kDataBytes);
}

// Shared disks and other work on the machine make single runs noisy: take medians.
void configure(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PlainRead)->Apply(configure)->Iterations(10)->ArgNames({"MB", "device"})->Args({100, 0});
BENCHMARK(BM_ReadWaveFilePlain)->Apply(configure)->Iterations(10)->ArgNames({"MB", "device"})
    ->Args({100, 1})->Args({100, 0});
BENCHMARK(BM_PlainRead)->Apply(configure)->Iterations(3)->ArgNames({"MB", "device"})->Args({1024, 0});
BENCHMARK(BM_ReadWaveFilePlain)->Apply(configure)->Iterations(3)->ArgNames({"MB", "device"})->Args({1024, 0});
BENCHMARK(BM_PlainWriteFsync)->Apply(configure)->Iterations(8);
BENCHMARK(BM_WriteWaveFile)->Apply(configure)->Iterations(8);

// The console's table, then the reader as a multiple of the plain read of the same file.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median") medians_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nThe reader (no device) as a multiple of one plain read() into fresh memory:\n");
        for (const char* size : {"100", "1024"}) {
            const std::string args = std::string("/MB:") + size + "/device:0";
            const double plain = medians_["BM_PlainRead" + args];
            const double reader = medians_["BM_ReadWaveFilePlain" + args];
            if (plain > 0) std::printf("  %4s MB  %5.2f x\n", size, reader / plain);
        }
    }

private:
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv)
{
    // The reader asks the sound output about the format; the dummy driver always answers.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ardeko::platform::Application application;
    benchmark::Initialize(&argc, argv);
    makeFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(fixture().dir);
    return 0;
}
