// A real port whose driver quietly keeps another character format than the
// one asked for must refuse the opening: the program would otherwise talk 8N
// to an instrument set for 7E and take the garbled silence for a wrong baud
// rate. No such port is at hand, but a pseudo-terminal's driver behaves just
// so (it keeps 8 bits without parity whatever it is asked); it is only let
// off because it has no line. Asked not to let it off, it shows the refusal.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "pty_peer.h"
#include "serial/serial_native.h"

using namespace vantiro;

namespace {

// A descriptor of the pty's slave, opened as the serial component opens it.
class Slave {
public:
    explicit Slave(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {}
    ~Slave() {
        if (fd_ >= 0) close(fd_);
    }
    Slave(const Slave&) = delete;
    Slave& operator=(const Slave&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct FormatCase {
    int byteSize;
    TParity parity;
    int refusalOnAPort;  // 0 when the driver runs the format as asked
};

const char* ParityName(TParity parity) {
    static const char* const kNames[] = {"None", "Odd", "Even", "Mark", "Space"};
    return kNames[parity];
}

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.byteSize << " data bits, parity " << ParityName(c.parity) << " -> "
        << (c.refusalOnAPort ? std::strerror(c.refusalOnAPort) : "taken");
}

class CharacterFormat : public ::testing::TestWithParam<FormatCase> {
protected:
    PtyPeer peer;
    Slave slave{peer.SlavePath()};
};

}  // namespace

TEST(PseudoTerminal, IsToldFromOtherCharacterDevicesAndFiles) {
    PtyPeer peer;
    EXPECT_TRUE(serial_native::IsPseudoTerminal(peer.SlavePath()));
    EXPECT_FALSE(serial_native::IsPseudoTerminal("/dev/null"));
    EXPECT_FALSE(serial_native::IsPseudoTerminal("/dev/ptmx"));  // the master's multiplexer
    EXPECT_FALSE(serial_native::IsPseudoTerminal(peer.PortDirPath()));
}

TEST_P(CharacterFormat, KeptOtherwiseByAPortIsRefused) {
    ASSERT_GE(slave.fd(), 0);
    const FormatCase& c = GetParam();
    EXPECT_EQ(serial_native::ApplyLine(slave.fd(), 9600, c.byteSize, c.parity, false),
              c.refusalOnAPort);
}

TEST_P(CharacterFormat, KeptOtherwiseByAPseudoTerminalIsTaken) {
    ASSERT_GE(slave.fd(), 0);
    const FormatCase& c = GetParam();
    EXPECT_EQ(serial_native::ApplyLine(slave.fd(), 9600, c.byteSize, c.parity, true), 0);
}

// The line search's formats (8 bits, each parity) and the data bits the
// setup dialog offers.
INSTANTIATE_TEST_SUITE_P(
    , CharacterFormat,
    ::testing::Values(FormatCase{8, ptNoParity, 0}, FormatCase{8, ptOddParity, EINVAL},
                      FormatCase{8, ptEvenParity, EINVAL}, FormatCase{7, ptNoParity, EINVAL},
                      FormatCase{7, ptEvenParity, EINVAL}, FormatCase{6, ptNoParity, EINVAL},
                      FormatCase{5, ptOddParity, EINVAL}, FormatCase{8, ptMarkParity, EINVAL}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        return "Bits" + std::to_string(info.param.byteSize) + ParityName(info.param.parity);
    });
