// Three ways QSerialPort 6.4 (as Debian 12 ships it) lets a serial link down.
// The component opens, sets up and reads the device itself, so none of them
// can come back with a Qt update; these keep it so.
#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <cerrno>

#include "pty_port_fixture.h"

using namespace vantiro;

namespace {

// Counts socket notifications delivered anywhere in the application.
class SocketWakeCounter : public QObject {
public:
    SocketWakeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~SocketWakeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::SockAct) ++count;
        return false;
    }
};

}  // namespace

// QSerialPort's reader takes every chunk as it comes, one event-loop wake-up
// each; the program reads on its own tick anyway.
TEST_F(PtyPortTest, ArrivingBytesWakeNothingAndWaitForRead) {
    device.SetActive(true);
    SocketWakeCounter wakes;
    for (int chunk = 1; chunk <= 3; ++chunk) {
        peer.Send("0123456789abcdef");
        ASSERT_TRUE(peer.AwaitWaiting(16 * chunk));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(wakes.count, 0);
    EXPECT_EQ(ReadAll(), "0123456789abcdef0123456789abcdef0123456789abcdef");
}

// Qt 6.4 takes a read that finds nothing for a failure, reads the reason
// from a stale errno, and on EAGAIN stops reading for good.
TEST_F(PtyPortTest, ReadsThatFindNothingDoNotStopLaterBytes) {
    device.SetActive(true);
    for (int i = 0; i < 5; ++i) {
        errno = EAGAIN;
        EXPECT_EQ(ReadAll(), "");
        QCoreApplication::processEvents();
    }
    peer.Send("UP");
    ASSERT_TRUE(peer.AwaitWaiting(2));
    EXPECT_EQ(ReadAll(), "UP");
}

// A pty has no modem lines: setting DTR and RTS fails, and QSerialPort
// reports that (and a cleared error) from inside the opening. None of it
// may count as a failed opening or close the port.
TEST_F(PtyPortTest, OpensAlthoughQSerialPortSignalsErrorsWhileOpening) {
    EXPECT_NO_THROW(device.SetActive(true));
    EXPECT_TRUE(device.Active());
    QCoreApplication::processEvents();
    EXPECT_TRUE(device.Active());
    EXPECT_EQ(Write("UP"), 2);
    EXPECT_EQ(peer.Receive(2), "UP");
}

// A pty keeps 8 data bits and no parity whatever it is asked. glibc calls
// that a refused tcsetattr when nothing else in the request changes the
// line, which is the case on a pty left raw by its last user; QSerialPort
// then fails the opening (or refuses setParity on an open port), and the line
// search, which reopens with each parity in turn, would stop at once.
TEST_F(PtyPortTest, EveryFormatOpensOnAPtyLeftRaw) {
    peer.LeaveRaw();
    device.Line()->SetBaud(br9600);
    for (int byteSize : {5, 6, 7, 8}) {
        for (TParity parity : {ptNoParity, ptOddParity, ptEvenParity}) {
            SCOPED_TRACE(testing::Message() << byteSize << " data bits, parity " << parity);
            device.Line()->SetByteSize(byteSize);
            device.Line()->SetParity(parity);
            EXPECT_NO_THROW(device.SetActive(true));
            EXPECT_TRUE(device.Active());
        }
    }
}
