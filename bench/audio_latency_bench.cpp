// How quickly a play starts and how soon its end is told, with SDL's dummy driver (which
// runs in real time): from play() to the first callback that delivers data, and from the
// callback that delivers the last data to the notification the window receives. Goal:
// both under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio.h"
#include "platform/riff.h"
#include "platform/window.h"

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
        writeWaveFileReplacing(path, format, sound.data(), kFrames);
        made.device = openWaveDevice(path).id;
        setTimeFormatSamples(made.device);
        ::unlink(path.c_str());  // the device holds its own mapping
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

}  // namespace
}  // namespace ardeko::platform

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ardeko::platform::Application app;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
