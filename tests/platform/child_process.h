#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantiro {
// Another program run by a test, its standard input and output on pipes, so
// that the test can read what it says and decide when and how it ends.
class ChildProcess {
public:
    // program is a full path; the child inherits the environment.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output without the line end; "" once it has ended.
    std::string ReadLine();
    // Ends its input, which lets a well-behaved child finish; its exit code.
    int CloseInputAndWait();
    // Ends it at once, as a crash or the task manager would, and waits for it.
    void Kill();

private:
    intptr_t process_ = -1;
    intptr_t input_ = -1;
    intptr_t output_ = -1;
    bool ended_ = false;
};

}  // namespace vantiro
