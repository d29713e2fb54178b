#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

// Tells of the changes made in one directory as they are made (inotify): an
// entry opened, created, written, closed after writing, renamed into the
// directory or removed. A save's steps follow one another far faster than
// any timer a test could set, but each shows here the moment it is taken, so
// a crash test aims its kills at them.
class DirectoryWatch {
public:
    struct Change {
        uint32_t what;     // IN_CREATE, IN_MODIFY, ...
        std::string name;  // the entry; empty for the directory itself
    };

    explicit DirectoryWatch(const std::string& dir) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        constexpr uint32_t kChanges =
            IN_OPEN | IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE;
        if (fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), kChanges) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~DirectoryWatch() {
        if (fd_ >= 0) close(fd_);
    }
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    bool ok() const { return fd_ >= 0; }

    // The changes made since the last call, waiting up to timeoutMs for the
    // first; none when nothing changed in that time.
    std::vector<Change> Await(int timeoutMs) {
        std::vector<Change> changes;
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0) return changes;
        alignas(inotify_event) char buffer[8192];
        const ssize_t size = read(fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            changes.push_back({event->mask, event->len > 0 ? std::string(event->name) : ""});
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        return changes;
    }

    // Forgets the changes made so far.
    void Forget() {
        while (!Await(0).empty()) {
        }
    }

private:
    int fd_;
};
