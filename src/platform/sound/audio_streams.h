// Private to the sound devices: the pieces a sound is made of, and the SDL streams that
// play pieces and record into memory. SDL's thread only copies bytes and hands events to
// the message-loop thread; everything else here runs on the message-loop thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <QTimer>
#include <SDL.h>

#include "platform/sound/audio.h"
#include "platform/sound/sdl_audio_init.h"

namespace ardeko::platform {

// The format with its block alignment and byte rate worked out from the rest.
PcmFormat withDerivedFields(PcmFormat format);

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
    std::size_t read(std::uint8_t* out, std::size_t bytes);

    bool atEnd() const { return next_ == pieces_.size(); }
    std::size_t frameBytes() const { return frameBytes_; }

private:
    std::size_t readFile(std::uint64_t at, std::uint8_t* out, std::size_t bytes) const;

    int fd_;
    std::vector<Piece> pieces_;
    std::size_t frameBytes_;
    std::size_t next_ = 0;
    std::size_t offset_ = 0;
};

// Plays pieces through an SDL output device. A feeder thread reads them into a ring ahead
// of the output, so no file is read on SDL's thread; SDL's thread only copies bytes from
// the ring and, once it has taken the last of them, asks the message-loop thread to run
// onLastData. Closing the stream then lets the sound play out: SDL's thread still plays
// the buffer it holds, and SDL_CloseAudioDevice waits two more buffer periods for the
// output to drain before it returns. A check every 100 ms on the message-loop thread runs
// onLost, once, when the output has stopped working before the end (SDL stopped the
// device: a disk driver's file that cannot be written, a sound server that went away);
// SDL then never asks for the rest, so onLastData would never come.
class OutputStream {
public:
    OutputStream(PieceReader source, std::function<void()> onLastData, std::function<void()> onLost);
    // Returns once SDL's thread and the feeder have stopped and the output has drained.
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool start(const PcmFormat& format);

    std::uint64_t bytesDelivered() const { return delivered_.load(std::memory_order_relaxed); }

private:
    // A third of a second of 16-bit stereo at 44100; far more than one SDL buffer.
    static constexpr std::size_t kRingBytes = std::size_t{1} << 16;
    static constexpr std::size_t kFirstReadBytes = std::size_t{1} << 14;
    static constexpr std::size_t kReadBytes = std::size_t{1} << 14;
    // How long SDL's thread waits for a feeder that is behind before it plays a gap of
    // silence instead (a stalled disk must not hang the output).
    static constexpr auto kStallLimit = std::chrono::milliseconds(250);
    static constexpr int kWatchdogMs = 100;

    // The watchdog's check: the device has stopped, or a test says the output is gone.
    bool outputLost() const;

    // Reads up to `limit` bytes into the free part of the ring; marks the end once the
    // source has given its last byte.
    void fill(std::size_t limit);

    std::uint64_t freeBytes() const { return kRingBytes - (written_.load() - taken_.load()); }

    void feedUntilEnd(std::stop_token stop);

    // Sleeps until SDL's thread has taken enough for a whole refill (or the stream ends),
    // so a slow output wakes the feeder once a refill, not on a timer.
    void waitForRoom(const std::stop_token& stop);

    // Called by SDL's thread after it has taken bytes. The flag is set before the feeder
    // checks the ring and read here after the take, so one of the two always sees the
    // other: no wake-up is lost.
    void wakeFeederIfRoom();

    static void SDLCALL callback(void* self, Uint8* out, int bytes);

    void feed(std::uint8_t* out, std::size_t bytes);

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
    SharedHandler onLost_;
    QTimer watchdog_;
    SDL_AudioDeviceID device_ = 0;
    std::jthread feeder_;
};

// Room in the free memory for more recorded bytes.
std::uint64_t recordingMemoryRoom();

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
    bool append(const std::uint8_t* data, std::size_t bytes) noexcept;

    // Lowers the memory limit to `bytes` held (never raises it).
    void lowerMemoryLimit(std::uint64_t bytes);

    std::uint64_t bytes() const { return total_.load(std::memory_order_relaxed); }
    // Read once the capture has stopped.
    AudioError stoppedBy() const { return stoppedBy_; }
    // The sound before the recording and then the recording, once the capture has stopped.
    std::vector<Piece> takePieces() noexcept { return std::move(pieces_); }

private:
    std::uint64_t wholeFrames(std::uint64_t bytes) const { return bytes - bytes % frameBytes_; }

    bool store(const std::uint8_t* data, std::size_t bytes) noexcept;

    // Nothing changes unless the block and its places in both lists are all there.
    void addBlock();

    std::vector<Piece> pieces_;
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
    std::size_t lastUsed_ = kBlockBytes;
    std::atomic<std::uint64_t> total_{0};
    const std::size_t frameBytes_;
    const std::uint64_t sizeLimit_;
    std::atomic<std::uint64_t> memoryLimit_;
    AudioError stoppedBy_ = AudioError::None;
};

// Captures from an SDL input device into a CaptureBuffer until destroyed. SDL's thread
// only stores bytes and raises a flag when the buffer is full: it allocates nothing but
// the buffer's blocks, and a failed allocation is caught. A check every 100 ms on the
// message-loop thread keeps the buffer's memory limit within the free memory, and runs
// onFailed once the buffer is full or the input device has gone away (SDL then hands
// over silence, or nothing).
class CaptureStream {
public:
    CaptureStream(CaptureBuffer& into, std::function<void(AudioError)> onFailed);
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    bool start(const PcmFormat& format);

private:
    static constexpr int kWatchdogMs = 100;

    static void SDLCALL callback(void* self, Uint8* in, int bytes);

    CaptureBuffer& into_;
    SharedHandler onEnded_;
    std::atomic<bool> full_{false};
    AudioError failure_ = AudioError::None;
    QTimer watchdog_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace ardeko::platform
