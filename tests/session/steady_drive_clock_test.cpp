#include "session/steady_drive_clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <vector>

namespace vantiro {
namespace {

using namespace std::chrono_literals;
using Time = DriveClock::Time;

// The clock with every ring's instant noted, and the event loop run for it.
struct RingingClock {
    SteadyDriveClock clock;
    std::vector<Time> rings;

    RingingClock() {
        clock.OnAlarm([this] { rings.push_back(clock.Now()); });
    }

    // Runs the loop until `until` on the clock, or until the alarm has rung
    // `count` times.
    void RunUntil(Time until, size_t count = SIZE_MAX) {
        while (clock.Now() < until && rings.size() < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
};

TEST(SteadyDriveClock, RingsOnceAtTheInstantAskedAndNeverBefore) {
    // From the past, now, whole and part milliseconds ahead: the last would
    // be rounded by a timer that counts milliseconds.
    for (const Time wait : {Time(-5ms), Time(0), Time(15ms), Time(15ms + 400us)}) {
        SCOPED_TRACE(wait.count());
        RingingClock c;
        const Time at = c.clock.Now() + wait;
        c.clock.SetAlarm(at);
        EXPECT_TRUE(c.rings.empty()) << "rang inside SetAlarm, not from the loop";
        c.RunUntil(at + 2s, 1);
        c.RunUntil(c.clock.Now() + 50ms);
        ASSERT_EQ(c.rings.size(), 1u);
        EXPECT_GE(c.rings[0], at);
    }
}

TEST(SteadyDriveClock, SettingTheAlarmAgainMovesIt) {
    RingingClock c;
    const Time start = c.clock.Now();
    c.clock.SetAlarm(start + 2s);
    c.clock.SetAlarm(start + 20ms);
    c.RunUntil(start + 2s, 1);
    c.RunUntil(c.clock.Now() + 100ms);
    ASSERT_EQ(c.rings.size(), 1u);
    EXPECT_GE(c.rings[0], start + 20ms);
    EXPECT_LT(c.rings[0], start + 2s);
}

// An alarm that has come due but whose ring the loop has not yet taken, then
// moved or cleared: the old ring is not rung.
TEST(SteadyDriveClock, ARingNotYetTakenIsDroppedWhenTheAlarmMoves) {
    RingingClock c;
    const Time start = c.clock.Now();
    c.clock.SetAlarm(start - 1ms);
    c.clock.SetAlarm(start + 60ms);
    c.RunUntil(start + 2s, 1);
    ASSERT_EQ(c.rings.size(), 1u);
    EXPECT_GE(c.rings[0], start + 60ms);

    RingingClock cleared;
    cleared.clock.SetAlarm(cleared.clock.Now() - 1ms);
    cleared.clock.ClearAlarm();
    cleared.RunUntil(cleared.clock.Now() + 100ms);
    EXPECT_TRUE(cleared.rings.empty());
}

TEST(SteadyDriveClock, AClearedAlarmDoesNotRing) {
    RingingClock c;
    c.clock.SetAlarm(c.clock.Now() + 10ms);
    c.clock.ClearAlarm();
    c.RunUntil(c.clock.Now() + 100ms);
    EXPECT_TRUE(c.rings.empty());
}

}  // namespace
}  // namespace vantiro
