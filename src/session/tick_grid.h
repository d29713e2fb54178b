#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "session/drive_clock.h"

namespace vantiro {
// The instants the link's two ticks stand for: Timer0 (the reply scanner)
// every 40 ms and Timer1 (the supervisor) every 100 ms from the start,
// Timer0 first where the two meet, as two timers started together fire.
// The link's timing rules are counts of these ticks, whenever a drive runs
// them.
class TickGrid {
public:
    using Time = DriveClock::Time;
    static constexpr Time kTimer0Period = std::chrono::milliseconds(40);
    static constexpr Time kTimer1Period = std::chrono::milliseconds(100);

    void Start(Time origin) {
        next0_ = origin + kTimer0Period;
        next1_ = origin + kTimer1Period;
    }

    // The first tick not yet run.
    Time Next() const { return std::min(next0_, next1_); }
    bool NextIsTimer0() const { return next0_ <= next1_; }
    // The first tick not yet run has been.
    void Pass() {
        if (NextIsTimer0())
            next0_ += kTimer0Period;
        else
            next1_ += kTimer1Period;
    }

    // The n-th tick of each timer not yet run; n = 1 is the next.
    Time Timer0At(int64_t n) const { return next0_ + (n - 1) * kTimer0Period; }
    Time Timer1At(int64_t n) const { return next1_ + (n - 1) * kTimer1Period; }
    // The first Timer1 tick not yet run that stands at `at` or after it.
    Time Timer1From(Time at) const {
        if (at <= next1_) return next1_;
        return next1_ + (at - next1_ + kTimer1Period - Time(1)) / kTimer1Period * kTimer1Period;
    }

private:
    Time next0_{}, next1_{};
};

}  // namespace vantiro
