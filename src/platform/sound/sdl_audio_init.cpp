#include "platform/sound/sdl_audio_init.h"

#include <optional>

#include <QCoreApplication>
#include <QMetaObject>
#include <SDL.h>

#include "platform/sound/audio.h"
#include "platform/sound/testing.h"

namespace ardeko::platform {

namespace {

std::optional<bool> outputAvailableOverride;

// Error codes of the format query.
constexpr int kBadFormat = 32;   // not a PCM format the output can be asked about
constexpr int kNoDriver = 6;     // no sound output at all
constexpr int kNotPlayable = 2;  // the output refused to open with the format

}  // namespace

bool sdlAudioReady()
{
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool isSupportedPcm(const PcmFormat& format)
{
    return format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
           (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
           format.samplesPerSecond != 0 && format.samplesPerSecond <= 384000;
}

void runOnMessageThread(const SharedHandler& handler)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = std::weak_ptr<const std::function<void()>>(handler)] {
            if (const SharedHandler alive = weak.lock()) (*alive)();
        },
        Qt::QueuedConnection);
}

int queryOutputFormat(const PcmFormat& format)
{
    if (!isSupportedPcm(format)) return kBadFormat;
    if (outputAvailableOverride) return *outputAvailableOverride ? 0 : kNoDriver;
    if (!sdlAudioReady()) return kNoDriver;

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSecond);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    // Closing waits for the device's thread to finish a buffer: keep the buffer short, as
    // every WAVE read asks. 128 frames last at most 20 ms from 6400 samples per second on;
    // below that the buffer shrinks, or a file of 5 per second would block for half a minute.
    Uint16 frames = 128;
    while (frames > 1 && frames > format.samplesPerSecond / 50) frames = static_cast<Uint16>(frames / 2);
    want.samples = frames;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return kNotPlayable;
    SDL_CloseAudioDevice(device);
    return 0;
}

void overrideOutputAvailable(std::optional<bool> available)
{
    outputAvailableOverride = available;
}

}  // namespace ardeko::platform
