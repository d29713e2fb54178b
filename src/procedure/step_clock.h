#pragma once

#include <chrono>
#include <functional>

namespace vantiro {
// The clock a procedure's waits are kept by: the system's monotonic clock
// in the program, one the test moves in tests. Calls are made from the
// event loop, never from inside the call that asked for them.
class StepClock {
public:
    using Time = std::chrono::nanoseconds;

    virtual ~StepClock() = default;
    virtual Time Now() const = 0;
    // call runs at `at` or as soon after it as it can; at or before Now():
    // at the event loop's next turn.
    virtual void CallAt(Time at, std::function<void()> call) = 0;
};

}  // namespace vantiro
