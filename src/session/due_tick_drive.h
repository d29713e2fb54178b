#pragma once

#include <cstdint>
#include <functional>

#include "link/device_link.h"
#include "session/tick_drive.h"

namespace vantiro {
// Wakes only when a tick may do more than count: at the supervisor tick the
// link says is due, when the port says bytes have come or the device has
// gone, and on a press (CatchUp, Replan). The ticks in between only count,
// and run late, in order, when it wakes.
//
// Bytes that came are let in at once and read by the reply scanner's first
// reading tick after them, run late at the next supervisor tick, which is
// the first to show what it found: the gate keeps later bytes from it, and
// what it tells is told at its own instant.
//
// A port that gives no notices, or one whose notices bring nothing twice in
// a row (a line that hung up, whose notices would come for ever), has every
// tick run on time instead, as two timers would, until bytes come or it is
// opened afresh.
class DueTickDrive : public TickDrive {
public:
    // Sleeps no longer than this even when nothing is due, so that a wake
    // never runs more than a few seconds of ticks at once.
    static constexpr int64_t kLongestSleepTicks = 50;
    static constexpr int kFruitlessNotices = 2;

    // toTell: whether the next supervisor tick tells of a change, whatever
    // the link does in it.
    DueTickDrive(DriveClock& clock, ArrivalGate& gate, Ticks ticks, const DeviceLink& link,
                 std::function<bool()> toTell);
    ~DueTickDrive() override { Stop(); }

protected:
    Time NextWake() override;
    void Started() override;
    void Stopped() override;

private:
    void Arrived();
    void ListenTo(ArrivalNotice* notices);
    // Whether the port's notices are heeded, as far as it gives them.
    bool Watching() const { return notices_ != nullptr && !deaf_; }

    const DeviceLink& link_;
    std::function<bool()> toTell_;
    ArrivalNotice* notices_ = nullptr;
    bool deaf_ = false;  // its notices brought nothing: every tick is run
    int fruitless_ = 0;
    int64_t admittedSeen_ = 0;
    int openingsSeen_ = 0;
};

}  // namespace vantiro
