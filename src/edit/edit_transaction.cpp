#include "edit/edit_transaction.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "core/change_notice.h"
#include "core/wait_window.h"
#include "storage/wave_columns.h"
#include "storage/edit_levels.h"
#include "storage/wave_file.h"
#include "storage/wave_document.h"

namespace ardeko {

std::uint32_t IndicatedPosition()
{
    const std::uint32_t position =
        document().marks().beginMarked ? document().marks().beginMark : ColumnToPosition(document().marks().indicatedColumn);
    return std::min(position, document().wave().lengthInSamples);
}

void ShowEditWait(std::uint64_t bytes, std::uint64_t threshold)
{
    if (bytes >= threshold) ShowWaitWindow(WaitMessage::ModifiedWaveFile);
}

bool BeginEdit() { return openNextEditLevel(); }

std::string editSourceFile()
{
    const int level = document().edits().count;
    return level <= 1 ? document().wave().openedFile() : document().edits().levelFile[level - 2];
}

std::string editTargetFile()
{
    return document().edits().count >= 1 ? document().edits().levelFile[document().edits().count - 1] : std::string();
}

namespace {

// After the level's file is written, or not.
bool concludeCommit(bool written)
{
    if (written) {
        setWaveFileAltered(true);
        return true;
    }
    // Counting a failed write as an edit would offer Undo and Save New over a level file
    // that does not hold it. The Wave Buffer may already hold the result (or nothing), so
    // the state before the edit is read back; the menu is as it was.
    const std::string source = editSourceFile();
    AbandonEdit();
    ReloadWaveFileState(source);
    return false;
}

// Runs a result's source on a thread of its own, a few pieces ahead of the writer, so that
// reading and computing the result overlap writing it.
class ReadAhead {
public:
    ReadAhead(const platform::DataSource& source, std::uint64_t bytes) : source_(source), left_(bytes)
    {
        for (Slot& slot : slots_) slot.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, bytes)));
        producer_ = std::thread([this] { produce(); });
    }
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        producer_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    bool take(std::uint8_t* out, std::size_t bytes)
    {
        while (bytes > 0) {
            Slot& slot = slots_[current_];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return slot.full; });
            }
            if (slot.failed) return false;
            const std::size_t n = std::min(bytes, slot.size - taken_);
            std::memcpy(out, slot.bytes.data() + taken_, n);
            taken_ += n;
            out += n;
            bytes -= n;
            if (taken_ == slot.size) {
                {
                    const std::lock_guard lock(mutex_);
                    slot.full = false;
                }
                changed_.notify_all();
                taken_ = 0;
                current_ = (current_ + 1) % kSlots;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
    static constexpr std::size_t kSlots = 3;
    struct Slot {
        std::vector<std::uint8_t> bytes;
        std::size_t size = 0;
        bool full = false;
        bool failed = false;
    };

    void produce()
    {
        for (std::size_t i = 0;; i = (i + 1) % kSlots) {
            Slot& slot = slots_[i];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || !slot.full; });
                if (stopping_) return;
            }
            // Past the end the writer is refused rather than left waiting.
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(slot.bytes.size(), left_));
            const bool made = n > 0 && source_(slot.bytes.data(), n);
            left_ -= n;
            {
                const std::lock_guard lock(mutex_);
                slot.size = n;
                slot.failed = !made;
                slot.full = true;
            }
            changed_.notify_all();
            if (!made) return;
        }
    }

    const platform::DataSource& source_;
    std::uint64_t left_;  // the producer's alone
    std::array<Slot, kSlots> slots_;
    std::size_t current_ = 0, taken_ = 0;  // the writer's alone
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread producer_;
};

// The result written through a ReadAhead where its memory and thread can be had, else as
// it comes.
bool writeResult(const platform::DataSource& result, std::uint32_t bytes, std::uint32_t samplesPerSecond)
{
    const CurrentWave& w = document().wave();
    std::unique_ptr<ReadAhead> ahead;
    try {
        ahead = std::make_unique<ReadAhead>(result, bytes);
    } catch (const std::exception&) {  // bad_alloc, or system_error when no thread starts
        return WriteWaveFile(editTargetFile(), result, bytes, samplesPerSecond, w.channels, w.bitsPerSample);
    }
    const platform::DataSource taken = [&ahead](std::uint8_t* out, std::size_t n) { return ahead->take(out, n); };
    return WriteWaveFile(editTargetFile(), taken, bytes, samplesPerSecond, w.channels, w.bitsPerSample);
}

}  // namespace

bool CommitEdit(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t samplesPerSecond)
{
    const bool written = WriteWaveFile(editTargetFile(), data, bytes, samplesPerSecond,
                                       document().wave().channels, document().wave().bitsPerSample);
    // The level's file holds the result now: its pages take the block's place.
    if (written && data == document().wave().buffer.data()) mapWrittenWaveFile(editTargetFile(), bytes, document().bufferToChange());
    return concludeCommit(written);
}

bool CommitEditFrom(const platform::DataSource& result, std::uint32_t bytes,
                    std::uint32_t samplesPerSecond)
{
    const bool written = writeResult(result, bytes, samplesPerSecond);
    // The buffer still holds the state before the edit: the level's file takes its place,
    // read whole where it cannot be mapped.
    if (written && !mapWrittenWaveFile(editTargetFile(), bytes, document().bufferToChange()))
        ReloadWaveFileState(editTargetFile(), editSourceFile());
    return concludeCommit(written);
}

void AbandonEdit()
{
    WaveDocument& doc = document();
    if (doc.edits().count > 0) doc.setEditLevelCount(static_cast<std::int16_t>(doc.edits().count - 1));
}

void reportLowOnMemory()
{
    ReportMessage("System Low On Memory",
                  "Your system does not have enough memory to perform this task.  Quit one or "
                  "more active applications to free memory and try again.",
                  platform::Icon::Information, Beep::Yes);
}

bool makeWaveBufferWritable()
{
    try {
        document().bufferToChange().writableData();
        return true;
    } catch (const std::bad_alloc&) {
        reportLowOnMemory();
        return false;
    }
}

void RepaintAfterEdit()
{
    const auto frames = static_cast<std::uint32_t>(document().wave().sampleFrameCount);
    announce(ChangeNotice{.change = Change::SamplesChanged, .from = 0, .to = frames});
}

}  // namespace ardeko
