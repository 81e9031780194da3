// The Wave Buffer type: a data chunk held in a block of its own or as a view of a file
// snapshot. Sizes and offsets are bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "platform/files/file_snapshot.h"
#include "platform/files/safe_write.h"

namespace ardeko {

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

}  // namespace ardeko
