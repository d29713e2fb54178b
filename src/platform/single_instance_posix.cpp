// A lock file in a directory of the user's own, held with flock: the kernel
// drops the lock when the process ends, killed or not. The directory follows
// from the user alone (the environment differs between a desktop session, a
// terminal over ssh, sudo and a cron job, and every copy must meet the same
// lock), and it is private to the user, so no other user can create the file
// first and lock this user out, plant a link in its place or read what the
// holder writes in it: a line saying which copy holds it, for a refused copy
// to tell the user.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/single_instance.h"

namespace vantiro {
namespace {

// A real directory (not a link that someone could point elsewhere) that
// belongs to this user and that no one else can enter.
bool IsPrivateDirectory(const std::string& dir) {
    struct stat info;
    return lstat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0077) == 0;
}

}  // namespace

std::string PrivateRuntimeDirectory(const std::string& runtimeRoot) {
    const std::string user = std::to_string(getuid());
    if (std::string runtime = runtimeRoot + "/" + user; IsPrivateDirectory(runtime)) return runtime;
    const std::string dir = "/tmp/vantiro-" + user;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateDirectory(dir) ? dir : std::string();
}

namespace {

// The holder's record as a refused copy shows it: printable characters of
// the first line only, however the file came to hold what it holds.
std::string ReadRecord(int fd) {
    char bytes[kGuardRecordLimit];
    const ssize_t got = pread(fd, bytes, sizeof bytes, 0);
    std::string record;
    for (ssize_t i = 0; i < got && bytes[i] != '\n'; ++i)
        if (bytes[i] >= 0x20 && bytes[i] < 0x7f) record += bytes[i];
    return record;
}

void WriteRecord(int fd, const std::string& record) {
    const std::string line = record.substr(0, kGuardRecordLimit - 1) + "\n";
    if (ftruncate(fd, 0) != 0) return;
    [[maybe_unused]] const ssize_t written = pwrite(fd, line.data(), line.size(), 0);
}

}  // namespace

bool SingleInstanceGuard::Acquire(const char* name, const std::string& record) {
    return AcquireUnder(name, "/run/user", record);
}

bool SingleInstanceGuard::AcquireUnder(const char* name, const std::string& runtimeRoot,
                                       const std::string& record) {
    const std::string dir = PrivateRuntimeDirectory(runtimeRoot);
    if (dir.empty()) return true;
    const std::string path = dir + "/" + name + ".lock";
    // O_NONBLOCK: a FIFO in its place must not hang the start.
    const int fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return true;
    // Only a plain file of this user's is a guard, read or written.
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid()) {
        close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        if (held) holderRecord_ = ReadRecord(fd);
        close(fd);
        return !held;
    }
    WriteRecord(fd, record);
    handle_ = fd;  // kept, and so locked, for the life of the process
    return true;
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

}  // namespace vantiro
