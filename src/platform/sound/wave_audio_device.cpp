/*
 * Keeps the open waveaudio devices in a registry and plays, records, edits and saves the sound of
 * each. The public functions look a device up by its id and pass the call to its WaveDevice, which
 * owns the element and the stream working on it. A play or recording becomes pending once its
 * stream has started, and finish ends it, whether the cause is the end of the sound, a stop, a
 * newer operation, a lost stream or a close. Recorded sound stays in a separate buffer and joins
 * the element only in finish, so saving and deleting are refused until then.
 */
#include "platform/sound/audio.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/sound/audio_streams.h"
#include "platform/sound/device_ids.h"
#include "platform/files/riff.h"
#include "platform/sound/sound_element.h"
#include "platform/sound/testing.h"
#include "platform/windows/window.h"

namespace ardeko::platform {

namespace {

// Test seam: the most bytes an element may reach by recording; -1 is unset.
std::atomic<std::int64_t> recordingSizeLimitOverride{-1};

// The unit of the positions given to play and deleteRange; position() answers in frames whichever
// is set.
enum class TimeFormat { Milliseconds, Samples };

// Between operations both output_ and input_ are null, and at most one of them is ever set. The
// stream callbacks capture this, so a device must stay at one address while a stream runs.
class WaveDevice {
public:
    WaveDevice(AudioId id, std::unique_ptr<Element> element, bool untitled)
        : id_(id), untitled_(untitled), element_(std::move(element))
    {
    }

    void setTimeFormatSamples() { timeFormat_ = TimeFormat::Samples; }

    AudioError setElementFormat(const PcmFormat& format)
    {
        // untitled_ stays true after a recording, so it is the frame count that protects recorded
        // sound from being read in another format.
        if (!untitled_ || element_->frames() > 0) return AudioError::NotNewElement;
        // During a first recording the element still has 0 frames, so the check above does not
        // catch this case.
        if (input_) return AudioError::DeviceBusy;
        if (!isSupportedPcm(format)) return AudioError::UnsupportedFormat;
        element_->setFormat(format);
        return AudioError::None;
    }

    // Plays frames [from, to), both ends cut to the length of the element, or up to its end when
    // to is missing. An empty range opens no output but still posts its notification.
    AudioError play(std::uint32_t from, std::optional<std::uint32_t> to, Hwnd notifyWindow)
    {
        // This comes first because ending a recording adds its frames to the element, and the end
        // below must count them. The earlier operation stays ended even if this play then fails to
        // start.
        finish(MciNotifyCode::Superseded);
        const std::uint64_t end = element_->frames();
        const std::uint64_t first = std::min(toFrames(from), end);
        const std::uint64_t last = to ? std::min(toFrames(*to), end) : end;
        std::unique_ptr<OutputStream> stream;
        if (first < last) {
            stream = std::make_unique<OutputStream>(element_->reader(first, last),
                                                    [this] { finish(MciNotifyCode::Successful); },
                                                    [this] { finish(MciNotifyCode::Failure); });
            // Nothing is pending yet, so a failed start is reported by the return value alone and
            // posts no notification.
            if (!stream->start(element_->format())) return AudioError::NoOutputDevice;
        }
        begin(notifyWindow, first);
        output_ = std::move(stream);
        // An empty range has no stream to report its end, so it is finished here; begin has to
        // come before, as finish does nothing unless an operation is pending.
        if (!output_) finish(MciNotifyCode::Successful);
        return AudioError::None;
    }

    // Appends to what an untitled element already holds, so several recordings can follow one
    // another.
    AudioError record(Hwnd notifyWindow)
    {
        // Tested before finish, so a refused recording leaves a running play alone.
        if (!untitled_) return AudioError::NotNewElement;
        finish(MciNotifyCode::Superseded);
        recordingFailure_ = AudioError::None;
        std::unique_ptr<CaptureBuffer> buffer;
        // Declared after the buffer it refers to, so that an early return destroys the stream
        // first.
        std::unique_ptr<CaptureStream> stream;
        try {
            // What may throw for lack of memory is done before the input starts, while the error
            // can still simply be returned.
            element_->makeRoomForRecording();
            buffer = std::make_unique<CaptureBuffer>(element_->pieces(), element_->frameBytes(),
                                                     recordingRoom(), recordingMemoryRoom());
            stream = std::make_unique<CaptureStream>(*buffer, [this](AudioError why) {
                // Stored before finish posts the notification, so that whoever receives it can
                // already ask for the reason.
                recordingFailure_ = why;
                finish(MciNotifyCode::Failure);
            });
        } catch (const std::bad_alloc&) {
            return AudioError::OutOfMemory;
        }
        if (!stream->start(element_->format())) return AudioError::NoInputDevice;
        begin(notifyWindow, element_->frames());
        // Moving the pointer leaves the buffer itself in place, so the stream's reference to it
        // stays valid.
        capture_ = std::move(buffer);
        input_ = std::move(stream);
        return AudioError::None;
    }

    void stop() { finish(MciNotifyCode::Aborted); }

    AudioError recordingFailure() const { return recordingFailure_; }

    // In frames, rounded down. With 4-byte frames, a play from frame 1000 that has delivered 8000
    // bytes is at 1000 + 8000 / 4 = 3000. When idle it is where the last operation ended.
    std::uint64_t position() const
    {
        if (output_) return startFrame_ + output_->bytesDelivered() / element_->frameBytes();
        if (input_) return element_->frames() + capture_->bytes() / element_->frameBytes();
        return lastPosition_;
    }

    // Removes frames [from, to) after cutting both to the element's length. An empty or reversed
    // range changes nothing and still counts as success. A running play is not ended.
    AudioError deleteRange(std::uint32_t from, std::uint32_t to)
    {
        // The capture buffer was given the element's pieces when the recording started, and append
        // relies on them being unchanged.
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
        // The data size field of a WAVE file has 32 bits, so this check also keeps the cast below
        // from losing any.
        if (element_->savedBytes() > kMaxWaveDataBytes) return AudioError::TooLarge;
        PieceReader source = element_->savedReader();
        // A file that shrank under the element cannot give all its bytes: the save fails.
        const auto result = saveRiffWave(
            path, element_->format(), static_cast<std::uint32_t>(element_->savedBytes()),
            [&source](std::uint8_t* buffer, std::size_t bytes) { return source.read(buffer, bytes) == bytes; });
        return result == WriteResult::Written ? AudioError::None : AudioError::CannotSave;
    }

    // Ends the pending play or recording, if any, and posts its one notification.
    void finish(MciNotifyCode code)
    {
        // Makes ending harmless to repeat: of a stop, a close and a stream's own callback, the
        // first posts the notification and the others return here.
        if (!pending_) return;
        if (input_) {
            // Closed before its length is read: until then the input may still add to it.
            input_.reset();
            // Has to come before append, because the move leaves capture_ null.
            lastPosition_ = element_->frames() + capture_->bytes() / element_->frameBytes();
            element_->append(std::move(capture_));
        } else {
            // position() needs output_ to know how far the play came, so it is asked before the
            // stream goes.
            lastPosition_ = position();
            output_.reset();
        }
        pending_ = false;
        postMessage(notifyWindow_, Message::of(MessageKind::MciNotify, id_, static_cast<int>(code)));
    }

private:
    // What a recording may add before the element is as large as a WAVE file can hold.
    std::uint64_t recordingRoom() const
    {
        const std::int64_t limit = recordingSizeLimitOverride.load(std::memory_order_relaxed);
        std::uint64_t most = limit >= 0 ? static_cast<std::uint64_t>(limit) : kMaxWaveDataBytes;
        // Only whole frames count: with a limit of 10 bytes and 4-byte frames, most becomes 8, and
        // an element of 4 bytes has room for 4 more. An element already at or over the limit gets
        // 0, where the unsigned subtraction would wrap to a huge number.
        most -= most % element_->frameBytes();
        return most > element_->bytes() ? most - element_->bytes() : 0;
    }

    // Call it only when nothing is pending, since it overwrites the window that the earlier
    // operation would notify.
    void begin(Hwnd notifyWindow, std::uint64_t startFrame)
    {
        pending_ = true;
        notifyWindow_ = notifyWindow;
        startFrame_ = startFrame;
    }

    std::uint64_t toFrames(std::uint32_t position) const
    {
        if (timeFormat_ == TimeFormat::Samples) return position;
        // Widened before multiplying: 100000 ms at 44100 samples per second gives 4410000000, more
        // than 32 bits hold. The division rounds down, so 1 ms at 22050 is frame 22.
        return std::uint64_t{position} * element_->format().samplesPerSecond / 1000;
    }

    AudioId id_;
    // Set when the device opens and never changed; only an untitled element can be recorded into
    // or given a format.
    bool untitled_;
    TimeFormat timeFormat_ = TimeFormat::Milliseconds;
    // True from begin to finish, while a notification is still owed.
    bool pending_ = false;
    Hwnd notifyWindow_ = 0;
    std::uint64_t startFrame_ = 0;
    std::uint64_t lastPosition_ = 0;
    // Outlives the recording it describes and is cleared when the next one starts.
    AudioError recordingFailure_ = AudioError::None;
    // Declared before the streams, so a closing device stops SDL before freeing the sound.
    std::unique_ptr<Element> element_;
    // Holds the running recording until finish hands it to the element.
    std::unique_ptr<CaptureBuffer> capture_;
    std::unique_ptr<OutputStream> output_;
    std::unique_ptr<CaptureStream> input_;
};

IdRegistry<WaveDevice>& waveDevices()
{
    static IdRegistry<WaveDevice> registry;
    return registry;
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

// The switch has no default, so a compiler that warns about unhandled enumerators points out an
// error without a text.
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
    case AudioError::OutputLost:
        return "The sound output stopped working during the play, so the play has been "
               "stopped.  Make sure the sound output works and play again.";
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
    case AudioError::SizeLimit:
        return "The recording has reached the largest size a WAVE file can hold.  What was "
               "recorded until then is kept.";
    }
    return std::nullopt;
}

// An empty path gives a new untitled element in the default format. The id is registered only at
// the end, so a file that fails to open leaves nothing to undo.
AudioOpenResult openWaveElement(const std::string& elementPath)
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

AudioError setElementFormat(AudioId device, const PcmFormat& format)
{
    return onDevice(device, [&](WaveDevice& d) { return d.setElementFormat(format); });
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

// In frames even when the device takes its positions in milliseconds.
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
        // Destroying a device posts nothing, so a pending operation is finished first. After
        // remove, d must not be used.
        d.finish(MciNotifyCode::Aborted);
        waveDevices().remove(device);
        return AudioError::None;
    });
}

// Meant to be asked after a Failure notification; None means that the last recording, if any, did
// not fail.
AudioError recordingFailure(AudioId device)
{
    const WaveDevice* d = waveDevices().find(device);
    return d ? d->recordingFailure() : AudioError::UnknownDevice;
}

// Read when a recording starts, so a running one keeps its room. A value too large for a signed
// 64-bit number turns negative and counts as unset.
void overrideRecordingSizeLimit(std::optional<std::uint64_t> bytes)
{
    recordingSizeLimitOverride = bytes ? static_cast<std::int64_t>(*bytes) : -1;
}

}  // namespace ardeko::platform
