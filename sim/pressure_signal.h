#pragma once

#include <functional>
#include <optional>

namespace sim {

// The process pressure in kPa at a time in seconds since start.
using PressureSource = std::function<double(double seconds)>;

// A slow swing around 52 kPa with a little sensor noise: enough movement to
// show that the PC mirrors a live display, slow enough to read.
double DriftingPressure(double seconds);

// The transmitter's damping: a first-order lag on the raw pressure with the
// damping time as its time constant (0 = undamped).
class DampedPressure {
public:
    explicit DampedPressure(PressureSource source);

    double Sample(double seconds, double dampingSeconds);

private:
    PressureSource source_;
    std::optional<double> value_;
    double lastSeconds_ = 0.0;
};

}  // namespace sim
