#include "platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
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

// A piece of a sound: bytes of the element's file, read through its descriptor, or bytes
// in memory that outlive the play (a recording, a block given to waveform output). Every
// piece holds whole frames.
struct Piece {
    const std::uint8_t* memory = nullptr;  // null: the file's bytes from `offset`
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

// Reads a list of pieces in order. The file is read with pread, never through a mapping:
// a file that another program shrinks or rewrites gives a short read (the sound ends
// there), never a fault that would end the process.
class PieceReader {
public:
    PieceReader(int fd, std::vector<Piece> pieces, std::size_t frameBytes)
        : fd_(fd), pieces_(std::move(pieces)), frameBytes_(frameBytes)
    {
    }

    // Up to `bytes` (a multiple of the frame size) of the next bytes; fewer only at the end.
    std::size_t read(std::uint8_t* out, std::size_t bytes)
    {
        std::size_t filled = 0;
        while (filled < bytes && next_ < pieces_.size()) {
            const Piece& piece = pieces_[next_];
            const std::size_t wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(bytes - filled, piece.bytes - offset_));
            std::size_t got = wanted;
            if (piece.memory) {
                std::memcpy(out + filled, piece.memory + offset_, wanted);
            } else {
                got = readFile(piece.offset + offset_, out + filled, wanted);
            }
            filled += got;
            offset_ += got;
            if (got < wanted) {  // the file has shrunk: whole frames up to here, then the end
                const std::size_t partial = filled % frameBytes_;
                filled -= partial;
                next_ = pieces_.size();
                break;
            }
            if (offset_ == piece.bytes) {
                ++next_;
                offset_ = 0;
            }
        }
        return filled;
    }

    bool atEnd() const { return next_ == pieces_.size(); }
    std::size_t frameBytes() const { return frameBytes_; }

private:
    std::size_t readFile(std::uint64_t at, std::uint8_t* out, std::size_t bytes) const
    {
        std::size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(fd_, out + got, bytes - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    int fd_;
    std::vector<Piece> pieces_;
    std::size_t frameBytes_;
    std::size_t next_ = 0;
    std::size_t offset_ = 0;
};

std::atomic<std::uint64_t>& feederWakeups()
{
    static std::atomic<std::uint64_t> wakeups{0};
    return wakeups;
}

// Plays pieces through an SDL output device. A feeder thread reads them into a ring ahead
// of the output, so no file is read on SDL's thread; SDL's thread only copies bytes from
// the ring and, once it has taken the last of them, asks the message-loop thread to run
// onLastData. Closing the stream then lets the sound play out: SDL's thread still plays
// the buffer it holds, and SDL_CloseAudioDevice waits two more buffer periods for the
// output to drain before it returns.
class OutputStream {
public:
    OutputStream(PieceReader source, std::function<void()> onLastData)
        : source_(std::move(source)),
          ring_(std::make_unique_for_overwrite<std::uint8_t[]>(kRingBytes)),
          onLastData_(std::make_shared<const std::function<void()>>(std::move(onLastData)))
    {
    }
    // Returns once SDL's thread and the feeder have stopped and the output has drained.
    ~OutputStream()
    {
        if (device_ != 0) SDL_CloseAudioDevice(device_);
        if (feeder_.joinable()) {
            feeder_.request_stop();
            feeder_.join();
        }
    }
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool start(const PcmFormat& format)
    {
        silence_ = format.bitsPerSample == 8 ? 0x80 : 0x00;
        // The first bytes are read here, so the output has data from its first callback.
        fill(kFirstReadBytes);
        if (!ended_.load(std::memory_order_acquire))
            feeder_ = std::jthread([this](std::stop_token stop) { feedUntilEnd(stop); });
        // SDL opens a device paused, and every pass its thread makes before the unpause
        // puts a buffer of silence before the sound. So the feeder starts first and nothing
        // comes between the open and the unpause; SDL leaves no way to close the gap.
        device_ = openSdlDevice(format, false, &OutputStream::callback, this);
        if (device_ == 0) return false;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    std::uint64_t bytesDelivered() const { return delivered_.load(std::memory_order_relaxed); }

private:
    // A third of a second of 16-bit stereo at 44100; far more than one SDL buffer.
    static constexpr std::size_t kRingBytes = std::size_t{1} << 16;
    static constexpr std::size_t kFirstReadBytes = std::size_t{1} << 14;
    static constexpr std::size_t kReadBytes = std::size_t{1} << 14;
    // How long SDL's thread waits for a feeder that is behind before it plays a gap of
    // silence instead (a stalled disk must not hang the output).
    static constexpr auto kStallLimit = std::chrono::milliseconds(250);

    // Reads up to `limit` bytes into the free part of the ring; marks the end once the
    // source has given its last byte.
    void fill(std::size_t limit)
    {
        const std::uint64_t head = written_.load(std::memory_order_relaxed);
        const std::uint64_t free = kRingBytes - (head - taken_.load(std::memory_order_acquire));
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(free, limit));
        // Never across the ring's end, so a read lands in one span.
        want = std::min(want, kRingBytes - static_cast<std::size_t>(head % kRingBytes));
        want -= want % source_.frameBytes();
        if (want == 0) return;
        const std::size_t got = source_.read(ring_.get() + head % kRingBytes, want);
        written_.store(head + got, std::memory_order_release);
        if (source_.atEnd()) ended_.store(true, std::memory_order_release);
    }

    std::uint64_t freeBytes() const { return kRingBytes - (written_.load() - taken_.load()); }

    void feedUntilEnd(std::stop_token stop)
    {
        while (!stop.stop_requested() && !ended_.load(std::memory_order_relaxed)) {
            fill(kReadBytes);
            if (!ended_.load(std::memory_order_relaxed)) waitForRoom(stop);
        }
    }

    // Sleeps until SDL's thread has taken enough for a whole refill (or the stream ends),
    // so a slow output wakes the feeder once a refill, not on a timer.
    void waitForRoom(const std::stop_token& stop)
    {
        std::unique_lock lock(roomMutex_);
        feederWaiting_.store(true);
        roomFreed_.wait(lock, stop, [this] { return freeBytes() >= kReadBytes; });
        feederWaiting_.store(false);
        feederWakeups().fetch_add(1, std::memory_order_relaxed);
    }

    // Called by SDL's thread after it has taken bytes. The flag is set before the feeder
    // checks the ring and read here after the take, so one of the two always sees the
    // other: no wake-up is lost.
    void wakeFeederIfRoom()
    {
        if (!feederWaiting_.load() || freeBytes() < kReadBytes) return;
        const std::lock_guard lock(roomMutex_);
        roomFreed_.notify_one();
    }

    static void SDLCALL callback(void* self, Uint8* out, int bytes)
    {
        static_cast<OutputStream*>(self)->feed(out, static_cast<std::size_t>(bytes));
    }

    void feed(std::uint8_t* out, std::size_t bytes)
    {
        std::size_t filled = 0;
        std::optional<std::chrono::steady_clock::time_point> waitingSince;
        while (filled < bytes) {
            const bool ended = ended_.load(std::memory_order_acquire);
            const std::uint64_t tail = taken_.load(std::memory_order_relaxed);
            const std::uint64_t available = written_.load(std::memory_order_acquire) - tail;
            if (available > 0) {
                const std::size_t at = static_cast<std::size_t>(tail % kRingBytes);
                const std::size_t n = static_cast<std::size_t>(
                    std::min<std::uint64_t>({available, bytes - filled, kRingBytes - at}));
                std::memcpy(out + filled, ring_.get() + at, n);
                filled += n;
                taken_.store(tail + n);
                continue;
            }
            if (ended) break;
            const auto now = std::chrono::steady_clock::now();
            if (!waitingSince) waitingSince = now;
            if (now - *waitingSince > kStallLimit) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        std::memset(out + filled, silence_, bytes - filled);
        delivered_.fetch_add(filled, std::memory_order_relaxed);
        if (filled > 0) wakeFeederIfRoom();
        const bool drained = ended_.load(std::memory_order_acquire) &&
                             taken_.load(std::memory_order_relaxed) == written_.load(std::memory_order_acquire);
        if (drained && !lastDataTaken_) {
            lastDataTaken_ = true;
            runOnMessageThread(onLastData_);
        }
    }

    PieceReader source_;
    std::unique_ptr<std::uint8_t[]> ring_;
    // Bytes ever written into the ring by the feeder, and ever taken by SDL's thread.
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> taken_{0};
    std::atomic<bool> ended_{false};
    std::mutex roomMutex_;
    std::condition_variable_any roomFreed_;
    std::atomic<bool> feederWaiting_{false};
    std::uint8_t silence_ = 0;
    bool lastDataTaken_ = false;
    std::atomic<std::uint64_t> delivered_{0};
    SharedHandler onLastData_;
    SDL_AudioDeviceID device_ = 0;
    std::jthread feeder_;
};

// Test seams for the end of a recording; -1 is unset. The block count is read on SDL's
// thread.
std::atomic<std::int64_t> recordingSizeLimitOverride{-1};
std::atomic<std::int64_t> recordingBlocksAllowed{-1};

// Room in the free memory for more recorded bytes.
std::uint64_t recordingMemoryRoom()
{
    const std::uint64_t free = freeMemory();
    return free > kRecordingMemoryMargin ? free - kRecordingMemoryMargin : 0;
}

// Makes room for one more item, growing by doubling; throws std::bad_alloc when it cannot.
template <typename Item>
void makeRoomForOne(std::vector<Item>& items)
{
    if (items.size() == items.capacity()) items.reserve(std::max<std::size_t>(16, items.capacity() * 2));
}

// Recorded sound in fixed blocks, so a long recording never moves what it holds. Only
// the capture callback writes, and only while recording; the rest reads it afterwards.
// Its list of pieces begins with those of the sound it is recorded after and grows with
// its blocks, so the element takes the finished list as it stands: ending a recording,
// even one that filled the memory, allocates nothing.
class CaptureBuffer {
public:
    // A multiple of every frame size, so no frame straddles two blocks.
    static constexpr std::size_t kBlockBytes = 1 << 16;

    // sizeLimit and memoryLimit: the most bytes it may hold (rounded down to whole frames).
    CaptureBuffer(std::vector<Piece> before, std::size_t frameBytes, std::uint64_t sizeLimit,
                  std::uint64_t memoryLimit)
        : pieces_(std::move(before)),
          frameBytes_(frameBytes),
          sizeLimit_(wholeFrames(sizeLimit)),
          memoryLimit_(wholeFrames(memoryLimit))
    {
    }

    // Stores what fits under the limits and what memory allows; false once it is full,
    // and then stoppedBy() says why. What it holds stays whole.
    bool append(const std::uint8_t* data, std::size_t bytes) noexcept
    {
        const std::uint64_t held = total_.load(std::memory_order_relaxed);
        const std::uint64_t memoryLimit = memoryLimit_.load(std::memory_order_relaxed);
        const std::uint64_t limit = std::min(sizeLimit_, memoryLimit);
        const std::uint64_t room = limit > held ? limit - held : 0;
        const bool fits = bytes <= room;
        if (!store(data, fits ? bytes : static_cast<std::size_t>(room))) {
            stoppedBy_ = AudioError::OutOfMemory;
            return false;
        }
        if (fits) return true;
        stoppedBy_ = sizeLimit_ <= memoryLimit ? AudioError::SizeLimit : AudioError::OutOfMemory;
        return false;
    }

    // Lowers the memory limit to `bytes` held (never raises it).
    void lowerMemoryLimit(std::uint64_t bytes)
    {
        bytes = wholeFrames(bytes);
        std::uint64_t current = memoryLimit_.load(std::memory_order_relaxed);
        while (bytes < current && !memoryLimit_.compare_exchange_weak(current, bytes)) {
        }
    }

    std::uint64_t bytes() const { return total_.load(std::memory_order_relaxed); }
    // Read once the capture has stopped.
    AudioError stoppedBy() const { return stoppedBy_; }
    // The sound before the recording and then the recording, once the capture has stopped.
    std::vector<Piece> takePieces() noexcept { return std::move(pieces_); }

private:
    std::uint64_t wholeFrames(std::uint64_t bytes) const { return bytes - bytes % frameBytes_; }

    bool store(const std::uint8_t* data, std::size_t bytes) noexcept
    {
        try {
            while (bytes > 0) {
                if (lastUsed_ == kBlockBytes) addBlock();
                const std::size_t n = std::min(bytes, kBlockBytes - lastUsed_);
                std::memcpy(blocks_.back().get() + lastUsed_, data, n);
                lastUsed_ += n;
                pieces_.back().bytes = lastUsed_;
                data += n;
                bytes -= n;
                total_.fetch_add(n, std::memory_order_relaxed);
            }
            return true;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

    // Nothing changes unless the block and its places in both lists are all there.
    void addBlock()
    {
        const std::int64_t allowed = recordingBlocksAllowed.load(std::memory_order_relaxed);
        if (allowed >= 0 && blocks_.size() >= static_cast<std::size_t>(allowed)) throw std::bad_alloc();
        makeRoomForOne(blocks_);
        makeRoomForOne(pieces_);
        auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes);
        pieces_.push_back({block.get(), 0, 0});
        blocks_.push_back(std::move(block));
        lastUsed_ = 0;
    }

    std::vector<Piece> pieces_;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t lastUsed_ = kBlockBytes;
    std::atomic<std::uint64_t> total_{0};
    const std::size_t frameBytes_;
    const std::uint64_t sizeLimit_;
    std::atomic<std::uint64_t> memoryLimit_;
    AudioError stoppedBy_ = AudioError::None;
};

bool& inputLossSimulated()
{
    static bool lost = false;
    return lost;
}

// Captures from an SDL input device into a CaptureBuffer until destroyed. SDL's thread
// only stores bytes and raises a flag when the buffer is full: it allocates nothing but
// the buffer's blocks, and a failed allocation is caught. A check every 100 ms on the
// message-loop thread keeps the buffer's memory limit within the free memory, and runs
// onFailed once the buffer is full or the input device has gone away (SDL then hands
// over silence, or nothing).
class CaptureStream {
public:
    CaptureStream(CaptureBuffer& into, std::function<void(AudioError)> onFailed)
        : into_(into),
          onEnded_(std::make_shared<const std::function<void()>>([this, onFailed] { onFailed(failure_); }))
    {
        watchdog_.setInterval(kWatchdogMs);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            if (full_.load(std::memory_order_acquire)) {
                failure_ = into_.stoppedBy();
            } else if (inputLossSimulated() || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
                failure_ = AudioError::InputLost;
            } else {
                into_.lowerMemoryLimit(into_.bytes() + recordingMemoryRoom());
                return;
            }
            watchdog_.stop();
            // Posted: the handler ends this stream, which must not happen inside its timer.
            runOnMessageThread(onEnded_);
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
        if (stream.full_.load(std::memory_order_relaxed)) return;
        if (!stream.into_.append(in, static_cast<std::size_t>(bytes)))
            stream.full_.store(true, std::memory_order_release);
    }

    CaptureBuffer& into_;
    SharedHandler onEnded_;
    std::atomic<bool> full_{false};
    AudioError failure_ = AudioError::None;
    QTimer watchdog_;
    SDL_AudioDeviceID device_ = 0;
};

// --- The element ---------------------------------------------------------------------------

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

// The sound a device works on: a sequence of pieces of its file and of recordings, which
// it owns. The file stays open for the life of the element and is read only when played
// or saved. Deleting a range rearranges pieces and copies nothing.
class Element {
public:
    explicit Element(const PcmFormat& format) : format_(withDerivedFields(format)) {}

    // Finds the data chunk of the WAVE file at path.
    static AudioError open(const std::string& path, std::unique_ptr<Element>& element)
    {
        // Never wait on a FIFO or a device that took the file's place: refuse it.
        auto fd = std::make_unique<FileDescriptor>(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat info{};
        if (fd->get() < 0 || ::fstat(fd->get(), &info) != 0 || !S_ISREG(info.st_mode))
            return AudioError::CannotOpenFile;
        const auto fileSize = static_cast<std::uint64_t>(info.st_size);
        const WaveLayout layout = scanWaveFile(fd->get(), fileSize);
        if (!layout.isRiffWave || !layout.format || !layout.data) return AudioError::NotWaveFile;
        const std::optional<PcmFormat> format = readFormatRecord(fd->get(), fileSize, *layout.format);
        if (!format) return AudioError::NotWaveFile;
        if (!isSupportedPcm(*format)) return AudioError::UnsupportedFormat;

        auto result = std::make_unique<Element>(*format);
        // A data chunk that claims more than the file holds plays what is there. Bytes
        // after the last whole frame are no sound, but they are the file's data: a save
        // keeps them at the end.
        std::uint64_t bytes = std::min<std::uint64_t>(layout.data->size, fileSize - layout.data->offset);
        const std::uint64_t partFrame = bytes % result->frameBytes();
        bytes -= partFrame;
        if (bytes > 0) result->pieces_.push_back({nullptr, layout.data->offset, bytes});
        if (partFrame > 0) result->partFrame_ = Piece{nullptr, layout.data->offset + bytes, partFrame};
        result->bytes_ = bytes;
        result->file_ = std::move(fd);
        element = std::move(result);
        return AudioError::None;
    }

    const PcmFormat& format() const { return format_; }
    void setFormat(const PcmFormat& format) { format_ = withDerivedFields(format); }
    std::size_t frameBytes() const { return format_.blockAlign; }
    std::uint64_t frames() const { return bytes_ / frameBytes(); }
    std::uint64_t bytes() const { return bytes_; }
    // What a save writes: the frames and the part frame after them.
    std::uint64_t savedBytes() const { return bytes_ + partFrame_.bytes; }

    // A reader of frames [from, to).
    PieceReader reader(std::uint64_t from, std::uint64_t to) const
    {
        return PieceReader(file_ ? file_->get() : -1, slice(from * frameBytes(), to * frameBytes()),
                           frameBytes());
    }

    // A reader of the bytes a save writes.
    PieceReader savedReader() const
    {
        std::vector<Piece> pieces = slice(0, bytes_);
        if (partFrame_.bytes > 0) pieces.push_back(partFrame_);
        return PieceReader(file_ ? file_->get() : -1, std::move(pieces), frameBytes());
    }

    void erase(std::uint64_t from, std::uint64_t to)
    {
        std::vector<Piece> kept = slice(0, from * frameBytes());
        const std::vector<Piece> after = slice(to * frameBytes(), bytes_);
        kept.insert(kept.end(), after.begin(), after.end());
        pieces_ = std::move(kept);
        bytes_ -= (to - from) * frameBytes();
    }

    std::vector<Piece> pieces() const { return pieces_; }

    // Before a recording starts, so that appending it allocates nothing.
    void makeRoomForRecording() { recordings_.reserve(recordings_.size() + 1); }

    // The recording's pieces begin with this element's, which cannot change while it
    // records (nothing edits or plays a recording element).
    void append(std::unique_ptr<CaptureBuffer> recording) noexcept
    {
        bytes_ += recording->bytes();
        pieces_ = recording->takePieces();
        recordings_.push_back(std::move(recording));
    }

private:
    // The pieces that hold bytes [from, to).
    std::vector<Piece> slice(std::uint64_t from, std::uint64_t to) const
    {
        std::vector<Piece> result;
        std::uint64_t start = 0;  // where the current piece begins in the element
        for (const Piece& piece : pieces_) {
            const std::uint64_t end = start + piece.bytes;
            const std::uint64_t first = std::max(from, start);
            const std::uint64_t last = std::min(to, end);
            if (first < last) {
                const std::uint64_t skip = first - start;
                result.push_back({piece.memory ? piece.memory + skip : nullptr,
                                  piece.memory ? 0 : piece.offset + skip, last - first});
            }
            start = end;
        }
        return result;
    }

    PcmFormat format_;
    std::unique_ptr<FileDescriptor> file_;
    std::vector<std::unique_ptr<CaptureBuffer>> recordings_;
    std::vector<Piece> pieces_;
    std::uint64_t bytes_ = 0;  // of whole frames
    Piece partFrame_;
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
            stream = std::make_unique<OutputStream>(element_->reader(first, last),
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
        std::unique_ptr<CaptureBuffer> buffer;
        std::unique_ptr<CaptureStream> stream;
        try {
            element_->makeRoomForRecording();
            buffer = std::make_unique<CaptureBuffer>(element_->pieces(), element_->frameBytes(),
                                                     recordingRoom(), recordingMemoryRoom());
            stream = std::make_unique<CaptureStream>(*buffer, [this](AudioError why) {
                recordingFailure_ = why;
                finish(MciNotifyCode::Failure);
            });
        } catch (const std::bad_alloc&) {
            return AudioError::OutOfMemory;
        }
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
        if (element_->savedBytes() > kMaxWaveDataBytes) return AudioError::TooLarge;
        PieceReader source = element_->savedReader();
        // A file that shrank under the element cannot give all its bytes: the save fails.
        const auto result = writeWaveFileReplacing(
            path, element_->format(), static_cast<std::uint32_t>(element_->savedBytes()),
            [&source](std::uint8_t* buffer, std::size_t bytes) { return source.read(buffer, bytes) == bytes; });
        return result == WriteResult::Written ? AudioError::None : AudioError::CannotSave;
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
    // What a recording may add before the element is as large as a WAVE file can hold.
    std::uint64_t recordingRoom() const
    {
        const std::int64_t limit = recordingSizeLimitOverride.load(std::memory_order_relaxed);
        std::uint64_t most = limit >= 0 ? static_cast<std::uint64_t>(limit) : kMaxWaveDataBytes;
        most -= most % element_->frameBytes();
        return most > element_->bytes() ? most - element_->bytes() : 0;
    }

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
        stream_ = std::make_unique<OutputStream>(PieceReader(-1, {{data, 0, bytes}}, frameBytes),
                                                 [this] { finish(); });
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
    case AudioError::SizeLimit:
        return "The recording has reached the largest size a WAVE file can hold.  What was "
               "recorded until then is kept.";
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

void overrideRecordingSizeLimit(std::optional<std::uint64_t> bytes)
{
    recordingSizeLimitOverride = bytes ? static_cast<std::int64_t>(*bytes) : -1;
}

void failRecordingMemoryAfter(std::optional<std::size_t> blocks)
{
    recordingBlocksAllowed = blocks ? static_cast<std::int64_t>(*blocks) : -1;
}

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

std::uint64_t outputFeederWakeups() { return feederWakeups().load(std::memory_order_relaxed); }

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
