#pragma once

#include <chrono>
#include <functional>
#include <utility>

namespace vantiro {
// The clock a drive keeps the link's ticks by, with the one alarm it sets:
// the system's monotonic clock in the program, a clock moved by hand in
// tests, so that a drive's every wake-up can be checked to the instant.
class DriveClock {
public:
    using Time = std::chrono::nanoseconds;  // since the clock's own origin

    virtual ~DriveClock() = default;

    virtual Time Now() const = 0;
    // The alarm rings once, at `at` or as soon after it as it can, from the
    // event loop; setting it again moves it.
    virtual void SetAlarm(Time at) = 0;
    virtual void ClearAlarm() = 0;

    void OnAlarm(std::function<void()> ring) { ring_ = std::move(ring); }

protected:
    void Ring() {
        if (ring_) ring_();
    }

private:
    std::function<void()> ring_;
};

}  // namespace vantiro
