#pragma once

#include <optional>

#include "serial/network_clock.h"

namespace vantiro {
// A network port's clock that stands still until the test moves it, and
// rings the alarm at the instant it falls due as it passes.
class ManualNetworkClock final : public NetworkClock {
public:
    Time Now() const override { return now_; }
    void SetAlarm(Time at) override { alarm_ = at; }
    void ClearAlarm() override { alarm_.reset(); }

    void Advance(int ms) {
        const Time until = now_ + Time(ms);
        while (alarm_ && *alarm_ <= until) {
            now_ = std::max(now_, *alarm_);
            alarm_.reset();
            Ring();
        }
        now_ = until;
    }

private:
    Time now_{0};
    std::optional<Time> alarm_;
};

}  // namespace vantiro
