// How quickly a play starts and how soon its end is told, with SDL's dummy driver (which
// runs in real time): from play() to the first callback that delivers data, and from the
// callback that delivers the last data to the notification the window receives; and the
// same through the running program's Play button, up to the transport being idle again
// (device closed, windows enabled). Goal: all under 50 ms. And what opening and playing part of a 1 GB WaveFile costs: the
// device reads the file a little ahead of the output, so the resident memory grows by its
// read-ahead ring, not by the file.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench_environment.h"
#include "core/change_notice.h"
#include "core/control_ids.h"
#include "core/program_state.h"
#include "platform/sound/audio.h"
#include "platform/files/riff.h"
#include "platform/files/system.h"
#include "platform/testing.h"
#include "platform/windows/window.h"
#include "shell/startup.h"
#include "storage/wave_document_testing.h"

namespace ardeko::platform {
namespace {

using Clock = std::chrono::steady_clock;

int notifications = 0;

long sinkProc(Hwnd window, const Message& message)
{
    if (message.kind == MessageKind::MciNotify) {
        ++notifications;
        return 0;
    }
    return defWindowProc(window, message);
}

constexpr std::uint32_t kFrames = 2205;  // a tenth of a second at 22050

struct Fixture {
    Hwnd sink = 0;
    AudioId device = 0;
};

Fixture& fixture()
{
    static Fixture f = [] {
        Fixture made;
        registerClass({"LatencySink", sinkProc, kWhite});
        made.sink = createWindow({"LatencySink", "sink", WindowKind::Main, {0, 0, 100, 100}, 0, false});
        const std::string path = "/tmp/ardeko-latency-" + std::to_string(::getpid()) + ".wav";
        const PcmFormat format{1, 1, 22050, 22050, 1, 8};
        const std::vector<std::uint8_t> sound(kFrames, 0x90);
        saveRiffWave(path, format, sound.data(), kFrames);
        made.device = openWaveElement(path).id;
        setTimeFormatSamples(made.device);
        ::unlink(path.c_str());  // the device keeps the file open
        return made;
    }();
    return f;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void PlayToFirstData(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const int before = notifications;
        const Clock::time_point start = Clock::now();
        play(f.device, 0, std::nullopt, f.sink);
        while (*playPosition(f.device) == 0) {
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        stop(f.device);
        pumpMessagesUntil([&] { return notifications > before; }, 1000);
    }
}
BENCHMARK(PlayToFirstData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void LastDataToNotification(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const int before = notifications;
        play(f.device, 0, std::nullopt, f.sink);
        while (*playPosition(f.device) < kFrames) {
        }
        const Clock::time_point lastData = Clock::now();
        pumpMessagesUntil([&] { return notifications > before; }, 1000);
        state.SetIterationTime(seconds(Clock::now() - lastData));
    }
}
BENCHMARK(LastDataToNotification)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// The running program with a tenth of a second loaded as the current WaveFile, as Open
// WaveFile leaves it.
struct Program {
    Startup startup;
    std::string path;
};

Program& program()
{
    static Program p = [] {
        Program made;
        overrideOutputAvailable(true);
        made.startup = startArdeko();
        if (!made.startup.run) std::abort();
        made.path = "/tmp/ardeko-play-latency-" + std::to_string(::getpid()) + ".wav";
        const PcmFormat format{1, 1, 22050, 22050, 1, 8};
        const std::vector<std::uint8_t> sound(kFrames, 0x90);
        saveRiffWave(made.path, format, sound.data(), kFrames);
        CurrentWave& wave = ardeko::waveToSetUp();
        wave.path = made.path;
        wave.buffer = WaveBuffer(kFrames);
        std::copy(sound.begin(), sound.end(), wave.buffer.writableData());
        wave.dataBytes = kFrames;
        wave.samplingRate = 22050;
        wave.channels = 1;
        wave.bitsPerSample = 8;
        resetViewState();
        document().deriveLength();
        announce(Change::Rescaled);
        processPendingMessages();
        return made;
    }();
    return p;
}

bool transportIdle()
{
    const Activity& a = ardeko::state().activity;
    return !a.playing && a.mciDevice == 0;
}

void pressPlay()
{
    sendMessage(ardeko::state().windows.manipControls, Message::command(ctl::Play));
}

void PlayButtonToFirstData(benchmark::State& state)
{
    program();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        pressPlay();
        const AudioId device = ardeko::state().activity.mciDevice;
        while (playPosition(device).value_or(1) == 0) {
        }
        state.SetIterationTime(seconds(Clock::now() - start));
        sendMessage(ardeko::state().windows.manipControls, Message::command(ctl::Stop));
        pumpMessagesUntil(transportIdle, 1000);
    }
}
BENCHMARK(PlayButtonToFirstData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void LastDataToTransportIdle(benchmark::State& state)
{
    program();
    for (auto _ : state) {
        pressPlay();
        const AudioId device = ardeko::state().activity.mciDevice;
        while (playPosition(device).value_or(kFrames) < kFrames) {
        }
        const Clock::time_point lastData = Clock::now();
        pumpMessagesUntil(transportIdle, 1000);
        state.SetIterationTime(seconds(Clock::now() - lastData));
    }
}
BENCHMARK(LastDataToTransportIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

long residentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A sparse 1 GB WaveFile: only its header takes room on disk.
std::string largeWaveFile()
{
    constexpr std::uint32_t kDataBytes = 1u << 30;
    const std::string path = "/tmp/ardeko-large-" + std::to_string(::getpid()) + ".wav";
    const auto header = waveHeader(PcmFormat{1, 1, 22050, 22050, 1, 8}, kDataBytes);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::write(fd, header.data(), header.size()) != static_cast<ssize_t>(header.size()) ||
        ::ftruncate(fd, static_cast<off_t>(header.size() + kDataBytes)) != 0)
        std::abort();
    ::close(fd);
    return path;
}

void OpenAndPlayLargeFile(benchmark::State& state)
{
    Fixture& f = fixture();
    const std::string path = largeWaveFile();
    long growth = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        const int noticesBefore = notifications;
        const AudioId device = openWaveElement(path).id;
        setTimeFormatSamples(device);
        play(device, 500'000'000, 500'000'000 + kFrames, f.sink);
        pumpMessagesUntil([&] { return notifications > noticesBefore; }, 5000);
        growth = residentKiB() - before;
        close(device);
    }
    ::unlink(path.c_str());
    state.counters["resident_growth_KiB"] = static_cast<double>(growth);
}
BENCHMARK(OpenAndPlayLargeFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ardeko::platform

int main(int argc, char** argv)
{
    // Its own runtime directory: another Ardeko of the same user would hold the lock, and
    // the "already running" box has nobody to answer it on the offscreen platform. Static,
    // so that it outlasts the program started for the benchmarks, which holds the lock.
    static const ardeko::bench::BenchEnvironment environment;
    if (!environment.ready()) return 1;
    ardeko::platform::Application app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
