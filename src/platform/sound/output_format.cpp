// The sound output's format check: SDL is asked to open an output for the format.
#include "platform/sound/audio.h"

#include <optional>

#include <SDL.h>

#include "platform/sound/sdl_audio_init.h"
#include "platform/sound/testing.h"

namespace ardeko::platform {

namespace {

std::optional<bool> outputAvailableOverride;

// Error codes of the format query.
constexpr int kBadFormat = 32;   // not a PCM format the output can be asked about
constexpr int kNoDriver = 6;     // no sound output at all
constexpr int kNotPlayable = 2;  // the output refused to open with the format

}  // namespace

int checkOutputFormat(const PcmFormat& format)
{
    if (!isSupportedPcm(format)) return kBadFormat;
    if (outputAvailableOverride) return *outputAvailableOverride ? 0 : kNoDriver;
    if (!sdlAudioReady()) return kNoDriver;

    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSecond);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    // Closing waits for the device's thread to finish a buffer: keep the buffer short, as
    // the start and every WAVE read ask. A buffer of about a millisecond or less: with 128
    // frames (6 ms at 22050 per second) the close of SDL's dummy device alone took 10 ms of
    // the start; a file of 5 per second would otherwise block for half a minute.
    Uint16 frames = 128;
    while (frames > 1 && frames > format.samplesPerSecond / 1000) frames = static_cast<Uint16>(frames / 2);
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
