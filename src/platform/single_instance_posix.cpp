// A lock file in the user's runtime directory, held with flock: the kernel
// drops the lock when the process ends, killed or not. The directory is the
// user's own ($XDG_RUNTIME_DIR, or a private one made for it), so no other
// user can create the file first and lock this user out.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/single_instance.h"

namespace vantiro {
namespace {

// A directory that only this user can write to, or "" if there is none.
std::string PrivateDirectory() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat info;
        if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
            (info.st_mode & 0077) == 0)
            return runtime;
    }
    std::string dir = "/tmp/vantiro-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat info;
    // Someone else's directory or link under that name must not be trusted.
    if (lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 0077) != 0)
        return {};
    return dir;
}

}  // namespace

bool SingleInstanceGuard::Acquire(const char* name) {
    const std::string dir = PrivateDirectory();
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
