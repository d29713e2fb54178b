#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "serial/uucp_lock.h"

namespace vantiro {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Leading blanks and the digits, then the end, a new line or a blank (minicom
// writes its name and its user's after the pid).
long AsciiPid(const std::string& contents) {
    size_t at = 0;
    while (at < contents.size() && IsBlank(contents[at])) ++at;
    long pid = 0;
    const size_t digits = at;
    for (; at < contents.size() && contents[at] >= '0' && contents[at] <= '9'; ++at) {
        pid = pid * 10 + (contents[at] - '0');
        if (pid > INT_MAX) return 0;
    }
    if (at == digits) return 0;
    if (at < contents.size() && contents[at] != '\n' && !IsBlank(contents[at])) return 0;
    return pid;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderOf(const std::string& file) {
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Whether unlink(file) would be let through: the folder is writable, and
// where it is sticky (as /run/lock is) the file or the folder is this user's.
bool MayRemove(const std::string& file, const struct stat& info) {
    const std::string folder = FolderOf(file);
    struct stat dir;
    if (::access(folder.c_str(), W_OK | X_OK) != 0 || ::stat(folder.c_str(), &dir) != 0)
        return false;
    const uid_t self = ::geteuid();
    return (dir.st_mode & S_ISVTX) == 0 || self == 0 || info.st_uid == self || dir.st_uid == self;
}

std::string ReadSome(int fd) {
    char bytes[64];
    std::string contents;
    for (;;) {
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got > 0 && contents.size() < 256) {
            contents.append(bytes, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return contents;
    }
}

// Looks at the lock file and removes it if its process has ended and this
// user may: nothing then, or what keeps the lock from being taken.
std::optional<LockObstacle> Clear(const std::string& file) {
    // A link in the lock folder is followed nowhere: it names no process.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        struct stat info {};
        ::lstat(file.c_str(), &info);
        return LockObstacle{LockObstacle::Kind::unreadable, file, 0, false, MayRemove(file, info)};
    }
    struct stat opened;
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    const long pid = regular ? LockFilePid(ReadSome(fd)) : 0;
    ::close(fd);
    if (pid <= 0)
        return LockObstacle{LockObstacle::Kind::unreadable, file, 0, false,
                            MayRemove(file, opened)};

    // Only a named, positive pid reaches kill(): 0 or -1 would ask about whole
    // groups of processes.
    const int answer = ::kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno;
    if (answer != ESRCH)
        return LockObstacle{LockObstacle::Kind::held, file, pid, answer == EPERM, false};

    // Left over. Removed only if it is still the file that was read: a lock
    // taken afresh by another process meanwhile is a new file.
    struct stat now;
    if (::lstat(file.c_str(), &now) != 0) return std::nullopt;
    if (!SameFile(now, opened)) return Clear(file);
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) return std::nullopt;
    return LockObstacle{LockObstacle::Kind::leftOver, file, pid, false, false};
}

enum class Made { lock, taken, notHere };

// Writes the lock complete under another name and links it into place, so
// that no other program ever reads it half written: the link fails if the
// lock exists. The descriptor kept is opened by the lock's own name.
Made MakeLock(const std::string& file, int& fd) {
    const std::string temporary = FolderOf(file) + "/LTMP." + std::to_string(::getpid());
    ::unlink(temporary.c_str());  // this process's own, left by an interrupted attempt
    const int written =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (written < 0) return Made::notHere;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
    // Readable by every user's programs whatever the umask.
    const bool complete = ::fchmod(written, 0644) == 0 &&
                          ::write(written, text, static_cast<size_t>(length)) == length;
    struct stat made {};
    ::fstat(written, &made);
    ::close(written);
    const int linked = complete ? ::link(temporary.c_str(), file.c_str()) : -1;
    const int linkError = errno;
    ::unlink(temporary.c_str());
    if (linked != 0) return complete && linkError == EEXIST ? Made::taken : Made::notHere;

    fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat kept;
    if (fd >= 0 && ::fstat(fd, &kept) == 0 && SameFile(kept, made)) return Made::lock;
    // Replaced in the instant after the link: it is no longer this process's.
    if (fd >= 0) ::close(fd);
    fd = -1;
    return Made::taken;
}

}  // namespace

std::string LockFileName(const std::string& device) {
    std::string name = device.rfind("/dev/", 0) == 0 ? device.substr(5) : device;
    for (char& c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

long LockFilePid(const std::string& contents) {
    // Text holds no NUL; a binary pid always does, in its top byte, as no
    // pid reaches 2^24.
    if (contents.find('\0') == std::string::npos) return AsciiPid(contents);
    // The binary form is a bare int, nothing else in the file.
    int32_t binary = 0;
    if (contents.size() != sizeof binary) return 0;
    std::memcpy(&binary, contents.data(), sizeof binary);
    return binary > 0 ? binary : 0;
}

UucpLock::~UucpLock() {
    Release();
}

UucpLock::UucpLock(UucpLock&& other) noexcept
    : file_(std::move(other.file_)), fd_(std::exchange(other.fd_, -1)) {
    other.file_.clear();
}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
    if (this != &other) {
        Release();
        file_ = std::move(other.file_);
        other.file_.clear();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::optional<LockObstacle> UucpLock::Take(const std::string& device,
                                           const std::vector<std::string>& lockDirs) {
    Release();
    struct stat node;
    if (::stat(device.c_str(), &node) != 0) return std::nullopt;
    const std::string name = LockFileName(device);
    for (const std::string& dir : lockDirs)
        if (auto obstacle = Clear(dir + "/" + name)) return obstacle;
    for (const std::string& dir : lockDirs) {
        const std::string file = dir + "/" + name;
        // Another program may take the lock between the look and the link;
        // its lock is looked at like any other.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Made made = MakeLock(file, fd_);
            if (made == Made::lock) {
                file_ = file;
                return std::nullopt;
            }
            if (made == Made::notHere) break;
            if (auto obstacle = Clear(file)) return obstacle;
        }
    }
    return std::nullopt;
}

void UucpLock::Release() {
    if (fd_ < 0) return;
    struct stat held, now;
    if (::fstat(fd_, &held) == 0 && ::lstat(file_.c_str(), &now) == 0 && SameFile(held, now))
        ::unlink(file_.c_str());
    ::close(fd_);
    fd_ = -1;
    file_.clear();
}

}  // namespace vantiro
