// The real vantiro-sim, started as a process and spoken to over its pty the
// way the panel does: open the slave at a rate, write messages, read frames.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One CR ends each text; the CR and LF bytes ahead of it are framing and yield no message.
const std::string kProbe = "\r\r\rDL\r";
const std::string kPoll = "\r\nLCD\r";

// Runs the simulator as a child with its standard output on a pipe. In the test process pid_ is
// above zero only while there is a child to end; the destructor kills and reaps it, so a failed
// assertion leaves no simulator running.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        // The child puts the pipe in place of its standard output. If execv fails it leaves
        // through _exit, or a second copy of the tests would run on.
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // argv points into the strings of args, so the path has to go in before the pointers
            // are taken. execv needs the null pointer at the end.
            args.insert(args.begin(), VANTIRO_SIM_PATH);
            std::vector<char*> argv;
            argv.reserve(args.size() + 1);
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // With the parent's write end closed, reading gives end of file once the child's end is
        // gone.
        stdout_ = out[0];
    }

    ~SimProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) ::close(stdout_);
    }

    // The first line of standard output, without its newline; empty if it
    // does not come within 30 s.
    std::string FirstLine() {
        std::string line;
        pollfd pfd{stdout_, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end && ::poll(&pfd, 1, 100) >= 0) {
            char c;
            // A hang-up is let through to read, which then reports end of file and ends the loop.
            // Otherwise a simulator that died early would cost the full 30 s.
            if (!(pfd.revents & (POLLIN | POLLHUP))) continue;
            // Takes one byte at a time, so nothing after the newline is consumed.
            if (::read(stdout_, &c, 1) != 1) break;
            if (c == '\n') return line;
            line += c;
        }
        return {};
    }

    // Sends a signal and returns the exit status, or -1 if the process does
    // not end by itself within 10 s.
    int Stop(int signal) {
        ::kill(pid_, signal);
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                // The child is reaped and its number may be given to another process, so the
                // destructor must not signal it.
                pid_ = -1;
                // Death by a signal gives 128 plus its number, 143 for SIGTERM, and so cannot pass
                // for an exit status of 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

// The PC's serial port on the slave: raw, at a standard rate.
class Port {
public:
    Port(const std::string& path, speed_t speed)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        EXPECT_GE(fd_, 0) << path;
        SetSpeed(speed);
    }
    ~Port() {
        if (fd_ >= 0) ::close(fd_);
    }

    // A void method of its own, because the ASSERT macros return from the function they stand in
    // and cannot be used in a constructor.
    void SetSpeed(speed_t speed) {
        termios t{};
        ASSERT_EQ(::tcgetattr(fd_, &t), 0);
        ::cfmakeraw(&t);
        t.c_cflag |= CLOCAL | CREAD;
        ::cfsetspeed(&t, speed);
        ASSERT_EQ(::tcsetattr(fd_, TCSANOW, &t), 0);
    }

    void Send(const std::string& bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until `count` bytes have come or `limit` has passed.
    std::string Receive(std::size_t count, std::chrono::milliseconds limit) {
        std::string bytes;
        const auto end = std::chrono::steady_clock::now() + limit;
        pollfd pfd{fd_, POLLIN, 0};
        // One read may bring more than count bytes and all are kept, so the callers' size checks
        // notice a surplus. When nothing comes, the whole limit is waited out.
        while (bytes.size() < count && std::chrono::steady_clock::now() < end) {
            if (::poll(&pfd, 1, 20) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }

private:
    int fd_;
};

bool IsUpReply(const std::string& bytes) {
    // 2 bytes of "UP", 18 that are not looked at, then CR LF.
    return bytes.size() == 22 && bytes.substr(0, 2) == "UP" && bytes.substr(20) == "\r\n";
}

// A cursor frame (6 bytes) followed by a display frame (49 bytes).
bool IsDisplayAnswer(const std::string& bytes) {
    // Has to come first, as the offsets below rely on all 55 bytes being there.
    if (bytes.size() != 55) return false;
    const std::string display = bytes.substr(6);
    return bytes[0] == '\x1A' && bytes[5] == '\r' && display[0] == '\x01' &&
           display.substr(21, 2) == "\r\n" && display.substr(46) == "\x1A\r\n";
}

struct ProbeCase {
    const char* name;
    std::string simBaud;
    speed_t portSpeed;
    bool answered;
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
    *os << c.name << ": simulator at " << c.simBaud << ", "
        << (c.answered ? "answered" : "unanswered");
}

class ProbeAtRate : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeAtRate, IsAnsweredOnlyAtTheSimulatorsRate) {
    SimProcess sim({"--baud", GetParam().simBaud});
    const std::string slave = sim.FirstLine();
    ASSERT_FALSE(slave.empty());
    Port port(slave, GetParam().portSpeed);
    port.Send(kProbe);
    // An expected answer ends the wait as soon as its 22 bytes are in, so the 20 s only matter on
    // a slow machine. Where silence is expected, all 600 ms pass.
    const std::string reply = port.Receive(22, GetParam().answered ? 20000ms : 600ms);
    if (GetParam().answered) {
        EXPECT_TRUE(IsUpReply(reply)) << reply;
    } else {
        EXPECT_EQ(reply, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ProbeAtRate,
                         ::testing::Values(ProbeCase{"Own9600", "9600", B9600, true},
                                           ProbeCase{"Other19200", "9600", B19200, false},
                                           ProbeCase{"Own2400", "2400", B2400, true},
                                           ProbeCase{"Other9600", "2400", B9600, false}),
                         [](const auto& info) { return info.param.name; });

TEST(SimProcess, AnswersAPollAfterThePortWasReopened) {
    SimProcess sim({});
    const std::string slave = sim.FirstLine();
    ASSERT_FALSE(slave.empty());
    {
        // The block closes this port before the next one is opened.
        Port step(slave, B9600);
        step.Send(kProbe);
        EXPECT_TRUE(IsUpReply(step.Receive(22, 20000ms)));
    }
    Port port(slave, B9600);  // as the panel does at every search step
    port.Send(kPoll);
    const std::string reply = port.Receive(55, 20000ms);
    EXPECT_TRUE(IsDisplayAnswer(reply)) << reply.size();
}

TEST(SimProcess, BaudCommandMovesItTo9600AfterItsAnswer) {
    SimProcess sim({"--baud", "19200"});
    const std::string slave = sim.FirstLine();
    ASSERT_FALSE(slave.empty());
    Port port(slave, B19200);
    port.Send("\r\nBAUDRATE2&MENU62&LCD\r");
    EXPECT_TRUE(IsDisplayAnswer(port.Receive(55, 20000ms)));
    // Sent after the answer has been read and with the port still at 19200, the rate the simulator
    // must have left by now.
    port.Send(kProbe);
    EXPECT_EQ(port.Receive(22, 600ms), "");
    port.SetSpeed(B9600);
    port.Send(kProbe);
    EXPECT_TRUE(IsUpReply(port.Receive(22, 20000ms)));
}

TEST(SimProcess, ReplacesAStaleLinkAndRemovesItsOwnOnSigterm) {
    // mkdtemp writes the final name over the X's, so this must be an array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/vantiro-sim-process-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path link = dir / "COM1";
    // Points nowhere, like a link whose simulator was killed before it could remove it.
    fs::create_symlink("/dev/pts/no-such-pty", link);

    SimProcess sim({"--link", link.string()});
    const std::string slave = sim.FirstLine();
    ASSERT_FALSE(slave.empty());
    EXPECT_EQ(fs::read_symlink(link), slave);
    {
        // Opens the pty through the link, which shows that the link can be used as a port name.
        Port port(link.string(), B9600);
        port.Send(kProbe);
        EXPECT_TRUE(IsUpReply(port.Receive(22, 20000ms)));
    }
    // Zero means the simulator caught the signal and exited by itself.
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    // is_symlink looks at the link itself. exists would follow it and report false for a dangling
    // link that was left behind.
    EXPECT_FALSE(fs::is_symlink(link));
    fs::remove_all(dir);
}

}  // namespace
