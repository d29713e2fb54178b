#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>

#include "fake_transport.h"
#include "link/device_link.h"
#include "pty_port_fixture.h"

using namespace vantiro;

namespace {

const char* KindName(PortRefusal kind) {
    switch (kind) {
        case PortRefusal::absent: return "absent";
        case PortRefusal::busy: return "busy";
        case PortRefusal::noPermission: return "no permission";
        case PortRefusal::settingsRefused: return "settings refused";
        case PortRefusal::other: break;
    }
    return "other";
}

// What SetActive(true) answers: "open", or the refusal's kind and reason.
std::string OpeningOf(SerialTransport& device) {
    try {
        device.SetActive(true);
    } catch (const EComm32Error& error) {
        return std::string(KindName(error.kind())) + ": " + error.what();
    }
    return "open";
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

struct Refusal {
    const char* name;
    bool held;           // by another opener; otherwise the device is missing
    const char* reason;  // what the log says of it
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name << ": " << (r.held ? "held by another opener" : "missing") << ", \"" << r.reason
        << '"';
}

class LinkOnARefusedPortTest : public ::testing::TestWithParam<Refusal> {
protected:
    PtyPeer peer;     // its COM3 is a pty
    PortDir missing;  // its COM3 names nothing
};

}  // namespace

TEST_P(LinkOnARefusedPortTest, OpenPortShowsThePortErrorAndLogsTheReason) {
    const Refusal& refusal = GetParam();
    missing.Link(3, missing.Path() + "/no-such-device");
    SerialTransport holder(peer.PortDirPath());
    holder.SetPortNo(3);
    if (refusal.held) holder.SetActive(true);

    SerialTransport device(refusal.held ? peer.PortDirPath() : missing.Path());
    FakeDisplay display;
    DeviceLink link(device, display);
    link.SetActiveSettings({3, 9600, 0, 8, 2});
    testing::internal::CaptureStderr();
    link.OpenPort();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(link.PortOpen());
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(display.Row1(), "Error");
    EXPECT_EQ(display.Row2(), "Can't Open - COM3");
    EXPECT_EQ(display.CursorRow(), "");
    EXPECT_TRUE(Holds(log, refusal.reason)) << log;
    EXPECT_TRUE(Holds(log, "vantiro: cannot open COM3: ")) << log;
    EXPECT_TRUE(Holds(log, "(trying again every second)")) << log;
}

INSTANTIATE_TEST_SUITE_P(
    , LinkOnARefusedPortTest,
    ::testing::Values(Refusal{"Missing", false, "/no-such-device is not present (unplugged?)"},
                      Refusal{"HeldByAnotherOpener", true, "is in use by another program"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(PtyPortTest, ASecondOpenerIsRefusedUntilTheFirstCloses) {
    device.SetActive(true);
    SerialTransport other(peer.PortDirPath());
    other.SetPortNo(3);
    EXPECT_TRUE(StartsWith(OpeningOf(other), "busy: " + peer.SlavePath() + " is in use"));
    EXPECT_FALSE(other.Active());
    EXPECT_TRUE(device.Active());
    device.SetActive(false);
    EXPECT_EQ(OpeningOf(other), "open");
}

// COM3 and COM4 both lead to the pty: the lock belongs to the device, not
// to the name it was opened by.
TEST_F(PtyPortTest, TwoNamesOfOneDeviceShareItsLock) {
    peer.LinkAlso(4);
    device.SetActive(true);
    SerialTransport other(peer.PortDirPath());
    other.SetPortNo(4);
    EXPECT_TRUE(StartsWith(OpeningOf(other), "busy: " + peer.SlavePath() + " is in use"));
}

TEST_F(PtyPortTest, AnotherProcessAndThisOneCannotBothHoldThePort) {
    const QStringList arguments{QString::fromStdString(peer.PortDirPath()), "3"};
    QProcess holder;
    holder.start(PORT_HOLDER, arguments);
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), "open");
    // Named by its lock file, with the word on the usual grabbers.
    const std::string refusal = OpeningOf(device);
    EXPECT_TRUE(StartsWith(refusal, "busy: " + peer.SlavePath() +
                                        " is in use by port_holder (pid " +
                                        std::to_string(holder.processId()) + ")"))
        << refusal;
    EXPECT_TRUE(Holds(refusal, "ModemManager and brltty")) << refusal;
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));

    EXPECT_EQ(OpeningOf(device), "open");
    QProcess refused;
    refused.start(PORT_HOLDER, arguments);
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 1);
    const std::string answer = refused.readAllStandardOutput().trimmed().toStdString();
    EXPECT_TRUE(Holds(answer, "(pid " + std::to_string(::getpid()) + ")")) << answer;
}

TEST_F(PtyPortTest, ADeviceGoneWhileReadingLeavesThePortClosedAndTheQueueReadable) {
    device.SetActive(true);
    peer.Send("hello");
    ASSERT_TRUE(peer.AwaitWaiting(5));
    EXPECT_EQ(ReadAll(2), "he");
    peer.Hangup();
    EXPECT_EQ(ReadAll(), "llo");
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(ReadAll(), "");
}

TEST_F(PtyPortTest, ADeviceGoneWhileWritingLeavesThePortClosedAndTheBytesQueued) {
    device.SetActive(true);
    peer.Hangup();
    EXPECT_EQ(Write("LCD"), 3);
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(Write(Numbered(300)), 252);
}
