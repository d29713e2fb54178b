// The component tells of arriving bytes only while they are watched, again
// until they are read, and of a device that goes away under the open port;
// a device found gone no longer wakes the event loop.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "pty_port_fixture.h"

using namespace vantiro;

namespace {

class ArrivalNoticeTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        ASSERT_NE(device.Arrivals(), nullptr);
        device.Arrivals()->SetArrivalHandler([this] { ++notices; });
    }

    // Runs the event loop for ms, or until a notice comes when untilNotice.
    int NoticesWithin(int ms, bool untilNotice = false) {
        const int before = notices;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms && !(untilNotice && notices > before))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return notices - before;
    }

    int notices = 0;
};

TEST_F(ArrivalNoticeTest, BytesAreToldWhileWatchedAndUntilTheyAreRead) {
    device.SetActive(true);
    peer.Send("LCD");
    ASSERT_TRUE(peer.AwaitWaiting(3));
    EXPECT_EQ(NoticesWithin(200), 0) << "not watched";
    device.Arrivals()->WatchArrivals(true);
    EXPECT_GE(NoticesWithin(2000, true), 1) << "bytes that wait are told as soon as watched";
    EXPECT_GE(NoticesWithin(50), 1) << "and again while they wait";
    EXPECT_EQ(ReadAll(), "LCD");
    EXPECT_EQ(NoticesWithin(200), 0) << "read, they are told no more";
    peer.Send("UP");
    EXPECT_GE(NoticesWithin(2000, true), 1);
    EXPECT_EQ(ReadAll(), "UP");
}

TEST_F(ArrivalNoticeTest, AClosedPortTellsNothingAndAnOpenedOneIsWatchedAsAsked) {
    device.Arrivals()->WatchArrivals(true);
    peer.Send("early");
    EXPECT_EQ(NoticesWithin(200), 0);
    device.SetActive(true);
    peer.Send("late");
    EXPECT_GE(NoticesWithin(2000, true), 1);
    device.SetActive(false);
    EXPECT_EQ(NoticesWithin(200), 0);
}

TEST_F(ArrivalNoticeTest, ADeviceGoneIsToldOnceAndTheReadThatFindsItGoneEndsTheNotices) {
    device.SetActive(true);
    device.Arrivals()->WatchArrivals(true);
    peer.Hangup();
    EXPECT_GE(NoticesWithin(2000, true), 1);
    EXPECT_EQ(ReadAll(), "");
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(NoticesWithin(200), 0) << "a hung-up descriptor must not wake the loop for ever";
}

}  // namespace
