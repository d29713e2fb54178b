/*
 * Produces a made-up pressure as a pure function of time, and smooths a pressure source with a lag
 * that remembers its last value and time. The same time gives the same raw pressure, whereas a
 * damped sample depends on the samples before it.
 */
#include "sim/pressure_signal.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace sim {

namespace {

// Repeatable noise in [-1, 1], a new value every 100 ms.
double Noise(double seconds) {
    // 1.23 s and 1.29 s both give step 12, hence the same noise. The step goes through a signed
    // integer because converting a negative double straight to unsigned is undefined.
    uint32_t x = static_cast<uint32_t>(static_cast<int64_t>(std::floor(seconds * 10.0)));
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // Half the largest 32-bit value is the divisor, so 0 maps to -1 and the largest to 1.
    return static_cast<double>(x) / 2147483647.5 - 1.0;
}

}  // namespace

double DriftingPressure(double seconds) {
    constexpr double twoPi = 2.0 * std::numbers::pi;
    // The amplitudes add up to 11.58, so the result stays between 40.42 and 63.58.
    return 52.0 + 10.0 * std::sin(twoPi * seconds / 240.0) +
           1.5 * std::sin(twoPi * seconds / 37.0) + 0.08 * Noise(seconds);
}

DampedPressure::DampedPressure(PressureSource source) : source_(std::move(source)) {}

double DampedPressure::Sample(double seconds, double dampingSeconds) {
    const double raw = source_(seconds);
    const double dt = seconds - lastSeconds_;
    lastSeconds_ = seconds;
    // The first sample, zero damping and a time that runs backwards take the raw value directly.
    // Otherwise the value closes part of the gap: with 2 s damping and 2 s since the last sample,
    // about 63 percent of it.
    if (!value_ || dampingSeconds <= 0.0 || dt < 0.0) {
        value_ = raw;
    } else {
        *value_ += (raw - *value_) * (1.0 - std::exp(-dt / dampingSeconds));
    }
    return *value_;
}

}  // namespace sim
