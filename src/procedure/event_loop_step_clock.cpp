#include "procedure/event_loop_step_clock.h"

#include <QTimer>
#include <algorithm>

namespace vantiro {

StepClock::Time EventLoopStepClock::Now() const {
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now().time_since_epoch());
}

void EventLoopStepClock::CallAt(Time at, std::function<void()> call) {
    // Rounded up and precise (a coarse timer may come 5 % early): a wait's
    // time-out must not come before its time.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(at - Now(), Time{}));
    QTimer::singleShot(wait, Qt::PreciseTimer, &context_, std::move(call));
}

}  // namespace vantiro
