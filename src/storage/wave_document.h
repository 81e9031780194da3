// The current WaveFile as a document: its Wave Buffer, Wave Format, length values, paths
// and names, its marks and Marked Area, and its Edit Levels. The program holds one; it is
// the only thing that changes them. Views, edits, clips and the recorder read it and ask
// it to change; the operation that asked announces what changed through the change
// notice (clearing the marks announces itself).
//
// Units. A *unit* is one byte of 8-bit data or one 16-bit sample of 16-bit data. Every
// "position", "length in samples", "mark" and "data size D" below counts units of one
// channel or of all channels as its comment says; byte counts are named "bytes".
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/change_notice.h"
#include "core/wave_buffer.h"

namespace ardeko {

inline constexpr const char* kNoFileSelected = "No File Selected";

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

class WaveDocument {
public:
    const CurrentWave& wave() const { return wave_; }
    const Marks& marks() const { return marks_; }
    const EditLevels& edits() const { return edits_; }

    // --- The data and its format --------------------------------------------------------
    void setFormat(std::uint32_t channels, std::uint32_t bitsPerSample);
    void setSamplingRate(std::uint32_t rate) { wave_.samplingRate = rate; }
    // The data now current: its buffer and the data chunk's size in bytes.
    void setData(WaveBuffer buffer, std::uint32_t dataBytes);
    void setDataBytes(std::uint32_t bytes) { wave_.dataBytes = bytes; }
    // The buffer for an edit that changes it where it lies (grows, shrinks, maps the
    // result, writes in place); the edit announces what it changed.
    WaveBuffer& bufferToChange() { return wave_.buffer; }
    void freeBuffer() { wave_.buffer.reset(); }
    // The recording's sound goes: no data, no frames, the rate the next take records at.
    void clearForRecording(std::uint32_t samplingRate);
    // Sample frame count, length seconds and tenths, and length in samples from the data
    // size, the channel count and the sampling rate.
    void deriveLength();
    // What a recording holds so far, as the Record window counts it.
    void setRecordedFrames(std::int32_t frames) { wave_.sampleFrameCount = frames; }
    void setRecordedLength(std::uint32_t seconds, std::uint16_t tenths);
    // The bytes as opened stay readable from the buffer's snapshot (or are forgotten).
    void keepOpenedBytes() { wave_.opened = wave_.buffer.snapshot(); }
    void forgetOpenedBytes() { wave_.opened.reset(); }

    // --- Paths and names ----------------------------------------------------------------
    void setPath(std::string path) { wave_.path = std::move(path); }
    // The path before a File, Open WaveFile or Save As choice, for when it fails.
    void rememberPath() { wave_.previousPath = wave_.path; }
    void restorePreviousPath() { wave_.path = wave_.previousPath; }
    void setChosenTitle(std::string title) { wave_.chosenTitle = std::move(title); }
    void setDisplayedName(std::string name) { wave_.displayedName = std::move(name); }
    void setMeasuredFileSize(std::int64_t bytes) { wave_.measuredFileSize = bytes; }
    // Where the Expanded View's walk starts, in units of all channels into the buffer.
    void setExpandedStartOffset(std::uint32_t units) { wave_.expandedStartOffset = units; }

    // --- Marks --------------------------------------------------------------------------
    // The position the user clicked, at a view column.
    void indicateAt(std::int16_t column);
    void dropIndication() { marks_.positionIndicated = false; }
    void setPlayStart(std::uint32_t position) { marks_.playStart = position; }
    void setBeginMark(std::uint32_t position) { marks_.beginMark = position; }
    void setEndMark(std::uint32_t position) { marks_.endMark = position; }
    void setMarkedAreaSize(std::int64_t units) { marks_.markedAreaSize = units; }
    // The begin mark is set: the indication becomes it.
    void beginMarkSet();
    // The Marked Area is complete: the indication becomes its end.
    void completeMarkedArea();
    void dropBeginMark() { marks_.beginMarked = false; }
    void setScrollStepCount(std::int64_t steps) { marks_.scrollStepCount = steps; }
    void setExpandedScrollMax(std::int64_t maximum) { marks_.expandedScrollMax = maximum; }
    void setInsertionPosition(std::int32_t position) { marks_.insertionPosition = position; }
    void setMixingPosition(std::int32_t position) { marks_.mixingPosition = position; }
    void setZoomedMarks(std::int64_t begin, std::int64_t end);

    // Clears the marks and the scroll state (resetViewState announces it).
    void resetMarks();
    // Removes both marks and announces it: the views erase the two Marked Area bands, and
    // the Compressed View repaints over its progress strip what `then` says.
    void clearMarkedArea(AfterClear then = AfterClear::Nothing);

    // --- Edit Levels --------------------------------------------------------------------
    void setEditLevelCount(std::int16_t count) { edits_.count = count; }
    void forgetEditLevels() { edits_ = EditLevels{}; }
    void setLevelFile(int level, std::string path) { edits_.levelFile[level - 1] = std::move(path); }
    void setUnaltered(bool unaltered) { edits_.unaltered = unaltered; }

private:
    CurrentWave wave_;
    Marks marks_;
    EditLevels edits_;
    friend struct WaveDocumentTestAccess;  // tests set up a state directly
};

// The program's one document, reset with the Program State.
WaveDocument& document();

// Reads the file as the current WaveFile: its data, size, rate, channels and bits become
// current. A file that is not a WAVE file, or whose format is refused, closes the
// document; a block that cannot be had closes the current WaveFile; a format read before
// the data failed stays current. False after a failure, which has been told.
bool loadDocument(const std::string& path);

// Frees the current Wave Buffer and leaves every view showing "No File Selected"; the
// ClipFile list goes with the WaveFile. Does nothing when no WaveFile is open.
void closeCurrentWaveFile();

// Closes the current WaveFile and the ClipFile list with it; the list goes even when no
// WaveFile was open.
void closeWithClipFileList();

// What a read that was to make a file current does when the file is unusable: removes
// the marks, closes the current WaveFile and repaints every view as empty, whether or not
// a WaveFile was open. The ClipFile list goes with an open WaveFile, and whenever asked.
void closeDocument(bool clipFileListGoes = false);

// Clears the marks and the scroll state after a load, a reload or a close, and announces
// it: the Loop Play and recording read-outs go back to zero, and the views clear their
// paint modes, mark columns and every view rectangle.
void resetViewState();
// Frees the current Wave Buffer and the ClipArea playback buffer.
void releaseWaveBuffers();

}  // namespace ardeko
