#include "session/steady_drive_clock.h"

#include <QObject>
#include <algorithm>
#include <chrono>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <system_error>
#else
#include <QTimer>
#endif

namespace vantiro {

DriveClock::Time SteadyDriveClock::Now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
}

#ifdef __linux__

// The steady clock is CLOCK_MONOTONIC, so the alarm is set at the instant
// itself, to the nanosecond.
class SteadyDriveClock::Alarm {
public:
    template <typename Ring>
    explicit Alarm(Ring ring) : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "timerfd_create");
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this, ring] {
                             // Nothing to read: the alarm was moved or cleared
                             // after it rang and before the loop came to it.
                             uint64_t rings = 0;
                             if (read(fd_, &rings, sizeof rings) != sizeof rings) return;
                             ring();
                         });
    }
    ~Alarm() {
        notifier_.reset();
        close(fd_);
    }

    void Set(Time at) {
        // A zero instant would disarm the timer; one in the past rings at once.
        const auto ns = std::max<int64_t>(at.count(), 1);
        itimerspec spec{};
        spec.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        spec.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr);
    }
    void Clear() {
        const itimerspec disarmed{};
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &disarmed, nullptr);
    }

private:
    int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

#else

// Whole milliseconds, rounded up: the timer rings no earlier than asked.
class SteadyDriveClock::Alarm {
public:
    template <typename Ring>
    explicit Alarm(Ring ring) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, ring);
    }

    void Set(Time at) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            at - std::chrono::steady_clock::now().time_since_epoch());
        timer_.start(std::max(wait, std::chrono::milliseconds(0)));
    }
    void Clear() { timer_.stop(); }

private:
    QTimer timer_;
};

#endif

SteadyDriveClock::SteadyDriveClock() : alarm_(std::make_unique<Alarm>([this] { Ring(); })) {}

SteadyDriveClock::~SteadyDriveClock() = default;

void SteadyDriveClock::SetAlarm(Time at) {
    alarm_->Set(at);
}

void SteadyDriveClock::ClearAlarm() {
    alarm_->Clear();
}

}  // namespace vantiro
