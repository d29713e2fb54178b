/*
 * Opens the file without following a link, brings it to keep bytes, writes the rest and syncs;
 * after a failure ok skips the later steps down to the one close.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/append_file.h"

namespace vantiro {

bool AppendToFile(const std::string& path, uint64_t keep, std::span<const uint8_t> bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat status {};
    bool ok = fstat(fd, &status) == 0;
    if (ok && !S_ISREG(status.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    if (ok && static_cast<uint64_t>(status.st_size) != keep)
        ok = ftruncate(fd, static_cast<off_t>(keep)) == 0;
    ok = ok && lseek(fd, static_cast<off_t>(keep), SEEK_SET) >= 0;
    // write may take fewer bytes than asked, so the span shrinks by what was taken; an interrupted
    // call is repeated.
    while (ok && !bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) bytes = bytes.subspan(static_cast<size_t>(written));
    }
    ok = ok && fsync(fd) == 0;
    // close may change errno, which the caller reads for the reason.
    const int savedErrno = errno;
    close(fd);
    errno = savedErrno;
    return ok;
}

}  // namespace vantiro
