#include "platform/sound/midi_file.h"

#include <cstring>
#include <span>

namespace ardeko::platform {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr int kLongestNumber = 4;  // bytes of a variable-length number

// Reads forward through bytes; every read fails rather than pass the end.
class Reader {
public:
    explicit Reader(Bytes bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size() - at_; }
    bool atEnd() const { return at_ == bytes_.size(); }

    bool byte(std::uint8_t& value)
    {
        if (atEnd()) return false;
        value = bytes_[at_++];
        return true;
    }
    bool bigEndian(int count, std::uint32_t& value)
    {
        if (left() < static_cast<std::size_t>(count)) return false;
        value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | bytes_[at_++];
        return true;
    }
    bool variableLength(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < kLongestNumber; ++i) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            value = value << 7 | (b & 0x7Fu);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    bool skip(std::size_t count)
    {
        if (left() < count) return false;
        at_ += count;
        return true;
    }
    bool take(std::size_t count, Bytes& part)
    {
        if (left() < count) return false;
        part = bytes_.subspan(at_, count);
        at_ += count;
        return true;
    }
    bool tag(const char* expected)
    {
        if (left() < 4 || std::memcmp(bytes_.data() + at_, expected, 4) != 0) return false;
        at_ += 4;
        return true;
    }

private:
    Bytes bytes_;
    std::size_t at_ = 0;
};

struct Chunk {
    char id[4];
    Bytes body;
};

bool readChunk(Reader& in, Chunk& chunk)
{
    Bytes id;
    std::uint32_t length = 0;
    if (!in.take(4, id) || !in.bigEndian(4, length)) return false;
    for (int i = 0; i < 4; ++i) {
        if (id[i] > 0x7F) return false;  // the synthesizer refuses a non-ASCII id
        chunk.id[i] = static_cast<char>(id[i]);
    }
    return length <= kLargestChunk && in.take(length, chunk.body);
}

// A meta event whose data has a fixed length, and that length.
int fixedMetaLength(std::uint8_t type)
{
    switch (type) {
    case 0x2F: return 0;  // End of Track
    case 0x51: return 3;  // Set Tempo
    case 0x54: return 5;  // SMPTE Offset
    case 0x58: return 4;  // Time Signature
    case 0x59: return 2;  // Key Signature
    default: return -1;
    }
}

// Data bytes after a channel status.
int channelDataBytes(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The events up to End of Track, or to the end of the track when it has none; what
// follows End of Track is skipped unread.
bool trackIsSound(Bytes track)
{
    Reader in(track);
    std::uint8_t runningStatus = 0;  // 0: none, as at the start and after sysex or meta
    while (!in.atEnd()) {
        std::uint32_t delta = 0;
        std::uint8_t status = 0;
        if (!in.variableLength(delta) || !in.byte(status)) return false;
        if (status < 0x80) {
            if (runningStatus == 0) return false;
            // The byte read was the first data byte.
            if (!in.skip(static_cast<std::size_t>(channelDataBytes(runningStatus) - 1))) return false;
            continue;
        }
        if (status < 0xF0) {
            runningStatus = status;
            if (!in.skip(static_cast<std::size_t>(channelDataBytes(status)))) return false;
            continue;
        }
        runningStatus = 0;
        std::uint32_t length = 0;
        if (status == 0xF0) {
            if (!in.variableLength(length) || !in.skip(length)) return false;
        } else if (status == 0xFF) {
            std::uint8_t type = 0;
            if (!in.byte(type) || !in.variableLength(length) || !in.skip(length)) return false;
            const int fixed = fixedMetaLength(type);
            if (fixed >= 0 && length != static_cast<std::uint32_t>(fixed)) return false;
            if (type == 0x2F) return true;
        } else {
            return false;  // system common and real-time messages have no place in a file
        }
    }
    return true;
}

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kHeaderChunkBytes = kChunkHeaderBytes + 6;

// The header chunk and the counted tracks, each copied whole with its chunk header.
std::optional<std::vector<std::uint8_t>> soundStandardMidi(Bytes file)
{
    Reader in(file);
    std::uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    if (!in.tag("MThd") || !in.bigEndian(4, headerLength) || headerLength != 6 ||
        !in.bigEndian(2, format) || !in.bigEndian(2, tracks) || !in.bigEndian(2, division))
        return std::nullopt;
    if (format > 2 || tracks == 0 || division == 0 || (division & 0x8000) != 0) return std::nullopt;

    std::vector<std::uint8_t> playable(file.begin(), file.begin() + kHeaderChunkBytes);
    std::uint32_t found = 0;
    while (found < tracks) {
        Chunk chunk;
        if (!readChunk(in, chunk)) return std::nullopt;
        if (std::memcmp(chunk.id, "MTrk", 4) != 0) continue;
        if (!trackIsSound(chunk.body)) return std::nullopt;
        playable.insert(playable.end(), chunk.body.data() - kChunkHeaderBytes,
                        chunk.body.data() + chunk.body.size());
        ++found;
    }
    return playable;
}

std::uint32_t littleEndian32(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The "data" chunk of a RIFF MIDI file; nullopt when there is none within the file.
std::optional<Bytes> riffMidiData(Bytes file)
{
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "RMID", 4) != 0)
        return std::nullopt;
    std::size_t at = 12;
    while (at <= file.size() && file.size() - at >= 8) {
        const std::uint32_t size = littleEndian32(file.data() + at + 4);
        const std::size_t body = at + 8;
        if (size > file.size() - body) return std::nullopt;
        if (std::memcmp(file.data() + at, "data", 4) == 0) return file.subspan(body, size);
        at = body + size + size % 2;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> playableMidiData(const std::uint8_t* data,
                                                          std::size_t size)
{
    if (data == nullptr || size == 0) return std::nullopt;
    const Bytes file(data, size);
    return soundStandardMidi(riffMidiData(file).value_or(file));
}

}  // namespace ardeko::platform
