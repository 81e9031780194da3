/*
 * Keeps a sound as an ordered list of pieces, each a byte range of the open file or of recorded
 * memory. Cutting and reading work on that list through one slicing routine, so no samples are
 * copied or moved. Callers give positions in frames; the list and its running total are in bytes.
 */
#include "platform/sound/sound_element.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace ardeko::platform {

AudioError Element::open(const std::string& path, std::unique_ptr<Element>& element)
{
    auto file = std::make_unique<InputFile>(path);
    const WaveHeader header = readWaveHeader(*file);
    switch (header.fault) {
    case WaveFault::CannotOpen: return AudioError::CannotOpenFile;
    case WaveFault::NotRiffWave:
    case WaveFault::NoFormat:
    case WaveFault::ShortFormat:
    case WaveFault::NoData: return AudioError::NotWaveFile;
    case WaveFault::NotPcm: return AudioError::UnsupportedFormat;
    case WaveFault::EmptyData:
    case WaveFault::DataPastEnd:
    case WaveFault::None: break;
    }
    const std::optional<PcmFormat> format = heldFormat(header.format);
    if (!format || !isSupportedPcm(*format)) return AudioError::UnsupportedFormat;
    const std::uint64_t fileSize = file->size();
    const ChunkSpan data = header.data;

    auto result = std::make_unique<Element>(*format);
    // A data chunk that claims more than the file holds plays what is there. Bytes
    // after the last whole frame are no sound, but they are the file's data: a save
    // keeps them at the end.
    std::uint64_t bytes = std::min<std::uint64_t>(data.size, fileSize - data.offset);
    // With 4-byte frames, 1003 bytes of data split into 1000 playable bytes and a 3-byte tail kept
    // apart from pieces_.
    const std::uint64_t partFrame = bytes % result->frameBytes();
    bytes -= partFrame;
    if (bytes > 0) result->pieces_.push_back({nullptr, data.offset, bytes});
    if (partFrame > 0) result->partFrame_ = Piece{nullptr, data.offset + bytes, partFrame};
    result->bytes_ = bytes;
    result->file_ = std::move(file);
    // The caller's element is replaced only here, so a failed open leaves it as it was.
    element = std::move(result);
    return AudioError::None;
}

PieceReader Element::reader(std::uint64_t from, std::uint64_t to) const
{
    return PieceReader(file_ ? file_->fd() : -1, slice(from * frameBytes(), to * frameBytes()),
                       frameBytes());
}

PieceReader Element::savedReader() const
{
    std::vector<Piece> pieces = slice(0, bytes_);
    if (partFrame_.bytes > 0) pieces.push_back(partFrame_);
    return PieceReader(file_ ? file_->fd() : -1, std::move(pieces), frameBytes());
}

void Element::erase(std::uint64_t from, std::uint64_t to)
{
    // Both slices must be taken before pieces_ and bytes_ change. Needs from <= to <= the length
    // in frames, or the unsigned subtraction below goes wrong.
    std::vector<Piece> kept = slice(0, from * frameBytes());
    const std::vector<Piece> after = slice(to * frameBytes(), bytes_);
    kept.insert(kept.end(), after.begin(), after.end());
    pieces_ = std::move(kept);
    bytes_ -= (to - from) * frameBytes();
}

void Element::append(std::unique_ptr<CaptureBuffer> recording) noexcept
{
    bytes_ += recording->bytes();
    // The taken list replaces the old one whole, so it must already include the element's earlier
    // pieces for bytes_ to match it.
    pieces_ = recording->takePieces();
    recordings_.push_back(std::move(recording));
}

std::vector<Piece> Element::slice(std::uint64_t from, std::uint64_t to) const
{
    std::vector<Piece> result;
    std::uint64_t start = 0;  // where the current piece begins in the element
    for (const Piece& piece : pieces_) {
        const std::uint64_t end = start + piece.bytes;
        const std::uint64_t first = std::max(from, start);
        const std::uint64_t last = std::min(to, end);
        // Only a piece that overlaps the range adds to the result. For pieces of 100 and 50 bytes,
        // the range 80 to 120 gives the last 20 bytes of the first and the first 20 of the second;
        // an empty range gives nothing.
        if (first < last) {
            const std::uint64_t skip = first - start;
            result.push_back({piece.memory ? piece.memory + skip : nullptr,
                              piece.memory ? 0 : piece.offset + skip, last - first});
        }
        start = end;
    }
    return result;
}

}  // namespace ardeko::platform
