#pragma once

#include <memory>

#include "session/drive_clock.h"

namespace vantiro {
// The system's monotonic clock, its alarm rung from the event loop: the
// link's pacing is counted in ticks, so a tick must not be run early, and
// one run late holds the next back. On Linux the alarm is a timer of the
// kernel's set to the very instant; Qt's timers count whole milliseconds,
// and rounding each wait up made every wake up to a millisecond late, which
// showed as jitter in the instrument's polls.
class SteadyDriveClock : public DriveClock {
public:
    SteadyDriveClock();
    ~SteadyDriveClock() override;
    SteadyDriveClock(const SteadyDriveClock&) = delete;
    SteadyDriveClock& operator=(const SteadyDriveClock&) = delete;

    Time Now() const override;
    void SetAlarm(Time at) override;
    void ClearAlarm() override;

private:
    class Alarm;
    std::unique_ptr<Alarm> alarm_;
};

}  // namespace vantiro
