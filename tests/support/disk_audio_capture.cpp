/*
 * Gathers the bytes written to a FIFO in the order they arrive, and finds copies of a known sound
 * among them. A reader thread and the callers of bytes() both empty the pipe into bytes_, taking
 * turns under mutex_.
 */
#include "support/disk_audio_capture.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ardeko::test {

DiskAudioCapture::DiskAudioCapture(const std::string& fifoPath)
{
    ::mkfifo(fifoPath.c_str(), 0600);
    // Read and write: the FIFO never reports an end between one output and the next.
    fd_ = ::open(fifoPath.c_str(), O_RDWR | O_CLOEXEC);
    ::setenv("SDL_DISKAUDIOFILE", fifoPath.c_str(), 1);
    if (fd_ >= 0) reader_ = std::thread([this] { read(); });
}

DiskAudioCapture::~DiskAudioCapture()
{
    // The reader sees the flag after at most one 20 ms poll; the descriptor is closed only when
    // the thread is gone.
    done_ = true;
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
}

std::vector<std::uint8_t> DiskAudioCapture::bytes() const
{
    const std::lock_guard lock(mutex_);
    // Includes bytes that the reader thread has not fetched yet.
    drain();
    return bytes_;
}

void DiskAudioCapture::drain() const
{
    std::uint8_t chunk[1 << 16];
    pollfd p{fd_, POLLIN, 0};
    // The descriptor blocks, so reading an empty pipe would hang with the mutex held; the zero
    // timeout avoids that.
    while (::poll(&p, 1, 0) > 0) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0) break;
        bytes_.insert(bytes_.end(), chunk, chunk + n);
    }
}

void DiskAudioCapture::read()
{
    while (!done_) {
        {
            const std::lock_guard lock(mutex_);
            drain();
        }
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, 20);
    }
}

std::vector<std::size_t> copiesAfterSilence(const std::vector<std::uint8_t>& played,
                                            const std::vector<std::uint8_t>& span,
                                            std::uint8_t silence)
{
    std::vector<std::size_t> starts;
    auto from = played.begin();
    while (true) {
        const auto at = std::search(from, played.end(), span.begin(), span.end());
        if (at == played.end()) break;
        // With silence 0 and span {1, 2}, played {0, 1, 2, 0, 1, 2, 7, 1, 2} gives 1 and 4; the 7
        // ends the search.
        if (!std::all_of(from, at, [&](std::uint8_t b) { return b == silence; })) break;
        starts.push_back(static_cast<std::size_t>(at - played.begin()));
        from = at + static_cast<std::ptrdiff_t>(span.size());
    }
    return starts;
}

}  // namespace ardeko::test
