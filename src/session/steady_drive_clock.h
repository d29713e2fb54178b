#pragma once

#include <QTimer>

#include "session/drive_clock.h"

namespace vantiro {
// The system's monotonic clock, its alarm a precise single-shot timer of the
// event loop: the link's pacing is counted in ticks, so a tick must not be
// run early, and one run late holds the next back.
class SteadyDriveClock : public DriveClock {
public:
    SteadyDriveClock();

    Time Now() const override;
    void SetAlarm(Time at) override;
    void ClearAlarm() override { alarm_.stop(); }

private:
    QTimer alarm_;
};

}  // namespace vantiro
