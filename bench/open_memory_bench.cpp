// Opening a WaveFile as a user does it: the program started with the file as its argument,
// timed to the moment it has drawn it and settled (its CPU time stops growing for 150 ms),
// and its resident memory then; Ardeko beside mhWaveEdit on the same file in the same run,
// for 10 MB to 3.9 GB of 8-bit mono data, and started without a file (start-up to the
// main window). Needs a display (run under xvfb-run -a).
// --cold drops each file's cached pages before every start (posix_fadvise on that file
// only); --cores=N runs both programs on the first N cores (as taskset -c 0..N-1).
// Goals: open time <= 1.0 x mhWaveEdit warm, <= 1.5 x cold and on 2 cores; start-up
// <= 1.2 x; resident memory of Ardeko <= 64 MB.
// Files go in $TMPDIR (the 3.9 GB one is sparse, so it costs no disk; its pages read as
// silence).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_environment.h"

namespace {

using Clock = std::chrono::steady_clock;

bool coldCache = false;
int cores = 0;  // 0: all

// 0: no file.
const std::uint64_t kSizes[] = {0, 10ull << 20, 100ull << 20, 1ull << 30, 3900ull << 20};

std::string waveFileOf(std::uint64_t dataBytes)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string path = (dir / ("ardeko-open-" + std::to_string(dataBytes >> 20) + "MB.wav")).string();
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) == dataBytes + 44) return path;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    auto le = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    le(36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4), le(1, 2), le(1, 2), le(22050, 4), le(22050, 4), le(1, 2), le(8, 2);
    out.write("data", 4);
    le(dataBytes, 4);
    if (dataBytes > (1ull << 30)) {  // sparse: silence the file system need not store
        out.close();
        std::filesystem::resize_file(path, dataBytes + 44);
        return path;
    }
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(128 + ((i / 40) % 2 ? 60 : -60));
    for (std::uint64_t done = 0; done < dataBytes; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), dataBytes - done)));
    return path;
}

void dropCachedPages(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Nanoseconds the process has run on a CPU, all its threads.
std::uint64_t runtimeOf(pid_t pid)
{
    std::uint64_t total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t ns = 0;
        if (in >> ns) total += ns;
    }
    return total;
}

std::uint64_t statusKb(pid_t pid, std::string_view key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

struct Run {
    double seconds = 0;
    double residentMb = 0;
    double anonymousMb = 0;
};

Run startAndSettle(const std::vector<std::string>& argv)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (cores > 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1), ::dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    Run run;
    std::uint64_t last = 0;
    Clock::time_point changed = start;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::uint64_t now = runtimeOf(pid);
        if (now != last) {
            last = now;
            changed = Clock::now();
        } else if (Clock::now() - changed > std::chrono::milliseconds(150) && now > 0) {
            break;
        }
        if (Clock::now() - start > std::chrono::seconds(60)) break;
    }
    run.seconds = std::chrono::duration<double>(changed - start).count();
    run.residentMb = statusKb(pid, "VmRSS:") / 1024.0;
    run.anonymousMb = statusKb(pid, "RssAnon:") / 1024.0;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The display server and the system go on clearing up after a killed client for some
    // 100 ms (a bare Qt program started at once takes 10 ms longer): the next start waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return run;
}

std::map<std::string, Run>& results()
{
    static std::map<std::string, Run> r;
    return r;
}

void OpenAndShow(benchmark::State& st, std::string program, std::uint64_t dataBytes)
{
    const std::string file = dataBytes > 0 ? waveFileOf(dataBytes) : std::string();
    std::vector<std::string> argv{program == "ardeko" ? ARDEKO_PROGRAM : "mhwaveedit"};
    if (!file.empty()) argv.push_back(file);
    Run best;
    for (auto _ : st) {
        if (coldCache && !file.empty()) dropCachedPages(file);
        const Run run = startAndSettle(argv);
        st.SetIterationTime(run.seconds);
        if (best.seconds == 0 || run.seconds < best.seconds) best = run;
    }
    st.counters["resident_MB"] = best.residentMb;
    st.counters["anonymous_MB"] = best.anonymousMb;
    results()[program + "/" + std::to_string(dataBytes >> 20)] = best;
}

void registerAll()
{
    for (std::uint64_t size : kSizes)
        for (const char* program : {"mhwaveedit", "ardeko"})
            benchmark::RegisterBenchmark(
                ("OpenAndShow/" + std::string(program) + "/" + std::to_string(size >> 20) + "MB").c_str(),
                OpenAndShow, std::string(program), size)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--cold") coldCache = true;
        else if (arg.rfind("--cores=", 0) == 0) cores = std::atoi(argv[i] + 8);
        else rest.push_back(argv[i]);
    }
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "open_memory_bench needs a display: run it under xvfb-run -a\n");
        return 1;
    }
    // The programs' own settings and temporary files stay in the bench's directories.
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    const ardeko::bench::BenchEnvironment environment;
    setenv("HOME", environment.runtimeDir().c_str(), 1);
    int restCount = static_cast<int>(rest.size());
    registerAll();
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nArdeko against mhWaveEdit (best of 5, %s cache%s):\n", coldCache ? "cold" : "warm",
                cores > 0 ? (", " + std::to_string(cores) + " cores").c_str() : "");
    for (std::uint64_t size : kSizes) {
        const std::string mb = std::to_string(size >> 20);
        const auto ours = results().find("ardeko/" + mb), theirs = results().find("mhwaveedit/" + mb);
        if (ours == results().end() || theirs == results().end()) continue;
        std::printf("  %7s  time %.3f s / %.3f s = %.2f x   resident %.0f MB (anonymous %.0f) / %.0f MB\n",
                    size > 0 ? (mb + " MB").c_str() : "no file", ours->second.seconds, theirs->second.seconds,
                    ours->second.seconds / theirs->second.seconds, ours->second.residentMb,
                    ours->second.anonymousMb, theirs->second.residentMb);
    }
    return 0;
}
