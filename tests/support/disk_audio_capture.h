// What SDL's disk audio driver plays, gathered across every output it opens. The driver
// starts its output file afresh for each output; here that file is a FIFO that a thread
// keeps reading, so the sound of play after play arrives in one stream, in order.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ardeko::test {

class DiskAudioCapture {
public:
    // Makes the FIFO at fifoPath and points SDL_DISKAUDIOFILE at it.
    explicit DiskAudioCapture(const std::string& fifoPath);
    ~DiskAudioCapture();
    DiskAudioCapture(const DiskAudioCapture&) = delete;
    DiskAudioCapture& operator=(const DiskAudioCapture&) = delete;

    // Everything played so far.
    std::vector<std::uint8_t> bytes() const;

private:
    void read();
    // Takes what the pipe holds now; the caller holds the mutex.
    void drain() const;

    int fd_ = -1;
    std::atomic<bool> done_{false};
    mutable std::mutex mutex_;
    mutable std::vector<std::uint8_t> bytes_;
    std::thread reader_;
};

// Sound positions in a capture: where each whole copy of `span` starts, taking only the
// copies that follow the previous one (or the start) after nothing but silence bytes.
std::vector<std::size_t> copiesAfterSilence(const std::vector<std::uint8_t>& played,
                                            const std::vector<std::uint8_t>& span,
                                            std::uint8_t silence);

}  // namespace ardeko::test
