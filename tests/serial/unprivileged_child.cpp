/*
 * Forks child processes for tests that need a user other than root or a pid in a known state.
 * Pipes carry the answers and also the timing: a read that meets the end of the pipe tells one
 * side that the other has closed its end or gone.
 */
#include "unprivileged_child.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantiro {
namespace {

void GiveUpRoot() {
    if (!AsRoot()) return;
    // The user id goes last, because setgroups and setgid need the root rights that setuid gives
    // away.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(2);
}

}  // namespace

bool AsRoot() {
    return ::geteuid() == 0;
}

std::string InUnprivilegedChild(const std::function<std::string()>& what) {
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "pipe";
        return "";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        GiveUpRoot();
        const std::string answer = what();
        // A pipe may take only part of a long answer per write.
        for (size_t sent = 0; sent < answer.size();) {
            const ssize_t put = ::write(out[1], answer.data() + sent, answer.size() - sent);
            if (put <= 0) ::_exit(3);
            sent += static_cast<size_t>(put);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string answer;
    char chunk[512];
    // Read to the end before waiting for the child: an answer larger than the pipe would otherwise
    // block both sides.
    for (ssize_t got; (got = ::read(out[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<size_t>(got));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child ended with status " << status;
        return "";
    }
    return answer;
}

UnprivilegedSleeper::UnprivilegedSleeper() {
    int wake[2], ready[2];
    if (::pipe(wake) != 0 || ::pipe(ready) != 0) {
        ADD_FAILURE() << "pipe";
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(wake[1]);
        ::close(ready[0]);
        GiveUpRoot();
        ::close(ready[1]);
        char byte;
        // Ends with 0 once the destructor closes the other end.
        while (::read(wake[0], &byte, 1) < 0) {
        }
        ::_exit(0);
    }
    ::close(wake[0]);
    ::close(ready[1]);
    // Not this user's until it has given up root.
    char byte;
    while (::read(ready[0], &byte, 1) < 0) {
    }
    ::close(ready[0]);
    pid_ = child;
    wake_ = wake[1];
}

UnprivilegedSleeper::~UnprivilegedSleeper() {
    ::close(wake_);
    ::waitpid(static_cast<pid_t>(pid_), nullptr, 0);
}

long EndedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace vantiro
