// The Program State: the one set of variables that every window, command and edit
// shares, on the one thread that runs the message loop. There is no document object.
//
// Units. A *unit* is one byte of 8-bit data or one 16-bit sample of 16-bit data. Every
// "position", "length in samples", "mark" and "data size D" below counts units of one
// channel or of all channels as its comment says; byte counts are named "bytes".
// Columns are client x coordinates (signed 16-bit, as the views' arithmetic needs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/change_notice.h"
#include "platform/files/file_snapshot.h"
#include "platform/files/safe_write.h"
#include "platform/files/system.h"
#include "platform/windows/types.h"

namespace ardeko {

using platform::Hwnd;
using platform::Rect;

inline constexpr const char* kNoFileSelected = "No File Selected";

// A data chunk held whole: in a block of its own, or as a view of a file snapshot (an
// opened WaveFile, an Edit Level), which costs memory only for what is read and is copied
// into a block of its own only when an edit changes it in place. A view of a snapshot too
// large to map has no data(): it is read through operator[] and copyOut only. A new block
// leaves the bytes uninitialised (the read fills them at once) and throws std::bad_alloc
// when memory runs out.
class WaveBuffer {
public:
    using Snapshot = std::shared_ptr<const platform::FileSnapshot>;

    WaveBuffer() = default;
    WaveBuffer(WaveBuffer&& other) noexcept
        : block_(std::move(other.block_)), file_(std::move(other.file_)), offset_(other.offset_),
          bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    WaveBuffer& operator=(WaveBuffer&& other) noexcept
    {
        block_ = std::move(other.block_);
        file_ = std::move(other.file_);
        offset_ = other.offset_;
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    explicit WaveBuffer(std::size_t bytes) : block_(allocate(bytes)), bytes_(block_.get()), size_(bytes) {}
    // Bytes [offset, offset + bytes) of the snapshot, which holds them.
    WaveBuffer(Snapshot file, std::uint64_t offset, std::size_t bytes)
        : file_(std::move(file)), offset_(offset),
          bytes_(file_->bytes() ? const_cast<std::uint8_t*>(file_->bytes()) + offset : nullptr), size_(bytes)
    {
    }
    // Null for a view of an unmapped snapshot (and for an empty buffer).
    const std::uint8_t* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // One byte; a view's is read from its file rather than through the mapping, so that
    // scattered reads keep no pages resident.
    std::uint8_t operator[](std::size_t i) const { return file_ ? file_->byteAt(offset_ + i) : bytes_[i]; }
    // Copies bytes [from, from + bytes) into out; a view's are read from its file, so they
    // do not stay resident through the mapping. False when an unmapped view's file cannot
    // be read.
    [[nodiscard]] bool copyOut(std::size_t from, std::uint8_t* out, std::size_t bytes) const
    {
        if (file_ && file_->copyOut(offset_ + from, out, bytes)) return true;
        if (!bytes_) return false;
        std::memcpy(out, bytes_ + from, bytes);
        return true;
    }
    // Hands bytes [from, size()) out in order (to a writer), read as copyOut reads them;
    // the buffer must outlive the source and stay as it is meanwhile.
    platform::DataSource reader(std::size_t from) const
    {
        return [this, at = from](std::uint8_t* out, std::size_t bytes) mutable {
            if (at > size_ || bytes > size_ - at || !copyOut(at, out, bytes)) return false;
            at += bytes;
            return true;
        };
    }
    // The file the bytes are a view of; null for a block of its own.
    const Snapshot& snapshot() const { return file_; }
    void reset() { *this = WaveBuffer(); }
    // The bytes to change in place: a view is copied into a block of its own first.
    // Throws std::bad_alloc when memory runs out, with the buffer as it was.
    std::uint8_t* writableData()
    {
        if (file_) moveToBlock(size_);
        return bytes_;
    }
    // Grows the buffer to bytes, keeping its contents; a large block grows where it lies,
    // without a second copy. False, with the buffer as it was, when memory runs out.
    bool grow(std::size_t bytes)
    {
        if (bytes <= size_) return true;
        if (file_) {
            try {
                moveToBlock(bytes);
            } catch (const std::bad_alloc&) {
                return false;
            }
            return true;
        }
        void* grown = std::realloc(block_.get(), bytes);
        if (!grown) return false;
        (void)block_.release();
        block_.reset(static_cast<std::uint8_t*>(grown));
        bytes_ = block_.get();
        size_ = bytes;
        return true;
    }
    // Shrinks the buffer to bytes, keeping its first bytes; the memory past them is given
    // back where the allocator can (it never moves a large block to do so).
    void shrink(std::size_t bytes)
    {
        if (bytes >= size_) return;
        if (bytes == 0) {
            reset();
            return;
        }
        if (!file_) {
            if (void* shrunk = std::realloc(block_.get(), bytes)) {
                (void)block_.release();
                block_.reset(static_cast<std::uint8_t*>(shrunk));
                bytes_ = block_.get();
            }
        }
        size_ = bytes;
    }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    static std::uint8_t* allocate(std::size_t bytes)
    {
        if (bytes == 0) return nullptr;
        void* p = std::malloc(bytes);
        if (!p) throw std::bad_alloc();
        return static_cast<std::uint8_t*>(p);
    }
    // A block of `bytes` holding the view's bytes in front.
    void moveToBlock(std::size_t bytes)
    {
        std::unique_ptr<std::uint8_t[], Free> block(allocate(bytes));
        // An unmapped file that cannot be read leaves nothing to copy: refused as for memory.
        if (!copyOut(0, block.get(), size_)) throw std::bad_alloc();
        block_ = std::move(block);
        file_.reset();
        bytes_ = block_.get();
        size_ = bytes;
    }
    std::unique_ptr<std::uint8_t[], Free> block_;
    Snapshot file_;
    std::uint64_t offset_ = 0;       // of the view in the file
    std::uint8_t* bytes_ = nullptr;  // into block_, or into the snapshot's mapping
    std::size_t size_ = 0;
};

struct WindowHandles {
    Hwnd main = 0;
    Hwnd compressedView = 0;
    Hwnd expandedView = 0;
    Hwnd expandedScrollBar = 0;
    Hwnd manipControls = 0;
    Hwnd recordButton = 0, playButton = 0, stopButton = 0, rewButton = 0, ffButton = 0,
         setStartButton = 0, revClipButton = 0, loopPlayButton = 0, markBeginButton = 0,
         markEndButton = 0, playMarkedButton = 0, transCursorButton = 0;
    Hwnd attributes = 0;
    Hwnd clipFileWindow = 0;
    Hwnd clipList = 0;
    Hwnd waitWindow = 0;
};

struct CurrentWave {
    // Empty means no WaveFile is open (the "null Wave Buffer").
    WaveBuffer buffer;
    // The WaveFile's bytes as opened, kept while Edit Levels replace the buffer; null when
    // the file had to be read whole (its bytes on disk may then change under us).
    WaveBuffer::Snapshot opened;
    std::uint32_t dataBytes = 0;     // data chunk size in bytes
    std::uint32_t samplingRate = 22050;
    std::uint32_t channels = 1;
    std::uint32_t bitsPerSample = 0;
    std::int32_t sampleFrameCount = 0;  // units of one channel
    std::uint32_t totalTenths = 0;      // T10, kept for the ruler labels
    std::uint32_t lengthSeconds = 0;  // 32 bits, so files of more than 18 hours keep their length
    std::uint16_t lengthTenths = 0;
    std::uint32_t lengthInSamples = 0;  // L, units of one channel
    std::string path;
    std::string displayedName = kNoFileSelected;
    std::string chosenTitle = kNoFileSelected;
    std::string previousPath;
    std::int64_t measuredFileSize = 0;  // bytes; 64 bits so files over 2 GB measure right
    std::uint32_t expandedStartOffset = 0;  // units of all channels into the buffer

    bool isOpen() const { return !buffer.empty(); }
    // The file to read the WaveFile as opened from: its snapshot, else the file itself.
    std::string openedFile() const { return opened ? opened->path() : path; }
    // D: the data size in units (bytes / 2 for 16-bit data, an odd last byte ignored).
    std::uint32_t dataUnits() const { return bitsPerSample == 16 ? dataBytes / 2 : dataBytes; }
    std::uint32_t unitBytes() const { return bitsPerSample == 16 ? 2 : 1; }
};

struct Marks {
    bool positionIndicated = false;
    bool beginMarked = false;
    bool markedArea = false;
    std::uint32_t beginMark = 0;
    std::uint32_t endMark = 0;
    std::uint32_t playStart = 0;
    std::int64_t markedAreaSize = 0;  // units of all channels; past 2^31 in a file over 2 GB
    std::int16_t indicatedColumn = 0;
    // 64 bits, like the scroll position: the view must reach the end of any WAVE file.
    std::int64_t scrollStepCount = 0;    // N
    std::int64_t expandedScrollMax = 0;  // in scroll units, see ViewState::scrollPosition
    std::int32_t insertionPosition = 0;
    std::int32_t mixingPosition = 0;
    // The zoom windows' working marks: positions, signed as a drag may move them below 0,
    // and 64 bits so that a mark past 2^31 stays itself.
    std::int64_t zoomedBegin = 0, zoomedEnd = 0;
};

struct EditLevels {
    std::int16_t count = 0;
    std::string levelFile[3];
    bool unaltered = true;
};

struct Activity {
    bool playing = false;
    std::uint16_t mciDevice = 0;
    std::uint16_t timerInUse = 0;
    std::uint16_t playTimerId = 0;
    bool bufferPlayback = false;
    std::int16_t busyDepth = 0;
    int savedCursor = 0;
    bool recording = false;
    bool zoomLeft = false;
    bool zoomRight = false;
    bool clipAreaPlaying = false;
    bool playingMarked = false;
    bool looping = false;                // the running playback is a Loop Play pass
    bool resumeAfterStep = false;        // Rew or FF stopped the play: restart from the new position
};

struct ClipAreaBuffers {
    WaveBuffer playback;  // the ClipArea playback buffer
    std::uint32_t playbackRate = 0;
};

struct ClipFileState {
    std::string selectedClipAreaPath;
    std::string clipAreaDirectory;
    std::string clipFilePath;
    std::string caption = "ClipFile Window";
    bool saved = true;
    // Names of the open ClipFile that match several ClipArea files differing only in case:
    // not listed, but written back with the list so that the ClipFile keeps them.
    std::vector<std::string> ambiguousNames;
};

// The derived numbers of the views, written only by RecomputeViewGeometry.
struct ViewGeometry {
    double progressPixelsPerTick = 0.0;
    std::uint32_t compressedBytesPerColumn = 0;
    std::uint32_t expandedSpan = 0;     // V
    std::uint32_t scrollStepSize = 0;   // Z
    std::int32_t tickSpan = 0;          // K
};

// The parts of the views that show waveform (the Compressed View's strip above its time
// scale, the Expanded View above its scroll bar), and the position cursor at the start.
inline constexpr Rect kCompressedWaveArea{0, 0, 633, 50};
inline constexpr Rect kExpandedDrawingArea{0, 0, 633, 140};
inline constexpr Rect kCursorAtStart{29, 0, 31, 30};

// Paint modes, rectangles and columns of the Compressed and Expanded Views.
struct ViewState {
    // Compressed View
    bool progressPaint = false;
    bool cursorPaint = false;
    Rect cursorRect = kCursorAtStart;
    std::int16_t progressOrigin = 31;
    std::int16_t progressBase = 32;
    std::int16_t progressTicks = 0;
    Rect progressRect{};
    std::int16_t compressedBeginColumn = 0;
    std::int16_t compressedEndColumn = 0;
    Rect compressedBand{0, 0, 0, 30};

    // Expanded View
    bool lineOnlyPaint = false;
    // P, in hundredths of a second of 8-bit data; the scroll range is 0..scrollRangeMax,
    // 0..0 with no WaveFile. The scroll bar shows both scaled (setExpandedScrollRange).
    std::int64_t scrollPosition = 0;
    std::int64_t scrollRangeMax = 0;
    std::int16_t beginColumn = 0, endColumn = 0;
    std::int16_t beginLineX = 0, endLineX = 0;
    Rect expandedBand{0, 0, 0, 124};
    Rect indicatedLine[2] = {{0, 0, 0, 124}, {0, 0, 0, 124}};
    bool dragging = false, draggingBegin = false;
    bool beginGrabbable = false, endGrabbable = false;
    // Units into the buffer: the last at which the walk may start a column, and where the
    // last paint stopped. 64 bits, as a file of 8-bit data may hold more than 2^31 units.
    std::int64_t lastDrawOffset = 0;
    std::uint64_t drawPointer = 0;
};

struct ProgramState {
    WindowHandles windows;
    CurrentWave wave;
    Marks marks;
    EditLevels edits;
    Activity activity;
    ClipAreaBuffers clips;
    ClipFileState clipFile;
    ViewGeometry geometry;
    ViewState view;
};

// The one instance, for the life of the process.
ProgramState& state();
// Back to the initial values, with every piece of ownedState (tests start each case from
// here).
void resetProgramState();

// Puts a piece of state back to its initial value on resetProgramState().
void registerStateReset(void (*reset)());

// The one instance of a piece of state that a window or feature owns, kept in the folder
// that owns it and reset with the Program State. The owner wraps it in an accessor of its
// own (`Recorder& recorder() { return ownedState<Recorder>(); }`).
template <class T>
T& ownedState()
{
    static T instance;
    static const bool registered = (registerStateReset([] { instance = T{}; }), true);
    (void)registered;
    return instance;
}

// Clears the marks and the scroll state after a load, a reload or a close, and announces
// it: the Loop Play and recording read-outs go back to zero, and the views clear their
// paint modes, mark columns and every view rectangle.
void resetViewState();
// Removes both marks and announces it: the views erase the two Marked Area bands, and
// the Compressed View repaints over its progress strip what `then` says.
void clearMarkedAreaState(AfterClear then = AfterClear::Nothing);
// Frees the current Wave Buffer and the ClipArea playback buffer.
void releaseWaveBuffers();
// Sample frame count, length seconds and tenths, and length in samples from the data
// size, the channel count and the sampling rate.
void deriveLength();

}  // namespace ardeko
