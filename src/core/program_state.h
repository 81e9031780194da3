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
    Hwnd loopPlay = 0;
    Hwnd record = 0;
    Hwnd rate11Button = 0, rate22Button = 0, rate44Button = 0, stereoCheck = 0,
         bits16Check = 0, recRecordButton = 0, recPlayButton = 0, recStopButton = 0,
         recCloseSaveButton = 0, recCloseDeleteButton = 0;
    Hwnd recordWave = 0;
    Hwnd recordWaveScrollBar = 0;
    Hwnd midiPanel = 0;
    Hwnd midiOpenButton = 0, midiPlayButton = 0, midiDeleteButton = 0, midiStopButton = 0,
         midiCloseButton = 0;
    Hwnd volumeSlider = 0;
    Hwnd volumeScrollBar = 0, volumeOkButton = 0, volumeCancelButton = 0;
    Hwnd waitWindow = 0;
    Hwnd zoomLeft = 0;
    Hwnd zoomRight = 0;
    Hwnd zoomControls = 0;
    Hwnd zoomPlayMarkedButton = 0, zoomStopButton = 0, zoomOkButton = 0, zoomCancelButton = 0;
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

// A sound played from memory (Rev Clip): its bytes stay here, unmoved, until the output
// reports that it is done.
struct BufferOutput {
    std::uint16_t handle = 0;  // the waveform output playing block; 0 for none
    platform::PcmFormat format;
    WaveBuffer block;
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

struct RecordingDefaults {
    std::int16_t channels = 1;
    std::uint32_t samplingRate = 11025;
    std::int16_t bits = 8;
};

// Loop Play's time values.
struct LoopTimes {
    std::uint32_t totalTenths = 0;
    double elapsed = 0.0;
    std::uint32_t remaining = 0;
    std::uint16_t minutes = 0, seconds = 0, tenths = 0;
    std::uint32_t passes = 0;  // Loop Play passes completed
};

// The zoom windows' mark lines. A band is the part of the Marked Area that falls in the
// window: from the begin line to the right edge on the left, from the left edge to just
// past the end line on the right. The zoomed marks themselves are in Marks.
struct ZoomState {
    Rect leftBand{157, 0, 316, 331};
    Rect rightBand{0, 0, 157, 331};
    bool leftDragging = false, rightDragging = false;
    bool beginMoved = false, endMoved = false;
    bool leftRequest = false, rightRequest = false;  // which mark the visibility test tests
};

// The Adjust Volume window: what it shows and what its OK will do.
enum class VolumeMode { None, Increase, Decrease };
struct VolumeState {
    std::int16_t percentage = 0;  // 0..100, the scroll bar's position
    VolumeMode mode = VolumeMode::None;
    bool clipAreaTarget = false;  // else the current WaveFile
    // The next paint draws the label or the bitmap, and clears its flag.
    bool increaseLabel = false, decreaseLabel = false, bitmap = false;
};

// The MIDI Control Panel's file and sequencer.
struct MidiState {
    std::uint16_t deviceId = 0;
    bool playing = false;
    bool noFile = true;
    std::string fileName = kNoFileSelected;  // the title the panel shows
    std::string status = "Stopped";
    std::string filePath;
    std::string fileTitle;
};

// The Record window's read-outs: the "Time Elapsed:" fields and the "Samples:" count.
struct RecordCounters {
    std::uint16_t hours = 0, minutes = 0, seconds = 0;  // minutes are not reduced modulo 60
    std::uint32_t samples = 0;  // units of all channels
};

// The Record WaveFile window and its recorded-waveform strip.
struct Recorder {
    bool busy = false;          // its device records or plays; most commands wait
    bool windowOpen = false;    // from the Record button to Close / Save or Close / Delete
    bool readoutReset = false;  // the next read-out drawing shows zeros
    bool fileWritten = false;   // this session wrote the recording path
    bool savedUnread = false;   // the recording was saved but could not be read back
    bool takeUnsaved = false;   // its save failed: the open device holds the only copy
    std::uint32_t chosenRate = 0;      // becomes the sampling rate when a recording starts
    platform::PcmFormat format{};      // what the next recording records
    std::string path;                  // chosen with "Record WaveFile As"
    std::string title;
    std::uint32_t stripStartOffset = 0;  // units of all channels at the strip's left edge
    std::int16_t stripScrollPos = 0;     // hundredths of a second
    std::int16_t stripScrollMin = 0, stripScrollMax = 0;
    std::uint32_t recordedLength = 0;    // whole tenths of the last recording, in frames
    platform::Rgb indicator{128, 128, 128};
};

struct ProgramState {
    WindowHandles windows;
    CurrentWave wave;
    Marks marks;
    EditLevels edits;
    Activity activity;
    ClipAreaBuffers clips;
    BufferOutput bufferOutput;
    ClipFileState clipFile;
    RecordingDefaults recordingDefaults;
    LoopTimes loop;
    RecordCounters recordCounters;
    Recorder recorder;
    MidiState midi;
    ZoomState zoom;
    VolumeState volume;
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

// Clears the marks, the scroll state and the Loop Play and recording read-outs after a
// load, a reload or a close, and announces it: the views clear their paint modes, mark
// columns and every view rectangle.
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
