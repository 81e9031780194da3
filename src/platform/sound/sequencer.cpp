#include "platform/sound/sequencer.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <SDL.h>
#include <fluidsynth.h>

#include "platform/sound/midi_file.h"
#include "platform/files/riff.h"
#include "platform/sound/sdl_audio_init.h"
#include "platform/sound/testing.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

namespace {

constexpr const char* kGeneralMidiSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr int kSampleRate = 44100;
constexpr Uint16 kBufferFrames = 1024;  // about 23 ms
// FluidSynth's default of 0.2 is too quiet beside the WaveFiles; this keeps headroom for
// several voices at once.
constexpr double kGain = 0.8;

using Bytes = std::vector<std::uint8_t>;

// --- FluidSynth objects ---------------------------------------------------------------------

struct SettingsDeleter {
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct PlayerDeleter {
    void operator()(fluid_player_t* player) const { delete_fluid_player(player); }
};
using SettingsPtr = std::unique_ptr<fluid_settings_t, SettingsDeleter>;
using SynthPtr = std::unique_ptr<fluid_synth_t, SynthDeleter>;
using PlayerPtr = std::unique_ptr<fluid_player_t, PlayerDeleter>;

std::string& soundFontOverride()
{
    static std::string path;
    return path;
}

// A synthesizer at our output's rate whose players advance with what it renders, not
// with the wall clock, so a fast output driver plays the file as fast as it takes sound.
struct Synthesizer {
    SettingsPtr settings;
    SynthPtr synth;
    bool generalMidi = false;

    static std::unique_ptr<Synthesizer> start()
    {
        auto result = std::make_unique<Synthesizer>();
        result->settings.reset(new_fluid_settings());
        if (!result->settings) return nullptr;
        fluid_settings_setnum(result->settings.get(), "synth.sample-rate", kSampleRate);
        fluid_settings_setnum(result->settings.get(), "synth.gain", kGain);
        fluid_settings_setstr(result->settings.get(), "player.timing-source", "sample");
        result->synth.reset(new_fluid_synth(result->settings.get()));
        if (!result->synth) return nullptr;
        result->generalMidi = result->loadGeneralMidiSoundFont();
        return result;
    }

private:
    // A SoundFont counts as General MIDI when it has the Acoustic Grand Piano where
    // General MIDI puts it: bank 0, program 0.
    bool loadGeneralMidiSoundFont()
    {
        const std::string& path = soundFontOverride().empty() ? kGeneralMidiSoundFont : soundFontOverride();
        const int id = fluid_synth_sfload(synth.get(), path.c_str(), 1);
        if (id == FLUID_FAILED) return false;
        fluid_sfont_t* font = fluid_synth_get_sfont_by_id(synth.get(), id);
        return font != nullptr && fluid_sfont_get_preset(font, 0, 0) != nullptr;
    }
};

// A player of the file from its start, or null when FluidSynth cannot even queue it.
PlayerPtr startPlayer(fluid_synth_t* synth, const Bytes& midi)
{
    PlayerPtr player(new_fluid_player(synth));
    if (!player || fluid_player_add_mem(player.get(), midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK)
        return nullptr;
    return player;
}

// FluidSynth parses the file only when it renders the first block, so a trial render is
// the one sure test that it will play. The trial's notes are reset away.
bool playerAccepts(fluid_synth_t* synth, const Bytes& midi)
{
    bool accepted = false;
    if (const PlayerPtr player = startPlayer(synth, midi)) {
        std::int16_t scratch[2 * 64];
        fluid_synth_write_s16(synth, 64, scratch, 0, 2, scratch, 1, 2);
        accepted = fluid_player_get_status(player.get()) != FLUID_PLAYER_DONE;
    }
    fluid_synth_system_reset(synth);
    return accepted;
}

// --- The file ---------------------------------------------------------------------------

// The standard MIDI file at path, read whole and checked before the synthesizer sees it.
// A file that does not even begin like a MIDI file is not read any further.
AudioError readMidiFile(const std::string& path, Bytes& midi)
{
    const InputFile input(path);
    if (!input.isOpen()) return AudioError::CannotOpenFile;
    const int fd = input.fd();
    const auto size = static_cast<std::size_t>(input.size());
    std::uint8_t head[4] = {};
    if (size < sizeof head || !readExactly(fd, 0, head, sizeof head) ||
        (std::memcmp(head, "MThd", 4) != 0 && std::memcmp(head, "RIFF", 4) != 0))
        return AudioError::NotMidiFile;
    try {
        Bytes file(size);
        if (!readExactly(fd, 0, file.data(), file.size())) return AudioError::CannotOpenFile;
        auto smf = playableMidiData(file.data(), file.size());
        if (!smf) return AudioError::NotMidiFile;
        midi = std::move(*smf);
    } catch (const std::bad_alloc&) {
        return AudioError::CannotOpenFile;
    }
    return AudioError::None;
}

// --- One play -------------------------------------------------------------------------------

// Plays the file through an SDL output. SDL's thread renders the synthesizer into SDL's
// buffer and, once the player has passed its last event (or given up), asks the
// message-loop thread to run onEnd with the outcome. It goes on rendering the notes'
// release while the output drains on close.
class Playback {
public:
    Playback(fluid_synth_t* synth, std::function<void(MciNotifyCode)> onEnd)
        : synth_(synth),
          onEnd_(std::make_shared<const std::function<void()>>(
              [this, onEnd = std::move(onEnd)] { onEnd(outcome_.load()); }))
    {
    }
    // Returns once SDL's thread has stopped and the output has drained; only then is the
    // player freed.
    ~Playback()
    {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    AudioError start(const Bytes& midi)
    {
        fluid_synth_system_reset(synth_);
        player_ = startPlayer(synth_, midi);
        if (!player_) return AudioError::NotMidiFile;
        if (!sdlAudioReady()) return AudioError::NoOutputDevice;
        SDL_AudioSpec want{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kBufferFrames;
        want.callback = &Playback::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return AudioError::NoOutputDevice;
        SDL_PauseAudioDevice(device_, 0);
        return AudioError::None;
    }

private:
    static void SDLCALL callback(void* self, Uint8* out, int bytes)
    {
        static_cast<Playback*>(self)->render(reinterpret_cast<std::int16_t*>(out), bytes / 4);
    }

    void render(std::int16_t* out, int frames)
    {
        fluid_synth_write_s16(synth_, frames, out, 0, 2, out, 1, 2);
        if (ended_) return;
        fluid_player_t* player = player_.get();
        const int total = fluid_player_get_total_ticks(player);
        const int current = fluid_player_get_current_tick(player);
        if (total > 0 && current >= total) {
            end(MciNotifyCode::Successful);
        } else if (fluid_player_get_status(player) == FLUID_PLAYER_DONE) {
            // A player that gives up before its first tick could not read the file.
            end(current > 0 ? MciNotifyCode::Successful : MciNotifyCode::Failure);
        }
    }

    void end(MciNotifyCode outcome)
    {
        ended_ = true;
        outcome_.store(outcome);
        runOnMessageThread(onEnd_);
    }

    fluid_synth_t* synth_;
    std::atomic<MciNotifyCode> outcome_{MciNotifyCode::Successful};
    bool ended_ = false;
    SharedHandler onEnd_;
    PlayerPtr player_;
    SDL_AudioDeviceID device_ = 0;
};

// --- The device -----------------------------------------------------------------------------

class Sequencer {
public:
    Sequencer(AudioId id, Bytes midi, std::unique_ptr<Synthesizer> synthesizer)
        : id_(id), midi_(std::move(midi)), synthesizer_(std::move(synthesizer))
    {
    }

    SequencerPort port() const
    {
        return synthesizer_->generalMidi ? SequencerPort::Mapper : SequencerPort::NoSoundFont;
    }

    AudioError play(Hwnd notifyWindow)
    {
        finish(MciNotifyCode::Superseded);
        auto playback = std::make_unique<Playback>(synthesizer_->synth.get(),
                                                   [this](MciNotifyCode outcome) { finish(outcome); });
        if (const AudioError error = playback->start(midi_); error != AudioError::None) return error;
        notifyWindow_ = notifyWindow;
        playback_ = std::move(playback);
        return AudioError::None;
    }

    // Ends the pending play, if any, and posts its one notification.
    void finish(MciNotifyCode code)
    {
        if (!playback_) return;
        playback_.reset();
        postMessage(notifyWindow_, Message::of(MessageKind::MciNotify, id_, static_cast<int>(code)));
    }

private:
    AudioId id_;
    Bytes midi_;
    Hwnd notifyWindow_ = 0;
    // Declared before the playback, so a closing device stops SDL before freeing the synth.
    std::unique_ptr<Synthesizer> synthesizer_;
    std::unique_ptr<Playback> playback_;
};

struct OpenSequencer {
    AudioId id = 0;
    std::unique_ptr<Sequencer> device;
};

OpenSequencer& openOne()
{
    static OpenSequencer open;
    return open;
}

// Ids keep counting across opens, so a notification of a closed device never names the
// next one.
AudioId nextId()
{
    static AudioId last = 0;
    last = static_cast<AudioId>(last == 0xFFFF ? 1 : last + 1);
    return last;
}

template <typename Operation>
AudioError onSequencer(AudioId id, Operation operation)
{
    OpenSequencer& open = openOne();
    if (id == 0 || id != open.id || !open.device) return AudioError::UnknownDevice;
    return operation(*open.device);
}

}  // namespace

AudioOpenResult openSequencer(const std::string& midiPath)
{
    if (openOne().device) return {0, AudioError::TooManyDevices};
    Bytes midi;
    if (const AudioError error = readMidiFile(midiPath, midi); error != AudioError::None) return {0, error};
    std::unique_ptr<Synthesizer> synthesizer = Synthesizer::start();
    if (!synthesizer) return {0, AudioError::NoSynthesizer};
    if (!playerAccepts(synthesizer->synth.get(), midi)) return {0, AudioError::NotMidiFile};
    const AudioId id = nextId();
    openOne() = {id, std::make_unique<Sequencer>(id, std::move(midi), std::move(synthesizer))};
    return {id, AudioError::None};
}

std::optional<SequencerPort> sequencerPort(AudioId device)
{
    std::optional<SequencerPort> port;
    onSequencer(device, [&](Sequencer& s) {
        port = s.port();
        return AudioError::None;
    });
    return port;
}

AudioError setSequencerTimeFormatMilliseconds(AudioId device)
{
    return onSequencer(device, [](Sequencer&) { return AudioError::None; });
}

AudioError playSequencer(AudioId device, Hwnd notifyWindow)
{
    return onSequencer(device, [&](Sequencer& s) { return s.play(notifyWindow); });
}

AudioError stopSequencer(AudioId device)
{
    return onSequencer(device, [](Sequencer& s) {
        s.finish(MciNotifyCode::Aborted);
        return AudioError::None;
    });
}

AudioError closeSequencer(AudioId device)
{
    return onSequencer(device, [](Sequencer& s) {
        s.finish(MciNotifyCode::Aborted);
        openOne() = {};
        return AudioError::None;
    });
}

void overrideSoundFontPath(const std::string& path) { soundFontOverride() = path; }

}  // namespace ardeko::platform
