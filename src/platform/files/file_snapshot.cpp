#include "platform/files/file_snapshot.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/riff.h"
#include "platform/files/system.h"

namespace ardeko::platform {

struct FileSnapshot::Impl {
    int fd = -1;  // the clone, the leased file, or after a break the copy
    std::uint8_t* base = nullptr;  // null when the file is not mapped (read through fd)
    std::uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    SnapshotKind kind = SnapshotKind::Lease;
    std::atomic<bool> copied{false};
};

namespace {

// Real-time signals queue one per break and carry the descriptor; glibc and SDL leave
// this one alone.
int leaseSignal() { return SIGRTMIN + 6; }

// The leases held and the descriptors open for reading, under one lock: a break moves
// descriptors, and a descriptor must not be closed (and its number reused) meanwhile.
struct Registry {
    std::mutex lock;
    std::vector<FileSnapshot::Impl*> leases;
    std::set<int> opened;
    int wake[2] = {-1, -1};  // the signal handler writes the broken lease's descriptor
};

Registry& registry()
{
    // Never destroyed: the break thread may still wait on it while the process ends.
    static Registry* instance = new Registry;
    return *instance;
}

void onLeaseBreak(int, siginfo_t* info, void*)
{
    const int saved = errno;
    const int fd = info->si_fd;
    [[maybe_unused]] const ssize_t n = ::write(registry().wake[1], &fd, sizeof fd);
    errno = saved;
}

// A file of our own in the private temporary directory, unlinked at once so nothing is
// left behind however the program ends; -1 when none can be made.
int createPrivateFile()
{
    for (unsigned unique = 1; unique <= 0xFFFF; ++unique) {
        const std::string name = tempFileName("SNAPSHOT", unique);
        if (name.empty()) return -1;
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::unlink(name.c_str());
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool copyBytes(int from, int to, std::uint64_t bytes)
{
    loff_t in = 0, out = 0;
    while (static_cast<std::uint64_t>(in) < bytes) {
        const ssize_t n = ::copy_file_range(from, &in, to, &out, bytes - static_cast<std::uint64_t>(in), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return false;
        break;  // not offered between these files: copy by hand
    }
    std::vector<std::uint8_t> block(1 << 20);
    while (static_cast<std::uint64_t>(in) < bytes) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), bytes - in));
        const ssize_t got = ::pread(from, block.data(), want, in);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::pwrite(to, block.data() + done, static_cast<std::size_t>(got - done), in + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
        in += got;
    }
    return true;
}

// The copy a broken lease leaves us: on disk in the private directory, or in memory when
// the disk is full.
int copyOf(int fd, std::uint64_t bytes)
{
    int copy = createPrivateFile();
    if (copy >= 0 && copyBytes(fd, copy, bytes)) return copy;
    if (copy >= 0) ::close(copy);
    copy = ::memfd_create("ardeko-snapshot", MFD_CLOEXEC);
    if (copy >= 0 && copyBytes(fd, copy, bytes)) return copy;
    if (copy >= 0) ::close(copy);
    return -1;
}

bool sameFile(int fd, dev_t device, ino_t inode)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

// On the break thread, with the registry locked: the writer waits until the lease is
// given back, so the file still holds the snapshot's bytes while they are copied.
void moveToCopy(Registry& r, FileSnapshot::Impl& snapshot)
{
    const int copy = copyOf(snapshot.fd, snapshot.size);
    if (copy < 0) {
        // Keeping the lease makes the writer wait out the break time, the most we can do.
        std::fprintf(stderr, "ardeko: cannot copy a file another program changes\n");
        return;
    }
    // Same addresses, same bytes: a reader on another thread sees no difference.
    if (snapshot.base &&
        ::mmap(snapshot.base, snapshot.size, PROT_READ, MAP_SHARED | MAP_FIXED, copy, 0) == MAP_FAILED) {
        std::fprintf(stderr, "ardeko: cannot map the copy of a changed file\n");
        ::close(copy);
        return;
    }
    for (int fd : r.opened)
        if (sameFile(fd, snapshot.device, snapshot.inode)) ::dup3(copy, fd, O_CLOEXEC);
    snapshot.copied = true;
    const int leased = ::fcntl(snapshot.fd, F_DUPFD_CLOEXEC, 0);
    ::dup3(copy, snapshot.fd, O_CLOEXEC);
    ::close(copy);
    // Only now may the writer go on (closing the last descriptor of the lease would do it too).
    if (leased >= 0) {
        ::fcntl(leased, F_SETLEASE, F_UNLCK);
        ::close(leased);
    }
}

void watchLeaseBreaks()
{
    Registry& r = registry();
    for (;;) {
        int fd = -1;
        const ssize_t n = ::read(r.wake[0], &fd, sizeof fd);
        if (n < 0 && errno == EINTR) continue;
        if (n != sizeof fd) return;
        const std::lock_guard<std::mutex> guard(r.lock);
        for (FileSnapshot::Impl* snapshot : r.leases) {
            // A lease still whole was not broken: the signal was for a descriptor closed since.
            if (snapshot->fd == fd && !snapshot->copied && ::fcntl(fd, F_GETLEASE) != F_RDLCK)
                moveToCopy(r, *snapshot);
        }
    }
}

bool startWatching()
{
    static const bool started = [] {
        Registry& r = registry();
        if (::pipe2(r.wake, O_CLOEXEC) != 0) return false;
        struct sigaction action {};
        action.sa_sigaction = onLeaseBreak;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (::sigaction(leaseSignal(), &action, nullptr) != 0) return false;
        std::thread(watchLeaseBreaks).detach();
        return true;
    }();
    return started;
}

// Null when the file is left unmapped: a mapping that takes more than half of what is left
// of an address-space limit would leave too little for the rest of the program.
std::uint8_t* mapWhole(int fd, std::uint64_t bytes)
{
    if (bytes > freeAddressSpace() / 2) return nullptr;
    void* at = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    return at == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(at);
}

// A clone shares the file's blocks; writes to either then go to new ones.
std::unique_ptr<FileSnapshot::Impl> cloneOf(int source, std::uint64_t bytes)
{
    const int clone = createPrivateFile();
    if (clone < 0) return nullptr;
    auto snapshot = std::make_unique<FileSnapshot::Impl>();
    if (::ioctl(clone, FICLONE, source) != 0) {
        ::close(clone);
        return nullptr;
    }
    snapshot->base = mapWhole(clone, bytes);
    snapshot->fd = clone;
    snapshot->kind = SnapshotKind::Clone;
    return snapshot;
}

std::unique_ptr<FileSnapshot::Impl> leaseOf(int fd, std::uint64_t bytes)
{
    if (!startWatching()) return nullptr;
    auto snapshot = std::make_unique<FileSnapshot::Impl>();
    if (::fcntl(fd, F_SETSIG, leaseSignal()) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0)
        return nullptr;
    snapshot->base = mapWhole(fd, bytes);
    snapshot->fd = fd;
    snapshot->kind = SnapshotKind::Lease;
    return snapshot;
}

}  // namespace

FileSnapshot::FileSnapshot(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<const FileSnapshot> FileSnapshot::take(const std::string& path)
{
    Registry& r = registry();
    // Locked from the lease on, so a break that comes at once finds the snapshot listed.
    std::unique_lock<std::mutex> guard(r.lock);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    const auto bytes = static_cast<std::uint64_t>(info.st_size);
    std::unique_ptr<Impl> held = cloneOf(fd, bytes);
    if (held) {
        ::close(fd);
    } else if (!(held = leaseOf(fd, bytes))) {
        ::close(fd);
        return nullptr;
    }
    held->size = bytes;
    held->device = info.st_dev;
    held->inode = info.st_ino;
    if (held->kind == SnapshotKind::Lease) r.leases.push_back(held.get());
    auto snapshot = std::make_shared<FileSnapshot>(std::move(held));
    guard.unlock();
    // Its name is a /proc link: without /proc the snapshot could not be read by name.
    if (::access(snapshot->path().c_str(), R_OK) != 0) return nullptr;
    return snapshot;
}

FileSnapshot::~FileSnapshot()
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    std::erase(r.leases, impl_.get());
    if (impl_->base) ::munmap(impl_->base, impl_->size);
    ::close(impl_->fd);  // gives the lease back
}

const std::uint8_t* FileSnapshot::bytes() const { return impl_->base; }
std::uint64_t FileSnapshot::size() const { return impl_->size; }
std::string FileSnapshot::path() const { return "/proc/self/fd/" + std::to_string(impl_->fd); }
bool FileSnapshot::copyOut(std::uint64_t offset, std::uint8_t* out, std::size_t bytes) const
{
    // A break may move the descriptor to the copy meanwhile: the bytes are the same.
    return readExactlyInParallel(impl_->fd, offset, out, bytes);
}

std::uint8_t FileSnapshot::byteAt(std::uint64_t offset) const
{
    std::uint8_t byte = 0;
    if (::pread(impl_->fd, &byte, 1, static_cast<off_t>(offset)) == 1 || !impl_->base) return byte;
    return impl_->base[offset];
}

SnapshotKind FileSnapshot::kind() const { return impl_->kind; }
bool FileSnapshot::copied() const { return impl_->copied; }

bool canSnapshot(const std::string& path) { return FileSnapshot::take(path) != nullptr; }

int openForReading(const std::string& path)
{
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) r.opened.insert(fd);
    return fd;
}

void closeOpened(int fd)
{
    if (fd < 0) return;
    Registry& r = registry();
    const std::lock_guard<std::mutex> guard(r.lock);
    r.opened.erase(fd);
    ::close(fd);
}

}  // namespace ardeko::platform
