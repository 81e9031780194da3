/*
 * Carries sound between lists of pieces and SDL's devices, in both directions. For a play, a
 * feeder thread reads pieces into a ring and SDL's callback empties it; the two share only atomic
 * counters, flags and one condition variable. For a recording, SDL's callback appends to a block
 * buffer until a limit or a failed allocation stops it. Timers on the message-loop thread look for
 * lost devices and a full buffer, and the ends of both streams are reported by posting a handler
 * to that thread.
 */
#include "platform/sound/audio_streams.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include <unistd.h>

#include "platform/sound/testing.h"

namespace ardeko::platform {

namespace {

// --- SDL devices -------------------------------------------------------------------------

// About 10 ms per buffer keeps the start and the end of a play prompt.
Uint16 bufferFrames(std::uint32_t rate)
{
    // Doubles from 64 until the buffer covers a hundredth of a second: a rate of 22050 needs 220
    // frames and gets 256, 44100 needs 441 and gets 512. The cap is 4096.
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
    // The final 0 permits no change of format, so the callback works in the format asked for and
    // `have` needs no look.
    return SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
}

std::atomic<std::uint64_t>& feederWakeups()
{
    static std::atomic<std::uint64_t> wakeups{0};
    return wakeups;
}

bool& outputLossSimulated()
{
    static bool lost = false;
    return lost;
}

// Test seam for the end of a recording; -1 is unset. Read on SDL's thread.
std::atomic<std::int64_t> recordingBlocksAllowed{-1};

// Makes room for one more item, growing by doubling; throws std::bad_alloc when it cannot.
template <typename Item>
void makeRoomForOne(std::vector<Item>& items)
{
    // Growing moves only the list's entries; the sound bytes that they point to stay where they
    // are.
    if (items.size() == items.capacity()) items.reserve(std::max<std::size_t>(16, items.capacity() * 2));
}

bool& inputLossSimulated()
{
    static bool lost = false;
    return lost;
}

// What a sound input that went away looks like: SDL stops a capture device it has lost
// (the sound server gone, the device unplugged) and hands over silence, or nothing.
bool captureDeviceLost(SDL_AudioDeviceID device)
{
    return inputLossSimulated() || SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
}

std::function<bool(const PcmFormat&)>& inputFormatsOverride()
{
    static std::function<bool(const PcmFormat&)> accepts;
    return accepts;
}

}  // namespace

PcmFormat withDerivedFields(PcmFormat format)
{
    // For 16-bit stereo at 44100 this gives 2 * 16 / 8 = 4 bytes a frame and 176400 bytes a
    // second.
    format.blockAlign = static_cast<std::uint16_t>(format.channels * format.bitsPerSample / 8);
    format.avgBytesPerSecond = format.samplesPerSecond * format.blockAlign;
    return format;
}

// --- Reading pieces ------------------------------------------------------------------------

std::size_t PieceReader::read(std::uint8_t* out, std::size_t bytes)
{
    // One read may span pieces, and next_ and offset_ carry the place to the next call. With
    // pieces of 100 and 50 bytes, a read of 120 takes all of the first and 20 of the second,
    // leaving next_ at 1 and offset_ at 20.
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
            // With 4-byte frames, 10 bytes filled are cut to 8. Moving next_ past the last piece
            // makes atEnd() true, so later pieces are not played either.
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

std::size_t PieceReader::readFile(std::uint64_t at, std::uint8_t* out, std::size_t bytes) const
{
    std::size_t got = 0;
    while (got < bytes) {
        // A read may return less than asked without being at the end, so it repeats until the file
        // gives nothing more or an error.
        const ssize_t n = ::pread(fd_, out + got, bytes - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// --- The output stream ---------------------------------------------------------------------

OutputStream::OutputStream(PieceReader source, std::function<void()> onLastData,
                           std::function<void()> onLost)
    : source_(std::move(source)),
      ring_(std::make_unique_for_overwrite<std::uint8_t[]>(kRingBytes)),
      onLastData_(std::make_shared<const std::function<void()>>(std::move(onLastData))),
      onLost_(std::make_shared<const std::function<void()>>(std::move(onLost)))
{
    watchdog_.setInterval(kWatchdogMs);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] {
        if (!outputLost()) return;
        // Stopped before posting, so that a later tick cannot post the handler a second time.
        watchdog_.stop();
        // Posted: the handler ends this stream, which must not happen inside its timer.
        runOnMessageThread(onLost_);
    });
}

bool OutputStream::outputLost() const
{
    return outputLossSimulated() || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

OutputStream::~OutputStream()
{
    // The device closes first, while the feeder still runs, so a callback waiting in feed() can
    // still get data. After that no callback touches the ring, and the stop request wakes a feeder
    // asleep in waitForRoom.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (feeder_.joinable()) {
        feeder_.request_stop();
        feeder_.join();
    }
}

bool OutputStream::start(const PcmFormat& format)
{
    // 8-bit samples are unsigned with their midpoint at 0x80; 16-bit samples are signed and rest
    // at zero.
    silence_ = format.bitsPerSample == 8 ? 0x80 : 0x00;
    // The first bytes are read here, so the output has data from its first callback.
    fill(kFirstReadBytes);
    // A sound that fits in the first read has ended already and needs no thread. Otherwise the
    // feeder takes over fill() from here, so the ring has one writer at a time.
    if (!ended_.load(std::memory_order_acquire))
        feeder_ = std::jthread([this](std::stop_token stop) { feedUntilEnd(stop); });
    // SDL opens a device paused, and every pass its thread makes before the unpause
    // puts a buffer of silence before the sound. So the feeder starts first and nothing
    // comes between the open and the unpause; SDL leaves no way to close the gap.
    device_ = openSdlDevice(format, false, &OutputStream::callback, this);
    // The feeder may be running by now; the destructor stops it.
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    watchdog_.start();
    return true;
}

void OutputStream::fill(std::size_t limit)
{
    const std::uint64_t head = written_.load(std::memory_order_relaxed);
    // Both counters only grow, and their difference is what the ring holds. With 70000 written and
    // 10000 taken, 60000 bytes are held and 5536 are free, starting at ring offset 4464. The
    // acquire makes sure that SDL's thread has finished copying out the bytes about to be
    // overwritten.
    const std::uint64_t free = kRingBytes - (head - taken_.load(std::memory_order_acquire));
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(free, limit));
    // Never across the ring's end, so a read lands in one span.
    want = std::min(want, kRingBytes - static_cast<std::size_t>(head % kRingBytes));
    want -= want % source_.frameBytes();
    if (want == 0) return;
    const std::size_t got = source_.read(ring_.get() + head % kRingBytes, want);
    // The count is published after the bytes, and ended_ after the count, so a thread that sees
    // ended_ also sees the final count.
    written_.store(head + got, std::memory_order_release);
    if (source_.atEnd()) ended_.store(true, std::memory_order_release);
}

void OutputStream::feedUntilEnd(std::stop_token stop)
{
    while (!stop.stop_requested() && !ended_.load(std::memory_order_relaxed)) {
        fill(kReadBytes);
        if (!ended_.load(std::memory_order_relaxed)) waitForRoom(stop);
    }
}

void OutputStream::waitForRoom(const std::stop_token& stop)
{
    std::unique_lock lock(roomMutex_);
    feederWaiting_.store(true);
    roomFreed_.wait(lock, stop, [this] { return freeBytes() >= kReadBytes; });
    feederWaiting_.store(false);
    feederWakeups().fetch_add(1, std::memory_order_relaxed);
}

void OutputStream::wakeFeederIfRoom()
{
    // The checks come before the lock, so SDL's thread takes the mutex only when the feeder waits
    // and a whole refill fits.
    if (!feederWaiting_.load() || freeBytes() < kReadBytes) return;
    // Holding the mutex keeps the notification from falling between the feeder's check of the ring
    // and its sleep, where it would be lost.
    const std::lock_guard lock(roomMutex_);
    roomFreed_.notify_one();
}

void SDLCALL OutputStream::callback(void* self, Uint8* out, int bytes)
{
    static_cast<OutputStream*>(self)->feed(out, static_cast<std::size_t>(bytes));
}

void OutputStream::feed(std::uint8_t* out, std::size_t bytes)
{
    std::size_t filled = 0;
    std::optional<std::chrono::steady_clock::time_point> waitingSince;
    while (filled < bytes) {
        // Must be read before written_. In the other order the feeder could add its last bytes and
        // set the flag between the two loads, and those bytes would be taken for missing and
        // dropped.
        const bool ended = ended_.load(std::memory_order_acquire);
        const std::uint64_t tail = taken_.load(std::memory_order_relaxed);
        const std::uint64_t available = written_.load(std::memory_order_acquire) - tail;
        if (available > 0) {
            const std::size_t at = static_cast<std::size_t>(tail % kRingBytes);
            // A span that wraps round the ring's end takes two passes of the loop.
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>({available, bytes - filled, kRingBytes - at}));
            std::memcpy(out + filled, ring_.get() + at, n);
            filled += n;
            taken_.store(tail + n);
            continue;
        }
        if (ended) break;
        const auto now = std::chrono::steady_clock::now();
        // Counted from the first wait in this callback and not restarted by data that trickles in.
        if (!waitingSince) waitingSince = now;
        if (now - *waitingSince > kStallLimit) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // SDL plays the whole buffer, so the rest becomes silence. Only real sound counts as
    // delivered, so the play position stands still during a gap.
    std::memset(out + filled, silence_, bytes - filled);
    delivered_.fetch_add(filled, std::memory_order_relaxed);
    if (filled > 0) wakeFeederIfRoom();
    const bool drained = ended_.load(std::memory_order_acquire) &&
                         taken_.load(std::memory_order_relaxed) == written_.load(std::memory_order_acquire);
    // Callbacks go on, with silence, until the device is closed; the flag keeps the handler from
    // being posted again.
    if (drained && !lastDataTaken_) {
        lastDataTaken_ = true;
        runOnMessageThread(onLastData_);
    }
}

std::uint64_t outputFeederWakeups() { return feederWakeups().load(std::memory_order_relaxed); }

void simulateOutputLoss(bool lost) { outputLossSimulated() = lost; }

// --- The capture buffer --------------------------------------------------------------------

std::uint64_t recordingMemoryRoom()
{
    const std::uint64_t free = freeMemory();
    // With 1 GiB free this gives 768 MiB; below the margin it gives 0 instead of wrapping round.
    return free > kRecordingMemoryMargin ? free - kRecordingMemoryMargin : 0;
}

bool CaptureBuffer::append(const std::uint8_t* data, std::size_t bytes) noexcept
{
    const std::uint64_t held = total_.load(std::memory_order_relaxed);
    const std::uint64_t memoryLimit = memoryLimit_.load(std::memory_order_relaxed);
    const std::uint64_t limit = std::min(sizeLimit_, memoryLimit);
    // The limit can be below what is held, because the callback may store more while the watchdog
    // works out a lower limit. With a limit of 1000 and 900 held, a call with 150 bytes stores 100
    // and reports full.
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

void CaptureBuffer::lowerMemoryLimit(std::uint64_t bytes)
{
    bytes = wholeFrames(bytes);
    std::uint64_t current = memoryLimit_.load(std::memory_order_relaxed);
    // A failed exchange reloads `current`, so the loop ends once the limit is lowered or already
    // as low.
    while (bytes < current && !memoryLimit_.compare_exchange_weak(current, bytes)) {
    }
}

bool CaptureBuffer::store(const std::uint8_t* data, std::size_t bytes) noexcept
{
    try {
        while (bytes > 0) {
            // lastUsed_ starts at a full block, so the first bytes allocate one. 70000 bytes fill
            // the first block with 65536 and put 4464 in the second. The total grows after each
            // copy, so it stays right if a later block cannot be allocated.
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

void CaptureBuffer::addBlock()
{
    const std::int64_t allowed = recordingBlocksAllowed.load(std::memory_order_relaxed);
    if (allowed >= 0 && blocks_.size() >= static_cast<std::size_t>(allowed)) throw std::bad_alloc();
    // Everything that can throw comes before the first change; the two push_backs then find room
    // reserved. The piece takes its pointer before the block is moved into the list, and the move
    // leaves the bytes in place.
    makeRoomForOne(blocks_);
    makeRoomForOne(pieces_);
    auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes);
    pieces_.push_back({block.get(), 0, 0});
    blocks_.push_back(std::move(block));
    lastUsed_ = 0;
}

void failRecordingMemoryAfter(std::optional<std::size_t> blocks)
{
    // Zero makes the first block fail; nullopt lifts the limit.
    recordingBlocksAllowed = blocks ? static_cast<std::int64_t>(*blocks) : -1;
}

// --- The capture stream --------------------------------------------------------------------

CaptureStream::CaptureStream(CaptureBuffer& into, std::function<void(AudioError)> onFailed)
    : into_(into),
      onEnded_(std::make_shared<const std::function<void()>>([this, onFailed] { onFailed(failure_); }))
{
    watchdog_.setInterval(kWatchdogMs);
    QObject::connect(&watchdog_, &QTimer::timeout, [this] {
        // The acquire pairs with the callback's release, so the reason in stoppedBy() is visible
        // once the flag is.
        if (full_.load(std::memory_order_acquire)) {
            failure_ = into_.stoppedBy();
        } else if (captureDeviceLost(device_)) {
            failure_ = AudioError::InputLost;
        } else {
            // With 10 MiB recorded and 300 MiB free, 44 MiB lie above the margin and the limit
            // becomes 54 MiB.
            into_.lowerMemoryLimit(into_.bytes() + recordingMemoryRoom());
            return;
        }
        watchdog_.stop();
        // Posted: the handler ends this stream, which must not happen inside its timer.
        runOnMessageThread(onEnded_);
    });
}

CaptureStream::~CaptureStream()
{
    // SDL makes no more callbacks once this returns, so the buffer can then be read; it must
    // outlive the stream.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool CaptureStream::start(const PcmFormat& format)
{
    device_ = openSdlDevice(format, true, &CaptureStream::callback, this);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    watchdog_.start();
    return true;
}

void SDLCALL CaptureStream::callback(void* self, Uint8* in, int bytes)
{
    auto& stream = *static_cast<CaptureStream*>(self);
    // Input after the buffer is full is dropped, which leaves the recorded sound and the reason
    // for stopping unchanged.
    if (stream.full_.load(std::memory_order_relaxed)) return;
    if (!stream.into_.append(in, static_cast<std::size_t>(bytes)))
        stream.full_.store(true, std::memory_order_release);
}

void simulateInputLoss(bool lost) { inputLossSimulated() = lost; }

// --- The sound input's formats --------------------------------------------------------------

AudioError checkInputFormat(const PcmFormat& format)
{
    if (!isSupportedPcm(format)) return AudioError::UnsupportedFormat;
    // The override replaces only the trial opening of a device; the PCM check above still applies.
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
    // An empty function brings back the trial opening.
    inputFormatsOverride() = std::move(accepts);
}

}  // namespace ardeko::platform
