/*
 * Makes a symlink to a device path and removes it again when the owning object ends. Create checks
 * what is at the path, builds the link under another name and moves it into place, so an object
 * exists only once the link is there. An empty path_ marks an object that has given its link away.
 */
#include "sim/slave_symlink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace sim {

namespace {

std::optional<std::string> ReadLink(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    // A result that fills the buffer may have been cut short, so it counts as unreadable. readlink
    // adds no terminating zero, hence the explicit length.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

std::optional<SlaveSymlink> SlaveSymlink::Create(const std::string& path, const std::string& target,
                                                 std::string* error) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose device is gone is still recognised as a
    // symlink.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        *error = path + ": exists and is not a symlink; not replaced";
        return std::nullopt;
    }
    // Made under a temporary name and renamed over the path, so the path
    // never goes missing for a PC that is opening it.
    const std::string temporary = path + ".new-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    // symlink fails if the name exists, so a leftover from an earlier process with the same id is
    // unlinked first.
    if (::symlink(target.c_str(), temporary.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // The temporary name lies in the same directory, and rename there replaces the old link in one
    // step.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = path + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    return SlaveSymlink(path, target);
}

SlaveSymlink::SlaveSymlink(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target)) {}

SlaveSymlink::SlaveSymlink(SlaveSymlink&& other) noexcept
    : path_(std::exchange(other.path_, {})), target_(std::move(other.target_)) {}

SlaveSymlink::~SlaveSymlink() {
    if (path_.empty()) return;
    // A link that is missing or unreadable gives an empty optional, which equals no target, so
    // nothing is unlinked.
    if (ReadLink(path_) == target_) ::unlink(path_.c_str());
}

}  // namespace sim
