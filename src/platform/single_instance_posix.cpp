// A lock file in a directory of the user's own, held with flock: the kernel
// drops the lock when the process ends, killed or not. The directory follows
// from the user alone (the environment differs between a desktop session, a
// terminal over ssh, sudo and a cron job, and every copy must meet the same
// lock), and it is private to the user, so no other user can create the file
// first and lock this user out.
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

bool SingleInstanceGuard::Acquire(const char* name) {
    return AcquireUnder(name, "/run/user");
}

bool SingleInstanceGuard::AcquireUnder(const char* name, const std::string& runtimeRoot) {
    const std::string dir = PrivateRuntimeDirectory(runtimeRoot);
    if (dir.empty()) return true;
    const std::string path = dir + "/" + name + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    handle_ = fd;  // kept, and so locked, for the life of the process
    return true;
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

}  // namespace vantiro
