#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace vantiro {
// The clock the network port keeps its waits by, with the one alarm it
// sets: the system's monotonic clock in the program, a clock moved by hand
// in tests, so that every wait of the port (a connection's time, the
// server's answers, the next call to a server that went) can be checked to
// the instant, without sleeping. The session's drive keeps a clock of the
// same shape.
class NetworkClock {
public:
    using Time = std::chrono::milliseconds;  // since the clock's own origin

    virtual ~NetworkClock() = default;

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

// The system's monotonic clock, its alarm a timer of the event loop.
class SteadyNetworkClock final : public NetworkClock {
public:
    SteadyNetworkClock() {
        started_.start();
        alarm_.setSingleShot(true);
        alarm_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&alarm_, &QTimer::timeout, &alarm_, [this] { Ring(); });
    }

    Time Now() const override { return Time(started_.elapsed()); }
    void SetAlarm(Time at) override {
        alarm_.start(std::chrono::milliseconds(std::max<Time::rep>(0, (at - Now()).count())));
    }
    void ClearAlarm() override { alarm_.stop(); }

private:
    QElapsedTimer started_;
    QTimer alarm_;
};

}  // namespace vantiro
