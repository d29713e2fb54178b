/*
 * Runs a program with fork and execv, its standard input and output joined to the parent by two
 * pipes. ReadLine takes the output byte by byte. CloseInputAndWait and Kill both collect the child
 * and set ended_, which tells the destructor that nothing is left to kill.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "child_process.h"

namespace vantiro {
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the copies made by
    // dup2 don't carry the flag.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, ReadLine would never see the end of the output.
    close(fromChild[1]);
    process_ = pid;
    input_ = toChild[1];
    output_ = fromChild[0];
}

ChildProcess::~ChildProcess() {
    if (!ended_) Kill();
    if (input_ >= 0) close(static_cast<int>(input_));
    close(static_cast<int>(output_));
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c;
    for (;;) {
        const ssize_t got = read(static_cast<int>(output_), &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') return line;
        line += c;
    }
}

int ChildProcess::CloseInputAndWait() {
    close(static_cast<int>(input_));
    input_ = -1;
    int status = 0;
    while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Kill() {
    kill(static_cast<pid_t>(process_), SIGKILL);
    while (waitpid(static_cast<pid_t>(process_), nullptr, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
}

}  // namespace vantiro
