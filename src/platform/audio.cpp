#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <SDL.h>

#include "platform/riff.h"
#include "platform/sdl_audio_init.h"
#include "platform/window.h"

namespace ardeko::platform {

namespace {

// --- SDL devices -------------------------------------------------------------------------

PcmFormat withDerivedFields(PcmFormat format)
{
    format.blockAlign = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
    format.avgBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    return format;
}

// About 10 ms per buffer keeps the start and the end of a play prompt.
Uint16 bufferFrames(std::uint32_t rate)
{
    Uint16 frames = 64;
    while (frames < rate / 100 && frames < 4096) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

// Opens an SDL device with exactly the element's format (SDL converts for the hardware
// itself); 0 when there is none. The device starts paused.
SDL_AudioDeviceID openSdlDevice(const PcmFormat& format, bool capture, SDL_AudioCallback callback,
                                void* userdata)
{
    if (!sdlAudioReady()) return 0;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSecond);
    want.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = bufferFrames(format.samplesPerSecond);
    want.callback = callback;
    want.userdata = userdata;
    SDL_AudioSpec have{};
    return SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
}

// Plays a list of byte runs through an SDL output device. SDL's thread only copies bytes
// and, once it has taken the last of them, asks the message-loop thread to run
// onLastData. Closing the stream then lets the sound play out: SDL's thread still plays
// the buffer it holds, and SDL_CloseAudioDevice waits two more buffer periods for the
// output to drain before it returns.
class OutputStream {
public:
    OutputStream(std::vector<ByteRun> runs, std::function<void()> onLastData)
        : runs_(std::move(runs)),
          onLastData_(std::make_shared<const std::function<void()>>(std::move(onLastData)))
    {
    }
    // Returns once SDL's thread has stopped and the output has drained.
    ~OutputStream()
    {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool start(const PcmFormat& format)
    {
        silence_ = format.bitsPerSample == 8 ? 0x80 : 0x00;
        device_ = openSdlDevice(format, false, &OutputStream::callback, this);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::uint64_t bytesDelivered() const { return delivered_.load(std::memory_order_relaxed); }

private:
    static void SDLCALL callback(void* self, Uint8* out, int bytes)
    {
        static_cast<OutputStream*>(self)->feed(out, static_cast<std::size_t>(bytes));
    }

    void feed(std::uint8_t* out, std::size_t bytes)
    {
        std::size_t filled = 0;
        while (filled < bytes && next_ < runs_.size()) {
            const ByteRun& run = runs_[next_];
            const std::size_t n = std::min(bytes - filled, run.bytes - offset_);
            std::memcpy(out + filled, run.data + offset_, n);
            filled += n;
            offset_ += n;
            if (offset_ == run.bytes) {
                ++next_;
                offset_ = 0;
            }
        }
        std::memset(out + filled, silence_, bytes - filled);
        delivered_.fetch_add(filled, std::memory_order_relaxed);
        if (next_ == runs_.size() && !lastDataTaken_) {
            lastDataTaken_ = true;
            runOnMessageThread(onLastData_);
        }
    }

    std::vector<ByteRun> runs_;
    std::size_t next_ = 0;
    std::size_t offset_ = 0;
    std::uint8_t silence_ = 0;
    bool lastDataTaken_ = false;
    std::atomic<std::uint64_t> delivered_{0};
    SharedHandler onLastData_;
    SDL_AudioDeviceID device_ = 0;
};

// Recorded sound in fixed blocks, so a long recording never moves what it holds. Only
// the capture callback writes, and only while recording; the rest reads it afterwards.
class CaptureBuffer {
public:
    // A multiple of every frame size, so no frame straddles two blocks.
    static constexpr std::size_t kBlockBytes = 1 << 16;

    bool append(const std::uint8_t* data, std::size_t bytes) noexcept
    {
        try {
            while (bytes > 0) {
                if (lastUsed_ == kBlockBytes) {
                    blocks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes));
                    lastUsed_ = 0;
                }
                const std::size_t n = std::min(bytes, kBlockBytes - lastUsed_);
                std::memcpy(blocks_.back().get() + lastUsed_, data, n);
                lastUsed_ += n;
                data += n;
                bytes -= n;
                total_.fetch_add(n, std::memory_order_relaxed);
            }
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    std::uint64_t bytes() const { return total_.load(std::memory_order_relaxed); }

    std::vector<ByteRun> runs() const
    {
        std::vector<ByteRun> runs;
        for (std::size_t i = 0; i < blocks_.size(); ++i)
            runs.push_back({blocks_[i].get(), i + 1 == blocks_.size() ? lastUsed_ : kBlockBytes});
        return runs;
    }

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t lastUsed_ = kBlockBytes;
    std::atomic<std::uint64_t> total_{0};
};

bool& inputLossSimulated()
{
    static bool lost = false;
    return lost;
}

// Captures from an SDL input device into a CaptureBuffer until destroyed. When memory
// runs out, SDL's thread stops storing and asks the message-loop thread to run onFailed;
// when the input device goes away (SDL then hands over silence, or nothing), a check
// every 100 ms on the message-loop thread notices and does the same.
class CaptureStream {
public:
    CaptureStream(CaptureBuffer& into, std::function<void(AudioError)> onFailed)
        : into_(into),
          onFull_(std::make_shared<const std::function<void()>>(
              [this, onFailed] { onFailed(AudioError::OutOfMemory); })),
          onLost_(std::make_shared<const std::function<void()>>(
              [this, onFailed] { onFailed(AudioError::InputLost); }))
    {
        watchdog_.setInterval(kWatchdogMs);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            if (!inputLossSimulated() && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return;
            watchdog_.stop();
            // Posted: the handler ends this stream, which must not happen inside its timer.
            runOnMessageThread(onLost_);
        });
    }
    ~CaptureStream()
    {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
    }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    bool start(const PcmFormat& format)
    {
        device_ = openSdlDevice(format, true, &CaptureStream::callback, this);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        watchdog_.start();
        return true;
    }

private:
    static constexpr int kWatchdogMs = 100;

    static void SDLCALL callback(void* self, Uint8* in, int bytes)
    {
        auto& stream = *static_cast<CaptureStream*>(self);
        if (stream.failed_) return;
        if (!stream.into_.append(in, static_cast<std::size_t>(bytes))) {
            stream.failed_ = true;
            runOnMessageThread(stream.onFull_);
        }
    }

    CaptureBuffer& into_;
    SharedHandler onFull_;
    SharedHandler onLost_;
    bool failed_ = false;
    QTimer watchdog_;
    SDL_AudioDeviceID device_ = 0;
};

// --- The element ---------------------------------------------------------------------------

class MappedFile {
public:
    MappedFile(const void* address, std::size_t bytes) : address_(address), bytes_(bytes) {}
    ~MappedFile() { ::munmap(const_cast<void*>(address_), bytes_); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(address_); }

private:
    const void* address_;
    std::size_t bytes_;
};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The sound a device works on: a sequence of byte runs over a mapped file and over
// recordings, which it owns. Deleting a range rearranges runs and copies nothing. Every
// run holds whole frames.
class Element {
public:
    explicit Element(const PcmFormat& format) : format_(withDerivedFields(format)) {}

    // Maps the data chunk of the WAVE file at path.
    static AudioError open(const std::string& path, std::unique_ptr<Element>& element)
    {
        // Never wait on a FIFO or a device that took the file's place: refuse it.
        const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat info{};
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return AudioError::CannotOpenFile;
        const auto fileSize = static_cast<std::uint64_t>(info.st_size);
        const WaveLayout layout = scanWaveFile(fd.get(), fileSize);
        if (!layout.isRiffWave || !layout.format || !layout.data) return AudioError::NotWaveFile;
        const std::optional<PcmFormat> format = readFormatRecord(fd.get(), fileSize, *layout.format);
        if (!format) return AudioError::NotWaveFile;
        if (!isSupportedPcm(*format)) return AudioError::UnsupportedFormat;

        auto result = std::make_unique<Element>(*format);
        // A data chunk that claims more than the file holds plays what is there; an odd
        // byte at the end of 16-bit data is no sample.
        std::uint64_t bytes = std::min<std::uint64_t>(layout.data->size, fileSize - layout.data->offset);
        bytes -= bytes % result->frameBytes();
        if (bytes > 0) {
            const std::size_t mapped = layout.data->offset + bytes;
            void* address = ::mmap(nullptr, mapped, PROT_READ, MAP_PRIVATE, fd.get(), 0);
            if (address == MAP_FAILED) return AudioError::CannotOpenFile;
            result->file_ = std::make_unique<MappedFile>(address, mapped);
            result->runs_.push_back({result->file_->bytes() + layout.data->offset, bytes});
            result->bytes_ = bytes;
        }
        element = std::move(result);
        return AudioError::None;
    }

    const PcmFormat& format() const { return format_; }
    void setFormat(const PcmFormat& format) { format_ = withDerivedFields(format); }
    std::size_t frameBytes() const { return format_.blockAlign; }
    std::uint64_t frames() const { return bytes_ / frameBytes(); }
    const std::vector<ByteRun>& runs() const { return runs_; }

    // The runs that hold frames [from, to).
    std::vector<ByteRun> slice(std::uint64_t from, std::uint64_t to) const
    {
        return sliceBytes(from * frameBytes(), to * frameBytes());
    }

    void erase(std::uint64_t from, std::uint64_t to)
    {
        std::vector<ByteRun> kept = slice(0, from);
        const std::vector<ByteRun> after = slice(to, frames());
        kept.insert(kept.end(), after.begin(), after.end());
        runs_ = std::move(kept);
        bytes_ -= (to - from) * frameBytes();
    }

    void append(std::unique_ptr<CaptureBuffer> recording)
    {
        for (const ByteRun& run : recording->runs()) {
            runs_.push_back(run);
            bytes_ += run.bytes;
        }
        recordings_.push_back(std::move(recording));
    }

private:
    std::vector<ByteRun> sliceBytes(std::uint64_t from, std::uint64_t to) const
    {
        std::vector<ByteRun> result;
        std::uint64_t start = 0;  // where the current run begins in the element
        for (const ByteRun& run : runs_) {
            const std::uint64_t end = start + run.bytes;
            const std::uint64_t first = std::max(from, start);
            const std::uint64_t last = std::min(to, end);
            if (first < last) result.push_back({run.data + (first - start), last - first});
            start = end;
        }
        return result;
    }

    PcmFormat format_;
    std::unique_ptr<MappedFile> file_;
    std::vector<std::unique_ptr<CaptureBuffer>> recordings_;
    std::vector<ByteRun> runs_;
    std::uint64_t bytes_ = 0;
};

// --- The waveaudio device ----------------------------------------------------------------

enum class TimeFormat { Milliseconds, Samples };

class WaveDevice {
public:
    WaveDevice(AudioId id, std::unique_ptr<Element> element, bool untitled)
        : id_(id), untitled_(untitled), element_(std::move(element))
    {
    }

    void setTimeFormatSamples() { timeFormat_ = TimeFormat::Samples; }

    AudioError setRecordingFormat(const PcmFormat& format)
    {
        if (!untitled_ || element_->frames() > 0) return AudioError::NotNewElement;
        if (input_) return AudioError::DeviceBusy;
        if (!isSupportedPcm(format)) return AudioError::UnsupportedFormat;
        element_->setFormat(format);
        return AudioError::None;
    }

    AudioError play(std::uint32_t from, std::optional<std::uint32_t> to, Hwnd notifyWindow)
    {
        finish(MciNotifyCode::Superseded);
        const std::uint64_t end = element_->frames();
        const std::uint64_t first = std::min(toFrames(from), end);
        const std::uint64_t last = to ? std::min(toFrames(*to), end) : end;
        std::unique_ptr<OutputStream> stream;
        if (first < last) {
            stream = std::make_unique<OutputStream>(element_->slice(first, last),
                                                    [this] { finish(MciNotifyCode::Successful); });
            if (!stream->start(element_->format())) return AudioError::NoOutputDevice;
        }
        begin(notifyWindow, first);
        output_ = std::move(stream);
        if (!output_) finish(MciNotifyCode::Successful);
        return AudioError::None;
    }

    AudioError record(Hwnd notifyWindow)
    {
        if (!untitled_) return AudioError::NotNewElement;
        finish(MciNotifyCode::Superseded);
        recordingFailure_ = AudioError::None;
        auto buffer = std::make_unique<CaptureBuffer>();
        auto stream = std::make_unique<CaptureStream>(*buffer, [this](AudioError why) {
            recordingFailure_ = why;
            finish(MciNotifyCode::Failure);
        });
        if (!stream->start(element_->format())) return AudioError::NoInputDevice;
        begin(notifyWindow, element_->frames());
        capture_ = std::move(buffer);
        input_ = std::move(stream);
        return AudioError::None;
    }

    void stop() { finish(MciNotifyCode::Aborted); }

    AudioError recordingFailure() const { return recordingFailure_; }

    std::uint64_t position() const
    {
        if (output_) return startFrame_ + output_->bytesDelivered() / element_->frameBytes();
        if (input_) return element_->frames() + capture_->bytes() / element_->frameBytes();
        return lastPosition_;
    }

    AudioError deleteRange(std::uint32_t from, std::uint32_t to)
    {
        if (input_) return AudioError::DeviceBusy;
        const std::uint64_t end = element_->frames();
        const std::uint64_t first = std::min(toFrames(from), end);
        const std::uint64_t last = std::min(toFrames(to), end);
        if (first < last) element_->erase(first, last);
        return AudioError::None;
    }

    AudioError save(const std::string& path) const
    {
        if (input_) return AudioError::DeviceBusy;
        if (element_->frames() * element_->frameBytes() > kMaxWaveDataBytes) return AudioError::TooLarge;
        const auto result = writeWaveFileReplacing(path, element_->format(), element_->runs());
        return result == WaveWriteResult::Written ? AudioError::None : AudioError::CannotSave;
    }

    // Ends the pending play or recording, if any, and posts its one notification.
    void finish(MciNotifyCode code)
    {
        if (!pending_) return;
        lastPosition_ = position();
        output_.reset();
        if (input_) {
            input_.reset();
            element_->append(std::move(capture_));
        }
        pending_ = false;
        postMessage(notifyWindow_, Message::of(MessageKind::MciNotify, id_, static_cast<int>(code)));
    }

private:
    void begin(Hwnd notifyWindow, std::uint64_t startFrame)
    {
        pending_ = true;
        notifyWindow_ = notifyWindow;
        startFrame_ = startFrame;
    }

    std::uint64_t toFrames(std::uint32_t position) const
    {
        if (timeFormat_ == TimeFormat::Samples) return position;
        return std::uint64_t{position} * element_->format().samplesPerSecond / 1000;
    }

    AudioId id_;
    bool untitled_;
    TimeFormat timeFormat_ = TimeFormat::Milliseconds;
    bool pending_ = false;
    Hwnd notifyWindow_ = 0;
    std::uint64_t startFrame_ = 0;
    std::uint64_t lastPosition_ = 0;
    AudioError recordingFailure_ = AudioError::None;
    // Declared before the streams, so a closing device stops SDL before freeing the sound.
    std::unique_ptr<Element> element_;
    std::unique_ptr<CaptureBuffer> capture_;
    std::unique_ptr<OutputStream> output_;
    std::unique_ptr<CaptureStream> input_;
};

// --- Waveform output of a memory block --------------------------------------------------

class WaveOutput {
public:
    WaveOutput(AudioId id, Hwnd notifyWindow) : id_(id), notifyWindow_(notifyWindow) {}

    AudioError start(const std::uint8_t* data, std::size_t bytes, const PcmFormat& format)
    {
        const std::size_t frameBytes = withDerivedFields(format).blockAlign;
        bytes -= bytes % frameBytes;
        playing_ = true;
        if (bytes == 0) {
            finish();
            return AudioError::None;
        }
        stream_ = std::make_unique<OutputStream>(std::vector<ByteRun>{{data, bytes}}, [this] { finish(); });
        if (stream_->start(format)) return AudioError::None;
        stream_.reset();
        playing_ = false;
        return AudioError::NoOutputDevice;
    }

    // Ends the output, if it still plays, and posts its one completion.
    void finish()
    {
        if (!playing_) return;
        stream_.reset();
        playing_ = false;
        postMessage(notifyWindow_, Message::of(MessageKind::WaveOutDone, id_));
    }

private:
    AudioId id_;
    Hwnd notifyWindow_;
    bool playing_ = false;
    std::unique_ptr<OutputStream> stream_;
};

// --- Ids ---------------------------------------------------------------------------------

template <typename Item>
class Registry {
public:
    Item* find(AudioId id) const
    {
        const auto it = items_.find(id);
        return it == items_.end() ? nullptr : it->second.get();
    }
    // The lowest id not in use; 0 when all are.
    AudioId freeId() const
    {
        for (unsigned id = 1; id <= 0xFFFF; ++id)
            if (!items_.contains(static_cast<AudioId>(id))) return static_cast<AudioId>(id);
        return 0;
    }
    void add(AudioId id, std::unique_ptr<Item> item) { items_[id] = std::move(item); }
    void remove(AudioId id) { items_.erase(id); }

private:
    std::map<AudioId, std::unique_ptr<Item>> items_;
};

Registry<WaveDevice>& waveDevices()
{
    static Registry<WaveDevice> registry;
    return registry;
}

Registry<WaveOutput>& waveOutputs()
{
    static Registry<WaveOutput> registry;
    return registry;
}

std::function<bool(const PcmFormat&)>& inputFormatsOverride()
{
    static std::function<bool(const PcmFormat&)> accepts;
    return accepts;
}

// Runs the operation on the open device, or reports that there is none.
template <typename Operation>
AudioError onDevice(AudioId id, Operation operation)
{
    WaveDevice* device = waveDevices().find(id);
    if (!device) return AudioError::UnknownDevice;
    return operation(*device);
}

}  // namespace

std::optional<std::string> errorText(AudioError error)
{
    switch (error) {
    case AudioError::None:
        return std::nullopt;
    case AudioError::UnknownDevice:
        return "The audio device is not open.";
    case AudioError::CannotOpenFile:
        return "The sound file cannot be opened.  Make sure it exists and can be read.";
    case AudioError::NotWaveFile:
        return "The file is not a valid WAVE file.";
    case AudioError::UnsupportedFormat:
        return "The sound is in a format the audio device cannot handle.  Only 8-bit or 16-bit "
               "PCM, mono or stereo, can be played or recorded.";
    case AudioError::NoOutputDevice:
        return "No sound output is available for this sound's format.";
    case AudioError::NoInputDevice:
        return "No sound input is available for this recording format.";
    case AudioError::NotNewElement:
        return "Sound can only be recorded into a new, empty element.";
    case AudioError::DeviceBusy:
        return "The audio device is busy recording.  Stop the recording and try again.";
    case AudioError::CannotSave:
        return "The sound cannot be saved to that file.  Make sure the directory exists and "
               "the drive has room.";
    case AudioError::TooLarge:
        return "The sound is too large to be saved as a WAVE file.";
    case AudioError::TooManyDevices:
        return "Too many audio devices are open.";
    case AudioError::NotMidiFile:
        return "The file is not a standard MIDI file, or it is damaged.";
    case AudioError::NoSynthesizer:
        return "The MIDI synthesizer cannot be started.";
    case AudioError::InputLost:
        return "The sound input stopped working during the recording.  What was recorded until "
               "then is kept.";
    case AudioError::OutOfMemory:
        return "Memory ran out during the recording.  What was recorded until then is kept.";
    }
    return std::nullopt;
}

AudioOpenResult openWaveDevice(const std::string& elementPath)
{
    const AudioId id = waveDevices().freeId();
    if (id == 0) return {0, AudioError::TooManyDevices};
    std::unique_ptr<Element> element;
    const bool untitled = elementPath.empty();
    if (untitled) {
        element = std::make_unique<Element>(PcmFormat{});
    } else if (const AudioError error = Element::open(elementPath, element); error != AudioError::None) {
        return {0, error};
    }
    waveDevices().add(id, std::make_unique<WaveDevice>(id, std::move(element), untitled));
    return {id, AudioError::None};
}

AudioError setTimeFormatSamples(AudioId device)
{
    return onDevice(device, [](WaveDevice& d) {
        d.setTimeFormatSamples();
        return AudioError::None;
    });
}

AudioError setRecordingFormat(AudioId device, const PcmFormat& format)
{
    return onDevice(device, [&](WaveDevice& d) { return d.setRecordingFormat(format); });
}

AudioError play(AudioId device, std::uint32_t from, std::optional<std::uint32_t> to, Hwnd notifyWindow)
{
    return onDevice(device, [&](WaveDevice& d) { return d.play(from, to, notifyWindow); });
}

AudioError record(AudioId device, Hwnd notifyWindow)
{
    return onDevice(device, [&](WaveDevice& d) { return d.record(notifyWindow); });
}

AudioError stop(AudioId device)
{
    return onDevice(device, [](WaveDevice& d) {
        d.stop();
        return AudioError::None;
    });
}

std::optional<std::uint64_t> playPosition(AudioId device)
{
    const WaveDevice* d = waveDevices().find(device);
    if (!d) return std::nullopt;
    return d->position();
}

AudioError deleteRange(AudioId device, std::uint32_t from, std::uint32_t to)
{
    return onDevice(device, [&](WaveDevice& d) { return d.deleteRange(from, to); });
}

AudioError save(AudioId device, const std::string& path)
{
    return onDevice(device, [&](WaveDevice& d) { return d.save(path); });
}

AudioError close(AudioId device)
{
    return onDevice(device, [device](WaveDevice& d) {
        d.finish(MciNotifyCode::Aborted);
        waveDevices().remove(device);
        return AudioError::None;
    });
}

AudioError recordingFailure(AudioId device)
{
    const WaveDevice* d = waveDevices().find(device);
    return d ? d->recordingFailure() : AudioError::UnknownDevice;
}

void simulateInputLoss(bool lost) { inputLossSimulated() = lost; }

AudioError queryInputFormat(const PcmFormat& format)
{
    if (!isSupportedPcm(format)) return AudioError::UnsupportedFormat;
    if (const auto& accepts = inputFormatsOverride())
        return accepts(format) ? AudioError::None : AudioError::NoInputDevice;
    // A capture device without a callback queues what it hears; it is closed unheard.
    const SDL_AudioDeviceID device = openSdlDevice(format, true, nullptr, nullptr);
    if (device == 0) return AudioError::NoInputDevice;
    SDL_CloseAudioDevice(device);
    return AudioError::None;
}

void overrideInputFormats(std::function<bool(const PcmFormat&)> accepts)
{
    inputFormatsOverride() = std::move(accepts);
}

AudioOpenResult waveOutPlay(const std::uint8_t* data, std::size_t bytes, const PcmFormat& format,
                            Hwnd notifyWindow)
{
    if (!isSupportedPcm(format)) return {0, AudioError::UnsupportedFormat};
    const AudioId id = waveOutputs().freeId();
    if (id == 0) return {0, AudioError::TooManyDevices};
    auto output = std::make_unique<WaveOutput>(id, notifyWindow);
    if (const AudioError error = output->start(data, bytes, format); error != AudioError::None)
        return {0, error};
    waveOutputs().add(id, std::move(output));
    return {id, AudioError::None};
}

AudioError waveOutStop(AudioId output)
{
    WaveOutput* o = waveOutputs().find(output);
    if (!o) return AudioError::UnknownDevice;
    o->finish();
    return AudioError::None;
}

AudioError waveOutClose(AudioId output)
{
    const AudioError error = waveOutStop(output);
    waveOutputs().remove(output);
    return error;
}

}  // namespace ardeko::platform
