#include "Binary_file.h"

#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Files are opened and closed on more than one thread (the capture console's file work runs off the window's).
std::mutex numbers_guard;

std::set<int16_t>& Numbers_In_Use() {
    static std::set<int16_t> numbers;
    return numbers;
}

int16_t Take_Number() {
    std::lock_guard lock(numbers_guard);
    int16_t n = 1;
    for (int16_t used : Numbers_In_Use()) {
        if (used != n) break;
        ++n;
    }
    Numbers_In_Use().insert(n);
    return n;
}

Binary_file::Fault_hook& Hook() {
    static Binary_file::Fault_hook hook;
    return hook;
}

Binary_file::Fault Ask(Binary_file::Operation operation, const std::string& path, int64_t offset, int64_t size) {
    return Hook() ? Hook()(operation, path, offset, size) : Binary_file::Fault{};
}

[[noreturn]] void Raise_Errno(int error, const std::string& path) {
    int32_t number = error == ENOENT                                       ? vb::Err_File_Not_Found
                     : error == EACCES || error == EPERM || error == EROFS ? vb::Err_Permission_Denied
                     : error == ENOSPC || error == EDQUOT || error == EFBIG ? vb::Err_Disk_Full
                                                                            : vb::Err_Path_File_Access;
    // The system's words only where they say more than the error's own ("Read-only file system").
    const std::string standard = VbError::Standard_Text(number), system = std::strerror(error);
    vb::Raise(number, standard + ": " + path + (system == standard ? "" : " (" + system + ")"));
}

// The status of `path` (relative to `fd`; "" for the open file `fd` itself) but its times, which are left
// zero; errno where it cannot be had. The times are never asked for: a file whose times were asked for takes
// the next ones to the nanosecond, and every file written after that (a heat's header record at each store)
// takes a new time too, which costs an update of its record in the file system's journal.
int Untimed_Status(int fd, const char* path, struct stat& status) {
    constexpr unsigned int Asked =
        STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID | STATX_GID | STATX_INO | STATX_SIZE;
    struct statx found {};
    if (::statx(fd, path, *path ? 0 : AT_EMPTY_PATH, Asked, &found) != 0) return errno;
    status = {};
    status.st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
    status.st_ino = found.stx_ino;
    status.st_mode = found.stx_mode;
    status.st_nlink = found.stx_nlink;
    status.st_uid = found.stx_uid;
    status.st_gid = found.stx_gid;
    status.st_size = static_cast<off_t>(found.stx_size);
    return 0;
}

}  // namespace

void Binary_file::Set_Fault_Hook(Fault_hook hook) { Hook() = std::move(hook); }

Binary_file::~Binary_file() { Close(); }

void Binary_file::Open(const std::string& path, Mode mode) {
    int flags = 0;
    switch (mode) {
    case Mode::read_write: flags = O_RDWR; break;
    case Mode::read_write_new: flags = O_RDWR | O_CREAT; break;
    case Mode::read_write_empty: flags = O_RDWR | O_CREAT | O_TRUNC; break;
    case Mode::read_only: flags = O_RDONLY; break;
    case Mode::read_regular: flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY; break;
    }
    Open_With(path, flags, mode != Mode::read_only && mode != Mode::read_regular);
}

bool Binary_file::Create_New(const std::string& path, mode_t mode) {
    return Open_With(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, true, mode);
}

bool Binary_file::Create_Unnamed(const std::string& folder, const std::string& meant_for, mode_t mode) {
    Close();
    std::signal(SIGXFSZ, SIG_IGN);
    if (Fault fault = Ask(Operation::open_for_writing, meant_for, 0, 0); fault.error) Raise_Errno(fault.error, meant_for);
    // The name is made through the process's own view of its descriptors.
    static const bool descriptors_named = ::access("/proc/self/fd", X_OK) == 0;
    if (!descriptors_named) return false;
    int fd = -1;
    if (const Fault fault = Ask(Operation::make_unnamed, folder, 0, 0); fault.error) errno = fault.error;
    else fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) return false;
    if (fd < 0) Raise_Errno(errno, meant_for);
    fd_ = fd;
    path_ = meant_for;
    position_ = 0;
    number_ = Take_Number();
    return true;
}

bool Binary_file::Link_New(const std::string& path) {
    if (fd_ < 0) Raise_Errno(EBADF, path);
    if (Fault fault = Ask(Operation::link, path, 0, 0); fault.error) Raise_Errno(fault.error, path);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) return false;
        Raise_Errno(errno, path);
    }
    path_ = path;
    return true;
}

bool Binary_file::Open_With(const std::string& path, int flags, bool writing, mode_t mode) {
    Close();
    if (writing) {
        std::signal(SIGXFSZ, SIG_IGN);
        if (Fault fault = Ask(Operation::open_for_writing, path, 0, 0); fault.error) Raise_Errno(fault.error, path);
    }
    int fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST && (flags & O_EXCL)) return false;
    if (fd < 0) Raise_Errno(errno, path);
    fd_ = fd;
    path_ = path;
    position_ = 0;
    number_ = Take_Number();
    return true;
}

void Binary_file::Close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    identity_.reset();
    std::lock_guard lock(numbers_guard);
    Numbers_In_Use().erase(number_);
    number_ = 0;
}

int64_t Binary_file::Size() const { return Status().st_size; }

struct stat Binary_file::Status() const {
    struct stat st {};
    if (fd_ < 0) Raise_Errno(EBADF, path_);
    if (const int error = Untimed_Status(fd_, "", st)) Raise_Errno(error, path_);
    return st;
}

int Binary_file::Change_Owner(uid_t owner, gid_t group) {
    if (fd_ < 0) return EBADF;
    return ::fchown(fd_, owner, group) == 0 ? 0 : errno;
}

void Binary_file::Change_Mode(mode_t mode) {
    if (fd_ < 0 || ::fchmod(fd_, mode) != 0) Raise_Errno(fd_ < 0 ? EBADF : errno, path_);
}

bool Binary_file::Path_Names_Open_File(struct stat* status) const {
    struct stat named {};
    if (fd_ < 0 || Untimed_Status(AT_FDCWD, path_.c_str(), named) != 0) return false;
    if (!identity_) {
        struct stat open {};
        if (Untimed_Status(fd_, "", open) != 0) return false;
        identity_ = Identity{open.st_dev, open.st_ino};
    }
    if (named.st_dev != identity_->device || named.st_ino != identity_->inode) return false;
    // The path names the open file itself: what it tells is the open file's status.
    if (status) *status = named;
    return true;
}

int64_t Binary_file::Read_At(int64_t offset, std::span<uint8_t> bytes) const {
    if (fd_ < 0) Raise_Errno(EBADF, path_);
    size_t done = 0;
    while (done < bytes.size()) {
        const int64_t at = offset + static_cast<int64_t>(done);
        size_t chunk = bytes.size() - done;
        const Fault fault = Ask(Operation::read, path_, at, static_cast<int64_t>(chunk));
        if (fault.bytes >= 0) chunk = std::min(chunk, static_cast<size_t>(fault.bytes));
        ssize_t n = chunk == 0 ? 0 : ::pread(fd_, bytes.data() + done, chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Raise_Errno(errno, path_);
        done += static_cast<size_t>(n);
        if (fault.error) Raise_Errno(fault.error, path_);
        if (n == 0) break;
    }
    position_ = offset + static_cast<int64_t>(done);
    return static_cast<int64_t>(done);
}

void Binary_file::Write_At(int64_t offset, std::span<const uint8_t> bytes) {
    if (fd_ < 0) Raise_Errno(EBADF, path_);
    size_t done = 0;
    while (done < bytes.size()) {
        const int64_t at = offset + static_cast<int64_t>(done);
        size_t chunk = bytes.size() - done;
        Fault fault = Ask(Operation::write, path_, at, static_cast<int64_t>(chunk));
        if (fault.bytes >= 0) chunk = std::min(chunk, static_cast<size_t>(fault.bytes));
        ssize_t n = chunk > 0 ? ::pwrite(fd_, bytes.data() + done, chunk, at) : 0;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Raise_Errno(errno, path_);
        done += static_cast<size_t>(n);
        if (fault.error) Raise_Errno(fault.error, path_);
        if (n == 0) Raise_Errno(ENOSPC, path_);
    }
    position_ = offset + static_cast<int64_t>(done);
}

void Binary_file::Truncate(int64_t length) {
    if (fd_ < 0) Raise_Errno(EBADF, path_);
    if (Fault fault = Ask(Operation::truncate, path_, length, 0); fault.error) Raise_Errno(fault.error, path_);
    if (::ftruncate(fd_, length) != 0) Raise_Errno(errno, path_);
}

void Binary_file::Sync() {
    if (fd_ < 0) return;
    if (Fault fault = Ask(Operation::sync, path_, 0, 0); fault.error) Raise_Errno(fault.error, path_);
    if (::fsync(fd_) != 0) Raise_Errno(errno, path_);
}

namespace {

std::chrono::milliseconds& Lock_Wait() {
    static std::chrono::milliseconds wait{5000};
    return wait;
}

// The signal that ends a lock's wait at its bound: caught, it makes the waiting call return EINTR.
const int Wake_Signal = SIGRTMIN + 3;
// After the bound the signal comes again this often: one that lands between two waits, after the bound was
// checked and before the next wait began, would otherwise leave that wait without an end.
constexpr long Wake_Again_ns = 2000000;

void Wake(int) {}

// F_OFD_SETLKW, given up after `wait` with EAGAIN, as F_OFD_SETLK answers a lock held elsewhere. The wait is
// the system's own, so whoever waits longest is served first, and the system's lock list shows the waiter.
// Any other signal that ends a wait early starts the next one; the bound holds whatever signals arrive.
int Wait_For_Lock(int fd, struct flock& range, std::chrono::milliseconds wait, const std::string& path) {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = Wake;
        sigemptyset(&action.sa_mask);
        return ::sigaction(Wake_Signal, &action, nullptr) == 0;  // no SA_RESTART: the wait ends
    }();
    sigset_t wake, before;
    sigemptyset(&wake);
    sigaddset(&wake, Wake_Signal);
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = Wake_Signal;
    event._sigev_un._tid = static_cast<pid_t>(::gettid());
    timer_t timer{};
    if (!installed || ::timer_create(CLOCK_MONOTONIC, &event, &timer) != 0) return errno ? errno : EINVAL;
    ::pthread_sigmask(SIG_UNBLOCK, &wake, &before);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    struct itimerspec at {};
    at.it_value.tv_sec = static_cast<time_t>(wait.count() / 1000);
    at.it_value.tv_nsec = static_cast<long>(wait.count() % 1000) * 1000000L;
    at.it_interval.tv_nsec = Wake_Again_ns;
    int error = ::timer_settime(timer, 0, &at, nullptr) == 0 ? EINTR : errno;
    while (error == EINTR) {
        if (Binary_file::Fault fault = Ask(Binary_file::Operation::lock_wait, path, range.l_start, range.l_len); fault.error) {
            error = fault.error;
            break;
        }
        error = ::fcntl(fd, F_OFD_SETLKW, &range) == 0 ? 0 : errno;
        if (error == EINTR && std::chrono::steady_clock::now() >= deadline) error = EAGAIN;
    }
    ::timer_delete(timer);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

}  // namespace

void Binary_file::Set_Lock_Wait(std::chrono::milliseconds wait) { Lock_Wait() = wait; }

std::chrono::milliseconds Binary_file::Longest_Lock_Wait() { return Lock_Wait(); }

int Binary_file::Lock(int64_t offset, int64_t length, bool exclusive, bool wait) {
    if (fd_ < 0) return EBADF;
    if (Fault fault = Ask(Operation::lock, path_, offset, length); fault.error) return fault.error;
    // A lock of the open file description, not of the process: two openings in one program hold each other
    // off too, and closing another descriptor of the file gives nothing back.
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = length;
    int error = 0;
    while ((error = ::fcntl(fd_, F_OFD_SETLK, &range) == 0 ? 0 : errno) == EINTR) {
    }
    if (error == EACCES) error = EAGAIN;
    if (error != EAGAIN || !wait) return error;
    error = Wait_For_Lock(fd_, range, Lock_Wait(), path_);
    return error == EACCES ? EAGAIN : error;
}

std::string Binary_file::Lock_Holder(int64_t offset, int64_t length, bool exclusive) const {
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = length;
    // An open file description's lock names no process; a process's own lock does.
    if (fd_ < 0 || ::fcntl(fd_, F_OFD_GETLK, &range) != 0 || range.l_type == F_UNLCK || range.l_pid <= 0) return {};
    const std::string process = "/proc/" + std::to_string(range.l_pid);
    std::string name;
    if (std::FILE* comm = std::fopen((process + "/comm").c_str(), "r")) {
        char text[64] = {};
        if (std::fgets(text, sizeof text, comm)) name = std::string(text, std::strcspn(text, "\n"));
        std::fclose(comm);
    }
    struct stat st {};
    const std::string account = ::stat(process.c_str(), &st) == 0 ? " of " + fs::Account_Name(st.st_uid) : std::string();
    return "process " + std::to_string(range.l_pid) + (name.empty() ? std::string() : " (" + name + ")") + account;
}

bool Binary_file::Held_Elsewhere(int64_t offset, int64_t length, bool exclusive) const {
    struct flock range {};
    range.l_type = exclusive ? F_WRLCK : F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = length;
    return fd_ >= 0 && ::fcntl(fd_, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
}

void Binary_file::Unlock(int64_t offset, int64_t length) {
    if (fd_ < 0) return;
    struct flock range {};
    range.l_type = F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = offset;
    range.l_len = length;
    ::fcntl(fd_, F_OFD_SETLK, &range);
}

bool Binary_file::Has_Read_Only_Attribute(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void Binary_file::Remove_File(const std::string& path) {
    if (Fault fault = Ask(Operation::remove, path, 0, 0); fault.error) Raise_Errno(fault.error, path);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Raise_Errno(errno, path);
}

void Binary_file::Rename(const std::string& from, const std::string& to) {
    if (Fault fault = Ask(Operation::rename, to, 0, 0); fault.error) Raise_Errno(fault.error, to);
    if (::rename(from.c_str(), to.c_str()) != 0) Raise_Errno(errno, to);
}

bool Binary_file::Rename_New(const std::string& from, const std::string& to) {
    if (Fault fault = Ask(Operation::rename, to, 0, 0); fault.error) Raise_Errno(fault.error, to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system that cannot rename without replacing: a second name made where none is, then the first
    // name removed.
    if (errno != EINVAL && errno != ENOSYS) Raise_Errno(errno, to);
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        Raise_Errno(errno, to);
    }
    if (::unlink(from.c_str()) != 0) Raise_Errno(errno, from);
    return true;
}

void Binary_file::Sync_Folder_Of(const std::string& path, int held) {
    const std::string folder = fs::Folder_Of(path);
    if (Fault fault = Ask(Operation::sync, folder, 0, 0); fault.error) Raise_Errno(fault.error, folder);
    if (const int error = fs::Sync_Folder(folder, held)) Raise_Errno(error, folder);
}
