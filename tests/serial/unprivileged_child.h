#pragma once

#include <functional>
#include <string>

namespace vantiro {
// What only another user can show (permission bits and a terminal's
// exclusive mode do not stop root) runs in a child process that gives up
// root when the tests run as root. Not root, it runs as the user it is.

constexpr unsigned kNobody = 65534;

bool AsRoot();

// Runs what in a child process as the unprivileged user: what it returns,
// "" and a failure when the child does not end normally.
std::string InUnprivilegedChild(const std::function<std::string()>& what);

// A live process of the unprivileged user, until it goes.
class UnprivilegedSleeper {
public:
    UnprivilegedSleeper();
    ~UnprivilegedSleeper();
    UnprivilegedSleeper(const UnprivilegedSleeper&) = delete;
    UnprivilegedSleeper& operator=(const UnprivilegedSleeper&) = delete;
    long pid() const { return pid_; }

private:
    long pid_ = -1;
    int wake_ = -1;
};

// A process that has ended: its pid is free.
long EndedPid();

}  // namespace vantiro
