#include "platform/safe_write.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/prompter.h"
#include "platform/system.h"

namespace ardeko::platform {

namespace {

std::optional<DiskFault> diskFault;

bool faultIs(DiskFault::Kind kind) { return diskFault && diskFault->kind == kind; }

// A file being written, with the count of bytes the disk seam measures.
class OutputFile {
public:
    OutputFile() = default;
    explicit OutputFile(int fd) : fd_(fd) {}
    ~OutputFile() { closeFile(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    bool write(const std::uint8_t* data, std::size_t bytes)
    {
        if (diskFault && (faultIs(DiskFault::Kind::FailAfterBytes) || faultIs(DiskFault::Kind::NoSpace))) {
            const std::uint64_t room = diskFault->afterBytes > written_ ? diskFault->afterBytes - written_ : 0;
            if (bytes > room) {
                if (room > 0) writeAll(data, static_cast<std::size_t>(room));  // what still fitted
                errno = faultIs(DiskFault::Kind::NoSpace) ? ENOSPC : EIO;
                return false;
            }
        }
        return writeAll(data, bytes);
    }

    bool sync()
    {
        if (faultIs(DiskFault::Kind::FailFsync)) {
            errno = EIO;
            return false;
        }
        return ::fsync(fd_) == 0;
    }

    bool closeFile()
    {
        if (fd_ < 0) return true;
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    bool writeAll(const std::uint8_t* data, std::size_t bytes)
    {
        while (bytes > 0) {
            const ssize_t n = ::write(fd_, data, bytes);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (n == 0) return false;
            data += n;
            bytes -= static_cast<std::size_t>(n);
            written_ += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    int fd_ = -1;
    std::uint64_t written_ = 0;
};

bool renameFile(const std::string& from, const std::string& to)
{
    if (faultIs(DiskFault::Kind::FailRename)) {
        errno = EIO;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the finished file goes: the file a symbolic link names, so the link survives.
std::string resolvedTarget(const std::string& path)
{
    struct stat link{};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

void syncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // best effort: the data itself is already on disk
    ::close(fd);
}

// A new file in a directory, hidden and uniquely named after the target; removed unless
// it has been renamed into place.
class TemporaryFile {
public:
    TemporaryFile(const std::string& directory, const std::string& target)
    {
        // Short enough that a long target name still leaves room for the suffix.
        path_ = directory + "/." + baseNameOf(target).substr(0, 200) + ".XXXXXX";
        const bool refused = faultIs(DiskFault::Kind::ReadOnlyDirectory) && directory == directoryOf(target);
        const int fd = refused ? -1 : ::mkstemp(path_.data());
        error_ = refused ? EACCES : errno;
        file_ = std::make_unique<OutputFile>(fd);
        created_ = fd >= 0;
    }
    ~TemporaryFile()
    {
        file_->closeFile();
        if (created_ && !committed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool created() const { return created_; }
    // Why it could not be created.
    int error() const { return error_; }
    OutputFile& file() { return *file_; }
    const std::string& path() const { return path_; }

    // Flushes and closes the file; it stays where it is.
    bool finish() { return file_->sync() && file_->closeFile(); }

    bool renameOver(const std::string& target)
    {
        if (!renameFile(path_, target)) return false;
        committed_ = true;
        return true;
    }

private:
    std::string path_;
    std::unique_ptr<OutputFile> file_;
    bool created_ = false;
    int error_ = 0;
    bool committed_ = false;
};

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Writes `bytes` bytes from the source into the file, a chunk at a time.
bool copyInto(OutputFile& file, std::uint64_t bytes, const DataSource& source)
{
    std::vector<std::uint8_t> chunk;
    try {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, bytes)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::uint64_t left = bytes; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkBytes));
        if (!source(chunk.data(), n) || !file.write(chunk.data(), n)) return false;
        left -= n;
    }
    return true;
}

// The bytes of a file from its start, as a source.
DataSource readerOf(int fd)
{
    return [fd, at = std::uint64_t{0}](std::uint8_t* buffer, std::size_t bytes) mutable {
        std::size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(fd, buffer + got, bytes - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        at += bytes;
        return true;
    };
}

// Overwrites the target in place with `bytes` bytes of the source and cuts it to that size.
bool overwriteInPlace(const std::string& target, std::uint64_t bytes, const DataSource& source)
{
    OutputFile file(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    return file.isOpen() && copyInto(file, bytes, source) &&
           ::ftruncate(file.fd(), static_cast<off_t>(bytes)) == 0 && file.sync() && file.closeFile();
}

// A complete copy of what the source gives, in the private temporary directory, open for
// reading; -1 when it cannot be made.
class PrivateCopy {
public:
    PrivateCopy(const std::string& target, std::uint64_t bytes, const DataSource& source)
    {
        const std::string directory = tempDirectory();
        if (directory.empty()) return;
        temporary_ = std::make_unique<TemporaryFile>(directory, target);
        if (!temporary_->created() || !copyInto(temporary_->file(), bytes, source) ||
            !temporary_->finish())
            return;
        fd_ = ::open(temporary_->path().c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~PrivateCopy()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    bool made() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    std::unique_ptr<TemporaryFile> temporary_;  // removed with the copy
    int fd_ = -1;
};

// The fallback for a target that cannot be replaced by a rename: the new bytes are made
// complete in the private directory first, and the old bytes are kept there too, so a
// failure part way through the overwrite can put them back.
WriteResult writeInPlace(const std::string& target, std::uint64_t oldBytes, std::uint64_t bytes,
                         const DataSource& source)
{
    if (::access(target.c_str(), W_OK) != 0) return WriteResult::CannotCreate;
    const PrivateCopy fresh(target, bytes, source);
    if (!fresh.made()) return WriteResult::WriteFailed;
    const int oldFd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (oldFd < 0) return WriteResult::WriteFailed;
    const PrivateCopy old(target, oldBytes, readerOf(oldFd));
    ::close(oldFd);
    if (!old.made()) return WriteResult::WriteFailed;
    if (overwriteInPlace(target, bytes, readerOf(fresh.fd()))) return WriteResult::Written;
    overwriteInPlace(target, oldBytes, readerOf(old.fd()));
    return WriteResult::WriteFailed;
}

}  // namespace

WriteResult writeFileReplacing(const std::string& path, std::uint64_t bytes, const DataSource& source)
{
    if (path.empty() || path.back() == '/') return WriteResult::CannotCreate;
    const std::string target = resolvedTarget(path);
    struct stat existing{};
    const bool existed = ::stat(target.c_str(), &existing) == 0;
    // A directory or a device at the path is not a file we may replace.
    if (existed && !S_ISREG(existing.st_mode)) return WriteResult::CannotCreate;
    const auto oldBytes = static_cast<std::uint64_t>(existed ? existing.st_size : 0);
    // A rename would leave the other names of the file with the old bytes.
    if (existed && existing.st_nlink > 1) return writeInPlace(target, oldBytes, bytes, source);

    TemporaryFile file(directoryOf(target), target);
    if (!file.created()) {
        const int error = file.error();
        if (existed && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(target, oldBytes, bytes, source);
        return WriteResult::CannotCreate;
    }
    const mode_t mode = existed ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(file.file().fd(), mode) != 0 || !copyInto(file.file(), bytes, source) ||
        !file.finish() || !file.renameOver(target))
        return WriteResult::WriteFailed;
    syncDirectory(directoryOf(target));
    return WriteResult::Written;
}

bool deleteFileOrReport(const std::string& path)
{
    const bool refused = faultIs(DiskFault::Kind::ReadOnlyDirectory) && ::access(path.c_str(), F_OK) == 0;
    if (refused) errno = EACCES;
    if (!refused && (::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR))
        return true;
    const std::string reason = std::strerror(errno);
    messageBeep();
    messageBox("Error Deleting File", "Cannot delete " + path + ": " + reason + ".", Icon::Error);
    return false;
}

void overrideDiskFault(std::optional<DiskFault> fault) { diskFault = fault; }

}  // namespace ardeko::platform
