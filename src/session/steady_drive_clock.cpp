#include "session/steady_drive_clock.h"

#include <algorithm>

namespace vantiro {

SteadyDriveClock::SteadyDriveClock() {
    alarm_.setSingleShot(true);
    alarm_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&alarm_, &QTimer::timeout, &alarm_, [this] { Ring(); });
}

DriveClock::Time SteadyDriveClock::Now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

// Whole milliseconds, rounded up: the timer rings no earlier than asked.
void SteadyDriveClock::SetAlarm(Time at) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - Now());
    alarm_.start(std::max(wait, std::chrono::milliseconds(0)));
}

}  // namespace vantiro
