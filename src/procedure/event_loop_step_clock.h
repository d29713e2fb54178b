#pragma once

#include <QObject>

#include "procedure/step_clock.h"

namespace vantiro {
// The system's monotonic clock; calls come from Qt's event loop, and none
// comes once the clock is gone.
class EventLoopStepClock : public StepClock {
public:
    Time Now() const override;
    void CallAt(Time at, std::function<void()> call) override;

private:
    QObject context_;
};

}  // namespace vantiro
