#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/replace_file.h"
#include "platform/temporary_names.h"

namespace vantiro {
namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

std::string DirectoryOfFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A new, empty file under the first of the names that nobody holds. O_EXCL
// and O_NOFOLLOW: a name planted in the directory, a symlink above all, is
// never opened. -1 when the directory takes no new file; -1 with EEXIST when
// every name is taken. The file is locked for as long as this process holds
// it open, which tells a save running beside it that it is no leftover; the
// lock goes with the process however it ends.
int CreateTemporary(std::span<const std::string> names, std::string& tempPath) {
    for (const std::string& name : names) {
        tempPath = name;
        const int fd =
            open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself survive a crash. A directory that cannot be opened
// for this, or a file system without directory sync, leaves nothing more to do.
bool SyncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced;
}

// For a directory that takes no new file while the file itself is writable.
// Overwrite first, then cut: the file never passes through empty.
bool WriteInPlace(const std::string& path, std::span<const uint8_t> bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}

// Removes the entry `name` of the directory dirFd if it is still the plain
// file of this user that it was when looked at and nobody holds its lock.
void RemoveIfLeftover(int dirFd, const char* name) {
    struct stat seen {};
    if (fstatat(dirFd, name, &seen, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(seen.st_mode) || seen.st_uid != geteuid()) return;
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {};
    struct stat now {};
    if (fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == seen.st_dev && now.st_ino == seen.st_ino)
        unlinkat(dirFd, name, 0);
    close(fd);
}

}  // namespace

void RemoveLeftoverTemporaries(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    DIR* dir = opendir(DirectoryOfFile(path).c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir))
        if (IsTemporaryNameFor(entry->d_name, fileName))
            RemoveIfLeftover(dirfd(dir), entry->d_name);
    closedir(dir);
}

bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes,
                         std::span<const std::string> temporaryNames) {
    std::string tempPath;
    const int fd = CreateTemporary(temporaryNames, tempPath);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        const int refused = errno;
        if (WriteInPlace(path, bytes)) return true;
        // With no file to overwrite, why the directory took no new one is
        // what the user has to mend.
        if (errno == ENOENT) errno = refused;
        return false;
    }

    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int failed = errno;
        unlink(tempPath.c_str());
        errno = failed;
        return false;
    }
    return SyncDirectory(DirectoryOfFile(path));
}

}  // namespace vantiro
