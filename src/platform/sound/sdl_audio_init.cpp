/*
 * Brings up SDL audio either early on a worker thread, whose result waits in a future for the
 * first request, or on the requesting thread, and queues handlers onto the Qt application's
 * thread.
 */
#include "platform/sound/sdl_audio_init.h"

#include <future>

#include <QCoreApplication>
#include <QMetaObject>
#include <SDL.h>

#include "platform/sound/audio.h"

namespace ardeko::platform {

namespace {

bool startSdlAudio()
{
    if (SDL_WasInit(SDL_INIT_AUDIO) != 0) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

std::future<bool> startedAhead;

// On a thread of its own: SDL keeps an error buffer per thread, which only SDL's own
// threads free when they end.
bool startSdlAudioOnItsOwnThread()
{
    const bool started = startSdlAudio();
    SDL_TLSCleanup();
    return started;
}

}  // namespace

void startSoundAhead()
{
    if (!startedAhead.valid())
        startedAhead = std::async(std::launch::async, startSdlAudioOnItsOwnThread);
}

bool sdlAudioReady()
{
    // get() blocks until the early start ends and empties the future, so its result counts once;
    // after a failure the caller's thread tries again below.
    if (startedAhead.valid() && startedAhead.get()) return true;
    return startSdlAudio();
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
            // The lock keeps the handler alive while it runs, even if its owner lets go meanwhile.
            if (const SharedHandler alive = weak.lock()) (*alive)();
        },
        Qt::QueuedConnection);
}

}  // namespace ardeko::platform
