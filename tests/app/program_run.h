/*
 * Runs a program to its end and hands back its exit code, its output in lines and its error text.
 * Standard output comes through a pipe, read until it closes, while standard error goes to a file
 * read after the program has ended; with one pipe to drain, neither side can block on the other.
 * Headless gives the environment changes for a run without a display, to be passed to RunProgram.
 */
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantiro {

struct ProgramRun {
    // Stays -1 when the pipe could not be made, and is also -1 when a signal ended the program.
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string errors;
};

// Runs program with this process's environment changed by changes (a value
// of nullopt removes the variable), and collects what it prints.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::map<std::string, std::optional<std::string>>& changes,
                             const std::filesystem::path& errorsFile) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // The name is the part before the first "=". Changed variables are left out here and added
        // below, so none appears twice.
        if (!changes.count(variable.substr(0, variable.find('=')))) environment.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        if (value) environment.push_back(name + "=" + *value);
    // Holds pointers into the strings of environment, which must not grow or change from here
    // until execve.
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // The close-on-exec flag shuts the pipe's own descriptors in the new program; the copies made
    // by dup2 lack the flag and stay open.
    if (pipe2(output, O_CLOEXEC) != 0) return {};
    const int errors = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    // The parent must close its writing end, or the read below would never see the end of the
    // output.
    close(output[1]);
    close(errors);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    close(output[0]);
    ProgramRun run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
    std::ifstream in(errorsFile);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

// No display of any kind: a program that made a window would fail here.
inline std::map<std::string, std::optional<std::string>> Headless(
    const std::filesystem::path& runtimeDir) {
    return {{"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"QT_QPA_PLATFORM", std::nullopt},
            {"XDG_RUNTIME_DIR", runtimeDir.string()}};
}

}  // namespace vantiro
