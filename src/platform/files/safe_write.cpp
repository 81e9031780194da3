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
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/files/system.h"
#include "platform/files/testing.h"

namespace ardeko::platform {

namespace {

std::optional<DiskFault> diskFault;
bool unnamedFilesAvailable = true;

bool faultIs(DiskFault::Kind kind) { return diskFault && diskFault->kind == kind; }

std::uint64_t randomNumber()
{
    static std::mt19937_64 random{std::random_device{}()};
    return random();
}

// Opens a path only when it is a regular file: a FIFO or a device is never waited on.
int openRegularFile(const std::string& path, int flags)
{
    // Looked at without opening it first, so a FIFO never blocks us; then opened for real
    // through that very inode, waiting as any writer must while a reader holding a lease
    // (another copy of the program, or this one) copies what it needs.
    const int handle = ::open(path.c_str(), O_PATH | (flags & O_NOFOLLOW) | O_CLOEXEC);
    if (handle < 0) return -1;
    struct stat info{};
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        errno = EINVAL;
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    const int fd = ::open(self.c_str(), (flags & ~O_NOFOLLOW) | O_NOCTTY | O_CLOEXEC);
    const int error = errno;
    ::close(handle);
    errno = error;
    return fd;
}

// Where the writer keeps what a later start needs: the journals and copies of overwrites
// in place and the records of partial files named in other directories.
std::string recordDirectory() { return tempDirectory(); }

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

    // Hands the file's modification time, as the file system gave it, to `note` after
    // every write to it, so that a start can tell the file as this writer left it from one
    // written since.
    using WriteNote = std::function<void(const timespec& modified)>;
    void noteEachWrite(WriteNote note) { note_ = std::move(note); }
    void noteWrite()
    {
        struct stat info{};
        if (note_ && ::fstat(fd_, &info) == 0) note_(info.st_mtim);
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
            noteWrite();
        }
        return true;
    }

    int fd_ = -1;
    Use use_ = Use::NewFile;
    std::uint64_t written_ = 0;
    WriteNote note_;
};

bool renameFile(const std::string& from, const std::string& to)
{
    if (faultIs(DiskFault::Kind::FailRename)) {
        errno = EIO;
        return false;
    }
    if (faultIs(DiskFault::Kind::StopBeforeRename))
        for (;;) ::raise(SIGSTOP);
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
    std::string chars(kUniqueChars, 'A');
    for (char& c : chars) c = letters[randomNumber() % (sizeof letters - 1)];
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
    const int fd = openRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat info{};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(path, fd))
        ::unlink(path.c_str());
    ::close(fd);
}

// The text of a small file, from its start.
std::string readText(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) != 0 &&
                    text.size() < 65536;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// A partial file named outside the private directory is recorded there while it has that
// name, so that a start removes only what this program provably made: a name that merely
// looks like ours is no proof.
constexpr const char kRecordPrefix[] = "ardeko-partial-";
constexpr const char kRecordExtension[] = ".record";

struct PartialFile {
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // last, to the end of the record: a path may hold any byte but NUL
};

class PartialRecord {
public:
    PartialRecord(const std::string& path, int fd)
    {
        const std::string directory = recordDirectory();
        struct stat info{};
        if (directory.empty() || ::fstat(fd, &info) != 0) return;
        const std::string text = "device=" + std::to_string(info.st_dev) + "\ninode=" +
                                 std::to_string(info.st_ino) + "\npath=" + path;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = directory + "/" + kRecordPrefix + uniqueChars() + kRecordExtension;
            const int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (out < 0 && errno == EEXIST) continue;
            if (out < 0) return;
            const bool written = ::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(out);
            if (written) record_ = name;
            else ::unlink(name.c_str());
            return;
        }
    }
    // After the partial name is gone: renamed into place or removed.
    ~PartialRecord()
    {
        if (!record_.empty()) ::unlink(record_.c_str());
    }
    PartialRecord(const PartialRecord&) = delete;
    PartialRecord& operator=(const PartialRecord&) = delete;

private:
    std::string record_;
};

bool isRecordName(const std::string& name)
{
    const std::string prefix = kRecordPrefix;
    return name.starts_with(prefix) && name.ends_with(kRecordExtension) &&
           isUniqueChars(name.substr(prefix.size(), name.size() - prefix.size() - std::strlen(kRecordExtension)));
}

std::optional<PartialFile> readRecord(const std::string& path)
{
    const int fd = openRegularFile(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    const std::string text = readText(fd);
    ::close(fd);
    unsigned long long device = 0, inode = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "device=%llu\ninode=%llu\npath=%n", &device, &inode, &used) != 2 || used == 0)
        return std::nullopt;
    PartialFile file{static_cast<dev_t>(device), static_cast<ino_t>(inode), text.substr(static_cast<std::size_t>(used))};
    if (file.path.empty() || file.path.front() != '/') return std::nullopt;
    return file;
}

// Removes the partial file a record names when it is still that very file and no writer
// holds it; the record goes with it, and when the file is gone. A live writer's stays.
void removeRecordedPartialFile(const std::string& record)
{
    if (const std::optional<PartialFile> partial = readRecord(record)) {
        const int fd = openRegularFile(partial->path, O_RDONLY | O_NOFOLLOW);
        if (fd >= 0) {
            struct stat info{};
            const bool recorded = ::fstat(fd, &info) == 0 && info.st_dev == partial->device &&
                                  info.st_ino == partial->inode && info.st_uid == ::geteuid();
            const bool held = recorded && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (recorded && !held && namesFile(partial->path, fd)) ::unlink(partial->path.c_str());
            ::close(fd);
            if (held) return;
        }
    }
    ::unlink(record.c_str());
}

// Kernels and file systems without unnamed files refuse them with one of these.
bool refusesUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// A new file in a directory for a target there. Unnamed where the file system can make
// one, so a killed write leaves no name at all; otherwise a hidden sibling named as ours.
// Locked while it is ours, so a cleaner never takes a live writer's file; recorded while it
// has a name outside the private directory; removed unless it has been put in place.
class NewFile {
public:
    NewFile(const std::string& directory, const std::string& target)
        : directory_(directory), recordsNames_(directory != recordDirectory())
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
        record_.reset();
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

    // Gives the finished file a further name that must be free (EEXIST when it is not).
    bool linkAs(const std::string& path)
    {
        const std::string from = name_.empty() ? procPath(file_.fd()) : name_;
        return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

private:
    static std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

    void adopt(int fd)
    {
        ::flock(fd, LOCK_EX);
        file_.take(fd);
    }

    void record(const std::string& path)
    {
        if (recordsNames_) record_ = std::make_unique<PartialRecord>(path, file_.fd());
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
            record(path);
            return;
        }
        error_ = EEXIST;
    }

    // A name for the unnamed file, from which a rename can replace the target atomically
    // (a link cannot replace an existing name). Recorded before it exists.
    bool linkAsSibling(const std::string& target)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = directory_ + "/" + partialNameFor(target);
            record(path);
            if (linkAs(path)) {
                name_ = path;
                return true;
            }
            record_.reset();
            if (errno != EEXIST) return false;
        }
        return false;
    }

    std::string directory_;
    bool recordsNames_;
    std::unique_ptr<PartialRecord> record_;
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

// Overwrites an open file from its start with `bytes` bytes of the source. It is cut to
// that size first, so that its size is the new one throughout.
bool overwrite(OutputFile& file, std::uint64_t bytes, const DataSource& source)
{
    if (!file.isOpen() || ::lseek(file.fd(), 0, SEEK_SET) != 0 || ::ftruncate(file.fd(), static_cast<off_t>(bytes)) != 0)
        return false;
    file.noteWrite();
    return copyInto(file, bytes, source) && file.sync();
}

// A complete copy of what the source gives, in the private temporary directory, readable
// through fd().
class PrivateCopy {
public:
    PrivateCopy(const std::string& target, std::uint64_t bytes, const DataSource& source)
    {
        const std::string directory = recordDirectory();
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

// The target as the overwrite leaves it after each of its writes: that file, of that size,
// modified at that time. The time is rewritten in place after every write.
struct OverwriteRecord {
    std::uint64_t bytes = 0;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    std::string target;  // last, to the end of the journal: a path may hold any byte but NUL
    std::size_t modifiedAt = 0;  // where the time stands in the journal read
};

constexpr const char kModifiedKey[] = "\nmodified=";

// Of a fixed width, so that a rewrite in place replaces it whole.
std::string modifiedField(const timespec& modified)
{
    char field[48];
    std::snprintf(field, sizeof field, "%020lld.%09ld", static_cast<long long>(modified.tv_sec), modified.tv_nsec);
    return field;
}

std::string journalText(const OverwriteRecord& record)
{
    return "bytes=" + std::to_string(record.bytes) + "\ndevice=" + std::to_string(record.device) +
           "\ninode=" + std::to_string(record.inode) + kModifiedKey + modifiedField(record.modified) +
           "\ntarget=" + record.target;
}

// Where the time stands in a journal's text (the fields before it hold digits only).
std::size_t modifiedFieldAt(const std::string& text) { return text.find(kModifiedKey) + std::strlen(kModifiedKey); }

// Keeps the time in the journal open as journalFd that of the target's last write.
OutputFile::WriteNote journalNote(int journalFd, std::size_t at)
{
    return [journalFd, at](const timespec& modified) {
        const std::string field = modifiedField(modified);
        // Should it fail, a kill keeps the copy beside the file rather than finishing it.
        [[maybe_unused]] const ssize_t written = ::pwrite(journalFd, field.data(), field.size(), static_cast<off_t>(at));
    };
}

std::optional<OverwriteRecord> readJournal(int fd)
{
    const std::string text = readText(fd);
    OverwriteRecord record;
    unsigned long long bytes = 0, device = 0, inode = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "bytes=%llu\ndevice=%llu\ninode=%llu\nmodified=%lld.%ld\ntarget=%n", &bytes,
                    &device, &inode, &seconds, &nanoseconds, &used) != 5 ||
        used == 0)
        return std::nullopt;
    record.bytes = bytes;
    record.device = static_cast<dev_t>(device);
    record.inode = static_cast<ino_t>(inode);
    record.modified = {static_cast<time_t>(seconds), nanoseconds};
    record.target = text.substr(static_cast<std::size_t>(used));
    record.modifiedAt = modifiedFieldAt(text);
    if (record.target.empty() || record.target.front() != '/') return std::nullopt;
    return record;
}

bool isAsRecorded(const struct stat& info, const OverwriteRecord& record)
{
    return S_ISREG(info.st_mode) && info.st_dev == record.device && info.st_ino == record.inode &&
           static_cast<std::uint64_t>(info.st_size) == record.bytes &&
           info.st_mtim.tv_sec == record.modified.tv_sec && info.st_mtim.tv_nsec == record.modified.tv_nsec;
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
    OverwriteJournal(const OverwriteRecord& record, PrivateCopy& fresh)
    {
        const std::string directory = recordDirectory();
        if (directory.empty()) return;
        std::string id;
        do {
            id = uniqueChars();
        } while (::access(overwritePath(directory, id, kJournalExtension).c_str(), F_OK) == 0 ||
                 ::access(overwritePath(directory, id, kCopyExtension).c_str(), F_OK) == 0);
        journal_ = overwritePath(directory, id, kJournalExtension);
        copy_ = overwritePath(directory, id, kCopyExtension);
        if (!fresh.file().putInPlace(copy_)) return;
        copyNamed_ = true;
        // Written as every new file, so it is complete or absent; held locked while the
        // overwrite runs, so that no start takes it for an interrupted one.
        const std::string text = journalText(record);
        noteAt_ = modifiedFieldAt(text);
        file_ = std::make_unique<NewFile>(directory, record.target);
        recorded_ = file_->created() && copyInto(file_->file(), text.size(), textSource(text)) &&
                    file_->file().sync() && file_->putInPlace(journal_);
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
    OutputFile::WriteNote note() const { return journalNote(file_->file().fd(), noteAt_); }

private:
    std::unique_ptr<NewFile> file_;
    std::size_t noteAt_ = 0;
    std::string journal_;
    std::string copy_;
    bool copyNamed_ = false;
    bool recorded_ = false;
};

// Whether the user may change the file. Root passes every permission check, so for root a
// file whose mode grants nobody a write is one the user protected.
bool userMayWrite(const std::string& path, const struct stat& info)
{
    if (::geteuid() == 0 && (info.st_mode & 0222) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The fallback for a target that cannot be replaced by a rename: the new bytes are made
// complete in the private directory first, and the old bytes are kept there too, so a
// failure part way through the overwrite can put them back.
WriteResult writeInPlace(const std::string& target, std::uint64_t oldBytes, std::uint64_t bytes,
                         const DataSource& source)
{
    PrivateCopy fresh(target, bytes, source);
    if (!fresh.made()) return WriteResult::WriteFailed;
    const int oldFd = openRegularFile(target, O_RDONLY);
    if (oldFd < 0) return WriteResult::WriteFailed;
    PrivateCopy old(target, oldBytes, readerOf(oldFd));
    ::close(oldFd);
    if (!old.made()) return WriteResult::WriteFailed;

    OutputFile file(openRegularFile(target, O_WRONLY), OutputFile::Use::InPlace);
    struct stat before{};
    if (!file.isOpen() || ::fstat(file.fd(), &before) != 0) return WriteResult::WriteFailed;
    bool written = false;
    {
        const OverwriteJournal journal({bytes, before.st_dev, before.st_ino, before.st_mtim, target}, fresh);
        if (journal.recorded()) {
            file.noteEachWrite(journal.note());
            written = overwrite(file, bytes, readerOf(fresh.fd()));
            if (!written) overwrite(file, oldBytes, readerOf(old.fd()));
            file.noteEachWrite({});
        }
    }
    return file.closeFile() && written ? WriteResult::Written : WriteResult::WriteFailed;
}

// "song.wav" -> "song.interrupted-save.wav", "song.interrupted-save-2.wav", ...
std::string keptCopyName(const std::string& target, int number)
{
    const std::string name = baseNameOf(target);
    const std::size_t dot = name.rfind('.');
    const std::size_t stem = dot == std::string::npos || dot == 0 ? name.size() : dot;
    return name.substr(0, stem) + ".interrupted-save" + (number > 1 ? "-" + std::to_string(number) : "") +
           name.substr(stem);
}

// Puts the complete copy of an interrupted save beside its target under a free name that
// says what it is, else in the fallback directory; where it went, or empty.
std::string keepCopyBeside(const std::string& copy, int copyFd, std::uint64_t bytes, const std::string& target,
                           const std::string& fallback)
{
    for (const std::string& directory : {directoryOf(target), fallback}) {
        for (int number = 1; number < 100; ++number) {
            const std::string path = directory + "/" + keptCopyName(target, number);
            if (::link(copy.c_str(), path.c_str()) == 0) {
                syncDirectory(directory);
                return path;
            }
            if (errno == EEXIST) continue;
            if (errno != EXDEV) break;
            // On another file system: the bytes are copied.
            NewFile file(directory, path);
            if (!file.created() || !copyInto(file.file(), bytes, readerOf(copyFd)) || !file.file().sync()) break;
            if (file.linkAs(path)) {
                syncDirectory(directory);
                return path;
            }
            if (errno != EEXIST) break;
        }
    }
    return {};
}

struct Settled {
    bool done = true;       // the journal and the copy may go
    std::string target;
    std::string keptAs;     // where the copy was kept instead
};

// Completes an overwrite that a kill interrupted, but only into a target that is still
// exactly as the overwrite left it; otherwise the target is left alone and the copy is
// kept beside it.
Settled settleOverwrite(const std::string& journal, const std::string& copy, const std::string& fallback)
{
    const int journalFd = openRegularFile(journal, O_RDWR | O_NOFOLLOW);
    if (journalFd < 0) return {};
    // A running overwrite holds its journal.
    const bool held = ::flock(journalFd, LOCK_EX | LOCK_NB) != 0;
    const std::optional<OverwriteRecord> record = held ? std::nullopt : readJournal(journalFd);
    Settled settled;
    settled.done = !held;
    if (!record) {
        ::close(journalFd);
        return settled;
    }
    const int copyFd = openRegularFile(copy, O_RDONLY | O_NOFOLLOW);
    struct stat copyInfo{};
    const bool copyComplete = copyFd >= 0 && ::fstat(copyFd, &copyInfo) == 0 &&
                              static_cast<std::uint64_t>(copyInfo.st_size) == record->bytes;
    settled.target = record->target;
    if (copyComplete) {
        OutputFile target(openRegularFile(record->target, O_WRONLY | O_NOFOLLOW), OutputFile::Use::InPlace);
        struct stat info{};
        if (target.isOpen() && ::fstat(target.fd(), &info) == 0 && isAsRecorded(info, *record)) {
            // Still noted, so that a kill now leaves it as recorded too.
            target.noteEachWrite(journalNote(journalFd, record->modifiedAt));
            settled.done = overwrite(target, record->bytes, readerOf(copyFd)) && target.closeFile();
        } else {
            target.closeFile();
            settled.keptAs = keepCopyBeside(copy, copyFd, record->bytes, record->target, fallback);
            settled.done = !settled.keptAs.empty();
        }
    }
    if (copyFd >= 0) ::close(copyFd);
    ::close(journalFd);
    return settled;
}

// Gives the new file the owner, group, permissions, ACL and extended attributes of the
// file it replaces. Where the group cannot be kept, the new file keeps no group bits, and
// others no more than both the old group and others had: nobody gains access by a save.
bool takeAttributesOf(const std::string& old, const struct stat& info, int fd)
{
    bool groupKept = ::fchown(fd, info.st_uid, info.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), info.st_gid) == 0;
    const ssize_t size = ::llistxattr(old.c_str(), nullptr, 0);
    std::vector<char> names(size > 0 ? static_cast<std::size_t>(size) : 0);
    const ssize_t listed = size > 0 ? ::llistxattr(old.c_str(), names.data(), names.size()) : 0;
    for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed); at += std::strlen(&names[at]) + 1) {
        const char* name = &names[at];
        const ssize_t length = ::lgetxattr(old.c_str(), name, nullptr, 0);
        if (length < 0) continue;
        std::vector<char> value(static_cast<std::size_t>(length));
        const ssize_t got = ::lgetxattr(old.c_str(), name, value.data(), value.size());
        const bool set = got >= 0 && ::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(got), 0) == 0;
        // Without its ACL the file could be open to more than before; the other attributes
        // (a security label the user may not set, say) are kept where the system lets us.
        if (!set && std::strcmp(name, "system.posix_acl_access") == 0) return false;
    }
    mode_t mode = info.st_mode & 07777;
    if (!groupKept) mode = (mode & ~(S_ISGID | 077)) | (mode & (mode >> 3) & 07);
    return ::fchmod(fd, mode) == 0;
}

}  // namespace

WriteResult writeFileReplacing(const std::string& path, std::uint64_t bytes, const DataSource& source)
{
    if (path.empty() || path.back() == '/') return WriteResult::CannotCreate;
    const std::string target = resolvedTarget(path);
    struct stat existing{};
    const bool existed = ::stat(target.c_str(), &existing) == 0;
    // A directory or a device at the path is not a file we may replace, nor a file the user
    // may not write.
    if (existed && (!S_ISREG(existing.st_mode) || !userMayWrite(target, existing))) return WriteResult::CannotCreate;
    const auto oldBytes = static_cast<std::uint64_t>(existed ? existing.st_size : 0);
    // A rename would leave the other names of the file with the old bytes.
    if (existed && existing.st_nlink > 1) return writeInPlace(target, oldBytes, bytes, source);

    NewFile file(directoryOf(target), target);
    if (!file.created()) {
        const int error = file.error();
        if (existed && (error == EACCES || error == EPERM || error == EROFS))
            return writeInPlace(target, oldBytes, bytes, source);
        return WriteResult::CannotCreate;
    }
    const bool attributesSet = existed ? takeAttributesOf(target, existing, file.file().fd())
                                       : ::fchmod(file.file().fd(), 0666 & ~currentUmask()) == 0;
    if (!attributesSet || !copyInto(file.file(), bytes, source) || !file.file().sync() || !file.putInPlace(target))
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

std::vector<KeptSave> finishInterruptedWrites(const std::string& directory)
{
    std::vector<KeptSave> kept;
    bool settledAny = false;
    for (const std::string& name : entriesOf(directory)) {
        const std::string id = overwriteIdOf(name, kJournalExtension);
        if (!id.empty()) {
            const std::string journal = directory + "/" + name;
            const std::string copy = overwritePath(directory, id, kCopyExtension);
            // Not the run's own directory: that goes once the run is finished with.
            const Settled settled = settleOverwrite(journal, copy, directoryOf(directory));
            if (!settled.done) continue;
            ::unlink(journal.c_str());
            ::unlink(copy.c_str());
            settledAny = true;
            if (!settled.keptAs.empty()) kept.push_back({settled.target, settled.keptAs});
        } else if (isRecordName(name)) {
            removeRecordedPartialFile(directory + "/" + name);
            settledAny = true;
        }
    }
    // What was settled is on disk before the leftovers go; a run that left nothing to settle
    // (the usual kill) costs no sync at start.
    if (settledAny) syncDirectory(directory);
    for (const std::string& name : entriesOf(directory)) {
        const std::string copyId = overwriteIdOf(name, kCopyExtension);
        const bool orphanCopy =
            !copyId.empty() && ::access(overwritePath(directory, copyId, kJournalExtension).c_str(), F_OK) != 0;
        if (orphanCopy || isPartialName(name)) removeIfStale(directory + "/" + name);
    }
    return kept;
}

void overrideDiskFault(std::optional<DiskFault> fault) { diskFault = fault; }

void overrideUnnamedFiles(bool available) { unnamedFilesAvailable = available; }

}  // namespace ardeko::platform
