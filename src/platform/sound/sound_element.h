// Private to the waveaudio device: the stored sound element it plays, edits, records into
// and saves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/audio_streams.h"
#include "platform/files/riff.h"

namespace ardeko::platform {

// The sound a device works on: a sequence of pieces of its file and of recordings, which
// it owns. The file stays open for the life of the element and is read only when played
// or saved. Deleting a range rearranges pieces and copies nothing.
class Element {
public:
    explicit Element(const PcmFormat& format) : format_(withDerivedFields(format)) {}

    // Finds the data chunk of the WAVE file at path.
    static AudioError open(const std::string& path, std::unique_ptr<Element>& element);

    const PcmFormat& format() const { return format_; }
    void setFormat(const PcmFormat& format) { format_ = withDerivedFields(format); }
    std::size_t frameBytes() const { return format_.blockAlign; }
    std::uint64_t frames() const { return bytes_ / frameBytes(); }
    std::uint64_t bytes() const { return bytes_; }
    // What a save writes: the frames and the part frame after them.
    std::uint64_t savedBytes() const { return bytes_ + partFrame_.bytes; }

    // A reader of frames [from, to).
    PieceReader reader(std::uint64_t from, std::uint64_t to) const;

    // A reader of the bytes a save writes.
    PieceReader savedReader() const;

    void erase(std::uint64_t from, std::uint64_t to);

    std::vector<Piece> pieces() const { return pieces_; }

    // Before a recording starts, so that appending it allocates nothing.
    void makeRoomForRecording() { recordings_.reserve(recordings_.size() + 1); }

    // The recording's pieces begin with this element's, which cannot change while it
    // records (nothing edits or plays a recording element).
    void append(std::unique_ptr<CaptureBuffer> recording) noexcept;

private:
    // The pieces that hold bytes [from, to).
    std::vector<Piece> slice(std::uint64_t from, std::uint64_t to) const;

    PcmFormat format_;
    std::unique_ptr<InputFile> file_;
    std::vector<std::unique_ptr<CaptureBuffer>> recordings_;
    std::vector<Piece> pieces_;
    std::uint64_t bytes_ = 0;  // of whole frames
    Piece partFrame_;
};

}  // namespace ardeko::platform
