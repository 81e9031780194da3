#include "platform/files/safe_write.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/system.h"
#include "platform/files/testing.h"

namespace ardeko::platform {

namespace {

std::optional<DiskFault> diskFault;
bool unnamedFilesAvailable = true;

bool faultIs(DiskFault::Kind kind) { return diskFault && diskFault->kind == kind; }

// A file being written, with the count of bytes the disk seam measures.
class OutputFile {
public:
    enum class Use { NewFile, InPlace };
    OutputFile() = default;
    explicit OutputFile(int fd, Use use = Use::NewFile) : fd_(fd), use_(use) {}
    ~OutputFile() { closeFile(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Becomes the writer of another open file.
    void take(int fd)
    {
        closeFile();
        fd_ = fd;
        written_ = 0;
    }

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
        if (faultIs(DiskFault::Kind::StopAfterBytes) ||
            (use_ == Use::InPlace && faultIs(DiskFault::Kind::StopOverwriteAfterBytes))) {
            const std::uint64_t room = diskFault->afterBytes > written_ ? diskFault->afterBytes - written_ : 0;
            if (bytes > room) {
                if (!writeAll(data, static_cast<std::size_t>(room))) return false;
                for (;;) ::raise(SIGSTOP);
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
    Use use_ = Use::NewFile;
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

// The names of the entries of a directory.
std::vector<std::string> entriesOf(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

constexpr const char kPartialMark[] = ".ardeko-part-";
constexpr std::size_t kUniqueChars = 6;

std::string uniqueChars()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random{std::random_device{}()};
    std::string chars(kUniqueChars, 'A');
    for (char& c : chars) c = letters[random() % (sizeof letters - 1)];
    return chars;
}

bool isUniqueChars(const std::string& text)
{
    return text.size() == kUniqueChars &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// ".name.ardeko-part-XXXXXX": a file being written for `name`, hidden and recognisably ours.
// Short enough that a long target name still leaves room for the suffix.
std::string partialNameFor(const std::string& target)
{
    return "." + baseNameOf(target).substr(0, 200) + kPartialMark + uniqueChars();
}

bool isPartialName(const std::string& name)
{
    const std::size_t mark = name.rfind(kPartialMark);
    return name.size() > 1 && name[0] == '.' && mark != std::string::npos && mark > 0 &&
           isUniqueChars(name.substr(mark + sizeof kPartialMark - 1));
}

bool namesFile(const std::string& path, int fd)
{
    struct stat named{}, held{};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// Removes a file of ours that no writer holds (a live writer keeps its file locked).
void removeIfStale(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info{};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(path, fd))
        ::unlink(path.c_str());
    ::close(fd);
}

void removeStalePartialFiles(const std::string& directory)
{
    for (const std::string& name : entriesOf(directory))
        if (isPartialName(name)) removeIfStale(directory + "/" + name);
}

// Kernels and file systems without unnamed files refuse them with one of these.
bool refusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// A new file in a directory for a target there. Unnamed where the file system can make
// one, so a killed write leaves no name at all; otherwise a hidden sibling named as ours.
// Locked while it is ours, so a cleaner never takes a live writer's file; removed unless
// it has been put in place.
class NewFile {
public:
    NewFile(const std::string& directory, const std::string& target) : directory_(directory)
    {
        if (faultIs(DiskFault::Kind::ReadOnlyDirectory) && directory == directoryOf(target)) {
            error_ = EACCES;
            return;
        }
        if (unnamedFilesAvailable) {
            const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
            if (fd >= 0 && ::access(procPath(fd).c_str(), F_OK) == 0) {
                adopt(fd);
                return;
            }
            // Without /proc the file could never be linked into place.
            if (fd >= 0) ::close(fd);
            else if (!refusesUnnamedFiles(errno)) {
                error_ = errno;
                return;
            }
        }
        createSibling(target);
    }
    ~NewFile()
    {
        if (!committed_ && !name_.empty()) ::unlink(name_.c_str());
        file_.closeFile();
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool created() const { return file_.isOpen(); }
    // Why it could not be created.
    int error() const { return error_; }
    OutputFile& file() { return file_; }

    // Gives the finished file the target's name (in the same directory), replacing what
    // stood there. The file stays open.
    bool putInPlace(const std::string& target)
    {
        if (name_.empty() && !linkAsSibling(target)) return false;
        if (!renameFile(name_, target)) return false;
        committed_ = true;
        return true;
    }

private:
    static std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

    void adopt(int fd)
    {
        ::flock(fd, LOCK_EX);
        file_.take(fd);
    }

    void createSibling(const std::string& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = directory_ + "/" + partialNameFor(target);
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) {
                error_ = errno;
                return;
            }
            adopt(fd);
            // A cleaner may have taken the name before the lock was ours.
            if (!namesFile(path, fd)) {
                file_.closeFile();
                continue;
            }
            name_ = path;
            return;
        }
        error_ = EEXIST;
    }

    // A name for the unnamed file, from which a rename can replace the target atomically
    // (a link cannot replace an existing name).
    bool linkAsSibling(const std::string& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = directory_ + "/" + partialNameFor(target);
            if (::linkat(AT_FDCWD, procPath(file_.fd()).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = path;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    std::string directory_;
    std::string name_;  // empty while the file is unnamed
    OutputFile file_;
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

// Overwrites an open file with `bytes` bytes of the source and cuts it to that size.
bool overwrite(OutputFile& file, std::uint64_t bytes, const DataSource& source)
{
    return file.isOpen() && copyInto(file, bytes, source) &&
           ::ftruncate(file.fd(), static_cast<off_t>(bytes)) == 0 && file.sync() && file.closeFile();
}

bool overwriteInPlace(const std::string& target, std::uint64_t bytes, const DataSource& source)
{
    OutputFile file(::open(target.c_str(), O_WRONLY | O_CLOEXEC), OutputFile::Use::InPlace);
    return overwrite(file, bytes, source);
}

// A complete copy of what the source gives, in the private temporary directory, readable
// through fd().
class PrivateCopy {
public:
    PrivateCopy(const std::string& target, std::uint64_t bytes, const DataSource& source)
    {
        const std::string directory = tempDirectory();
        if (directory.empty()) return;
        file_ = std::make_unique<NewFile>(directory, target);
        made_ = file_->created() && copyInto(file_->file(), bytes, source) && file_->file().sync();
    }

    bool made() const { return made_; }
    int fd() const { return file_->file().fd(); }
    NewFile& file() { return *file_; }

private:
    std::unique_ptr<NewFile> file_;  // removed with the copy unless put in place
    bool made_ = false;
};

// An overwrite in place in progress: its target and the copy of the new bytes, named in
// the private directory until the overwrite is complete, so that the next start can
// finish one that a kill cut short.
constexpr const char kOverwritePrefix[] = "ardeko-overwrite-";
constexpr const char kJournalExtension[] = ".journal";
constexpr const char kCopyExtension[] = ".copy";

// The unique part of an overwrite's journal or copy name, or empty for any other name.
std::string overwriteIdOf(const std::string& name, const std::string& extension)
{
    const std::string prefix = kOverwritePrefix;
    if (!name.starts_with(prefix) || !name.ends_with(extension)) return {};
    const std::string id = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    return isUniqueChars(id) ? id : std::string{};
}

std::string overwritePath(const std::string& directory, const std::string& id, const char* extension)
{
    return directory + "/" + kOverwritePrefix + id + extension;
}

struct OverwriteRecord {
    std::uint64_t bytes = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::string target;  // last, to the end of the journal: a path may hold any byte but NUL
};

std::string journalText(const OverwriteRecord& record)
{
    return "bytes=" + std::to_string(record.bytes) + "\ndevice=" + std::to_string(record.device) +
           "\ninode=" + std::to_string(record.inode) + "\ntarget=" + record.target;
}

std::optional<OverwriteRecord> readJournal(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0 && text.size() < 65536;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    OverwriteRecord record;
    unsigned long long bytes = 0, device = 0, inode = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "bytes=%llu\ndevice=%llu\ninode=%llu\ntarget=%n", &bytes, &device,
                    &inode, &used) != 3 || used == 0)
        return std::nullopt;
    record.bytes = bytes;
    record.device = static_cast<dev_t>(device);
    record.inode = static_cast<ino_t>(inode);
    record.target = text.substr(static_cast<std::size_t>(used));
    if (record.target.empty() || record.target.front() != '/') return std::nullopt;
    return record;
}

DataSource textSource(const std::string& text)
{
    return [&text, at = std::size_t{0}](std::uint8_t* buffer, std::size_t bytes) mutable {
        if (bytes > text.size() - at) return false;
        std::memcpy(buffer, text.data() + at, bytes);
        at += bytes;
        return true;
    };
}

class OverwriteJournal {
public:
    OverwriteJournal(const std::string& target, std::uint64_t bytes, PrivateCopy& fresh)
    {
        const std::string directory = tempDirectory();
        struct stat info{};
        if (directory.empty() || ::stat(target.c_str(), &info) != 0) return;
        std::string id;
        do {
            id = uniqueChars();
        } while (::access(overwritePath(directory, id, kJournalExtension).c_str(), F_OK) == 0 ||
                 ::access(overwritePath(directory, id, kCopyExtension).c_str(), F_OK) == 0);
        journal_ = overwritePath(directory, id, kJournalExtension);
        copy_ = overwritePath(directory, id, kCopyExtension);
        if (!fresh.file().putInPlace(copy_)) return;
        copyNamed_ = true;
        // Written as every new file, so it is complete or absent.
        const std::string text = journalText({bytes, info.st_dev, info.st_ino, target});
        NewFile journal(directory, target);
        recorded_ = journal.created() && copyInto(journal.file(), text.size(), textSource(text)) &&
                    journal.file().sync() && journal.putInPlace(journal_);
        // Both names on disk before the overwrite starts.
        if (recorded_) syncDirectory(directory);
    }
    ~OverwriteJournal()
    {
        // The journal first: a copy without one is a leftover the next start removes.
        if (recorded_) ::unlink(journal_.c_str());
        if (copyNamed_) ::unlink(copy_.c_str());
    }
    OverwriteJournal(const OverwriteJournal&) = delete;
    OverwriteJournal& operator=(const OverwriteJournal&) = delete;

    bool recorded() const { return recorded_; }

private:
    std::string journal_;
    std::string copy_;
    bool copyNamed_ = false;
    bool recorded_ = false;
};

// The fallback for a target that cannot be replaced by a rename: the new bytes are made
// complete in the private directory first, and the old bytes are kept there too, so a
// failure part way through the overwrite can put them back.
WriteResult writeInPlace(const std::string& target, std::uint64_t oldBytes, std::uint64_t bytes,
                         const DataSource& source)
{
    if (::access(target.c_str(), W_OK) != 0) return WriteResult::CannotCreate;
    PrivateCopy fresh(target, bytes, source);
    if (!fresh.made()) return WriteResult::WriteFailed;
    const int oldFd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (oldFd < 0) return WriteResult::WriteFailed;
    PrivateCopy old(target, oldBytes, readerOf(oldFd));
    ::close(oldFd);
    if (!old.made()) return WriteResult::WriteFailed;
    const OverwriteJournal journal(target, bytes, fresh);
    if (!journal.recorded()) return WriteResult::WriteFailed;
    if (overwriteInPlace(target, bytes, readerOf(fresh.fd()))) return WriteResult::Written;
    overwriteInPlace(target, oldBytes, readerOf(old.fd()));
    return WriteResult::WriteFailed;
}

// Completes a recorded overwrite from its copy. False only when the target is still the
// file the journal names but cannot be written now: the record stays for a later start.
bool finishOverwrite(const std::string& journal, const std::string& copy)
{
    const std::optional<OverwriteRecord> record = readJournal(journal);
    if (!record) return true;
    const int copyFd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat copyInfo{};
    const bool copyComplete = copyFd >= 0 && ::fstat(copyFd, &copyInfo) == 0 &&
                              S_ISREG(copyInfo.st_mode) &&
                              static_cast<std::uint64_t>(copyInfo.st_size) == record->bytes;
    bool finished = true;
    if (copyComplete) {
        OutputFile target(::open(record->target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC),
                          OutputFile::Use::InPlace);
        struct stat info{};
        const bool gone = !target.isOpen() && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP);
        // A file put at that path since is not ours to touch.
        const bool same = target.isOpen() && ::fstat(target.fd(), &info) == 0 && S_ISREG(info.st_mode) &&
                          info.st_dev == record->device && info.st_ino == record->inode;
        if (same) finished = overwrite(target, record->bytes, readerOf(copyFd));
        else finished = gone || target.isOpen();
    }
    if (copyFd >= 0) ::close(copyFd);
    return finished;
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
    // What earlier writes here left when they were killed.
    removeStalePartialFiles(directoryOf(target));
    // A rename would leave the other names of the file with the old bytes.
    if (existed && existing.st_nlink > 1) return writeInPlace(target, oldBytes, bytes, source);

    NewFile file(directoryOf(target), target);
    if (!file.created()) {
        const int error = file.error();
        if (existed && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(target, oldBytes, bytes, source);
        return WriteResult::CannotCreate;
    }
    const mode_t mode = existed ? (existing.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(file.file().fd(), mode) != 0 || !copyInto(file.file(), bytes, source) ||
        !file.file().sync() || !file.putInPlace(target))
        return WriteResult::WriteFailed;
    syncDirectory(directoryOf(target));
    return WriteResult::Written;
}

std::optional<std::string> deleteFile(const std::string& path)
{
    const bool refused = faultIs(DiskFault::Kind::ReadOnlyDirectory) && ::access(path.c_str(), F_OK) == 0;
    if (refused) errno = EACCES;
    if (!refused && (::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    return std::strerror(errno);
}

void finishInterruptedWrites(const std::string& directory)
{
    for (const std::string& name : entriesOf(directory)) {
        const std::string id = overwriteIdOf(name, kJournalExtension);
        if (id.empty()) continue;
        const std::string copy = overwritePath(directory, id, kCopyExtension);
        if (!finishOverwrite(directory + "/" + name, copy)) continue;
        ::unlink((directory + "/" + name).c_str());
        ::unlink(copy.c_str());
    }
    syncDirectory(directory);
    for (const std::string& name : entriesOf(directory)) {
        const std::string copyId = overwriteIdOf(name, kCopyExtension);
        const bool orphanCopy =
            !copyId.empty() && ::access(overwritePath(directory, copyId, kJournalExtension).c_str(), F_OK) != 0;
        if (orphanCopy || isPartialName(name)) removeIfStale(directory + "/" + name);
    }
}

void overrideDiskFault(std::optional<DiskFault> fault) { diskFault = fault; }

void overrideUnnamedFiles(bool available) { unnamedFilesAvailable = available; }

}  // namespace ardeko::platform
