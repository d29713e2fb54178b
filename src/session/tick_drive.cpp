#include "session/tick_drive.h"

#include <utility>

namespace vantiro {

TickDrive::TickDrive(std::function<void()> replyScanTick, std::function<void()> supervisorTick,
                     QObject* parent)
    : QObject(parent) {
    const auto set = [this](QTimer& timer, int intervalMs, std::function<void()> tick) {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(intervalMs);
        connect(&timer, &QTimer::timeout, this, std::move(tick));
    };
    set(replyScan_, kReplyScanMs, std::move(replyScanTick));
    set(supervisor_, kSupervisorMs, std::move(supervisorTick));
}

void TickDrive::Start() {
    replyScan_.start();
    supervisor_.start();
}

}  // namespace vantiro
