#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "sim/line_rate.h"
#include "sim/pty_line.h"

namespace {

using sim::PtyLine;
using sim::ReadStatus;

std::optional<PtyLine> OpenLine(uint32_t baud) {
    std::string error;
    auto line = PtyLine::Open(baud, &error);
    EXPECT_TRUE(line) << error;
    return line;
}

// Gathers `size` bytes from fd, or what came of them before a generous
// deadline: a loaded machine may take its time to pass them on. readSome
// appends what one read brings and says false on an error.
template <typename ReadSome>
std::string ReadUntil(int fd, std::size_t size, ReadSome readSome) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::string bytes;
    while (bytes.size() < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&pfd, 1, static_cast<int>(left)) <= 0 || !readSome(bytes)) break;
    }
    return bytes;
}

// What the PC sent, as the line reads it.
std::string ReadFromPc(const PtyLine& line, std::size_t size) {
    return ReadUntil(line.MasterFd(), size, [&](std::string& bytes) {
        const auto read = line.Read();
        bytes += read.bytes;
        return read.status == ReadStatus::Data || read.status == ReadStatus::Nothing;
    });
}

// The PC's side: the slave opened the way a serial port is.
class PcPort {
public:
    explicit PcPort(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        EXPECT_GE(fd_, 0) << path;
    }
    ~PcPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

    std::string Read(std::size_t size) const {
        return ReadUntil(fd_, size, [&](std::string& bytes) {
            char buffer[256];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
            return n > 0 || errno == EAGAIN || errno == EINTR;
        });
    }

private:
    int fd_;
};

class LineRates : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LineRates, StartAtTheInstrumentsRateAndFollowThePc) {
    const auto line = OpenLine(GetParam());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->LineRate(), GetParam());

    PcPort pc(line->SlavePath());
    termios t{};
    ASSERT_EQ(::tcgetattr(pc.fd(), &t), 0);
    ::cfsetspeed(&t, B19200);
    ASSERT_EQ(::tcsetattr(pc.fd(), TCSANOW, &t), 0);
    EXPECT_EQ(line->LineRate(), 19200u);

    // 14400 has no B-constant: the PC sets it through termios2.
    ASSERT_TRUE(sim::WriteLineRate(pc.fd(), 14400));
    EXPECT_EQ(line->LineRate(), 14400u);
}

INSTANTIATE_TEST_SUITE_P(Rates, LineRates, ::testing::Values(300u, 9600u, 14400u, 19200u),
                         [](const auto& info) { return "Baud" + std::to_string(info.param); });

TEST(PtyLine, IsRawBothWays) {
    const auto line = OpenLine(9600);
    ASSERT_TRUE(line);
    PcPort pc(line->SlavePath());

    // CR and LF arrive unchanged at the PC.
    const std::string frame =
        "\x1A"
        "0207\r\x01ROW\r\n";
    ASSERT_EQ(line->Write(frame), static_cast<long>(frame.size()));
    EXPECT_EQ(pc.Read(frame.size()), frame);

    // An echo of the frame would reach the line ahead of anything the PC
    // sends after it, so the PC's bytes arriving alone show there was none.
    const std::string poll = "\r\nLCD\r";
    ASSERT_EQ(::write(pc.fd(), poll.data(), poll.size()), static_cast<ssize_t>(poll.size()));
    EXPECT_EQ(ReadFromPc(*line, poll.size()), poll);
}

// The PC closes and reopens its port at every search step; the line must
// not hang up in between.
TEST(PtyLine, OutlivesThePcClosingItsPort) {
    const auto line = OpenLine(9600);
    ASSERT_TRUE(line);
    for (int i = 0; i < 3; ++i) {
        PcPort pc(line->SlavePath());
    }
    EXPECT_EQ(line->Read().status, ReadStatus::Nothing);
    PcPort pc(line->SlavePath());
    ASSERT_EQ(::write(pc.fd(), "DL\r", 3), 3);
    EXPECT_EQ(ReadFromPc(*line, 3), "DL\r");
}

TEST(PtyLine, ClearsAnExclusiveModeLeftBehind) {
    const auto line = OpenLine(9600);
    ASSERT_TRUE(line);
    {
        PcPort crashed(line->SlavePath());
        ASSERT_EQ(::ioctl(crashed.fd(), TIOCEXCL), 0);
    }  // closed without TIOCNXCL
    line->ClearExclusive();
    PcPort next(line->SlavePath());  // refused with EBUSY unless cleared (or root)
    ASSERT_GE(next.fd(), 0);
    int exclusive = -1;
    ASSERT_EQ(::ioctl(next.fd(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
}

TEST(ReadMaster, ReportsNoPeerWhenNoOneHasTheSlaveOpen) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    EXPECT_EQ(sim::ReadMaster(master).status, ReadStatus::Nothing);
    ::close(slave);
    EXPECT_EQ(sim::ReadMaster(master).status, ReadStatus::NoPeer);
    ::close(master);
}

}  // namespace
