/*
 * Plays one block of samples from memory under an id of its own. waveOutPlay starts a WaveOutput
 * and registers it only if that worked; its end, a stop or a lost output then leads to finish,
 * which posts a single WaveOutDone. The id stays taken until waveOutClose.
 */
#include "platform/sound/audio.h"

#include <memory>

#include "platform/sound/audio_streams.h"
#include "platform/sound/device_ids.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

namespace {

class WaveOutput {
public:
    WaveOutput(AudioId id, Hwnd notifyWindow) : id_(id), notifyWindow_(notifyWindow) {}

    AudioError start(const std::uint8_t* data, std::size_t bytes, const PcmFormat& format)
    {
        const std::size_t frameBytes = withDerivedFields(format).blockAlign;
        // Drops a part frame at the end: with 4-byte frames, 1003 bytes become 1000.
        bytes -= bytes % frameBytes;
        // Set before the empty case, because finish posts nothing unless this is true.
        playing_ = true;
        if (bytes == 0) {
            finish();
            return AudioError::None;
        }
        stream_ = std::make_unique<OutputStream>(PieceReader(-1, {{data, 0, bytes}}, frameBytes),
                                                 [this] { finish(); },
                                                 [this] { finish(true); });
        if (stream_->start(format)) return AudioError::None;
        // Cleared without finish, so a failed start posts no completion and only the return value
        // tells of it.
        stream_.reset();
        playing_ = false;
        return AudioError::NoOutputDevice;
    }

    // Ends the output, if it still plays, and posts its one completion.
    void finish(bool outputLost = false)
    {
        if (!playing_) return;
        stream_.reset();
        playing_ = false;
        // A stop and a normal end both post 0.
        const int code = outputLost ? static_cast<int>(MciNotifyCode::Failure) : 0;
        postMessage(notifyWindow_, Message::of(MessageKind::WaveOutDone, id_, code));
    }

private:
    AudioId id_;
    Hwnd notifyWindow_;
    bool playing_ = false;
    std::unique_ptr<OutputStream> stream_;
};

IdRegistry<WaveOutput>& waveOutputs()
{
    static IdRegistry<WaveOutput> registry;
    return registry;
}

}  // namespace

AudioOpenResult waveOutPlay(const std::uint8_t* data, std::size_t bytes, const PcmFormat& format,
                            Hwnd notifyWindow)
{
    // Comes first because start divides by the frame size derived from the format.
    if (!isSupportedPcm(format)) return {0, AudioError::UnsupportedFormat};
    const AudioId id = waveOutputs().freeId();
    if (id == 0) return {0, AudioError::TooManyDevices};
    auto output = std::make_unique<WaveOutput>(id, notifyWindow);
    if (const AudioError error = output->start(data, bytes, format); error != AudioError::None)
        return {0, error};
    waveOutputs().add(id, std::move(output));
    return {id, AudioError::None};
}

// The output stays registered, so a second stop succeeds too but posts nothing more.
AudioError waveOutStop(AudioId output)
{
    WaveOutput* o = waveOutputs().find(output);
    if (!o) return AudioError::UnknownDevice;
    o->finish();
    return AudioError::None;
}

AudioError waveOutClose(AudioId output)
{
    // Stops first, so that an output still playing posts its completion before it is destroyed.
    const AudioError error = waveOutStop(output);
    waveOutputs().remove(output);
    return error;
}

}  // namespace ardeko::platform
