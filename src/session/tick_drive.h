#pragma once

#include <functional>
#include <optional>

#include "session/arrival_gate.h"
#include "session/drive_clock.h"
#include "session/tick_grid.h"

namespace vantiro {
// Runs the link's two ticks on their grid (TickGrid), in the grid's order:
// whenever it wakes, it first runs every tick whose instant has passed,
// then lets in what the port received meanwhile (ArrivalGate), then runs
// the ticks of the instant itself. Bytes that came after a tick's instant
// are thus never read by it, however late it runs, and whatever comes from
// outside (bytes, a press) at an instant comes before that instant's ticks.
//
// When it wakes is each drive's own: at every tick, or only when one is due.
class TickDrive {
public:
    using Time = DriveClock::Time;
    struct Ticks {
        std::function<void()> timer0;  // the reply scanner's
        std::function<void()> timer1;  // the supervisor's
    };

    TickDrive(DriveClock& clock, ArrivalGate& gate, Ticks ticks);
    virtual ~TickDrive();
    TickDrive(const TickDrive&) = delete;
    TickDrive& operator=(const TickDrive&) = delete;

    // The grid starts now.
    void Start();
    void Stop();
    bool Running() const { return running_; }

    // Around anything from outside that changes the link (a press, the setup
    // dialog): first the ticks whose instants have passed, then, after it,
    // what the drive waits for next.
    void CatchUp();
    void Replan();

    // The instant the link stands at: that of the tick being run, else the
    // clock's. What a tick does is told at its instant, however late it runs.
    Time Instant() const { return ticking_ ? ticking_.value() : clock_.Now(); }

protected:
    DriveClock& Clock() { return clock_; }
    ArrivalGate& Gate() { return gate_; }
    const TickGrid& Grid() const { return grid_; }

    // Runs the ticks before now and lets in what the port received, then,
    // if nowToo, the ticks of this very instant; how many bytes were let in.
    // A wake that is no alarm leaves this instant's ticks to the alarm: more
    // may yet come at it, and whatever comes at an instant comes before its
    // ticks.
    int RunOwed(bool nowToo);
    // Sets the alarm at what the drive waits for next.
    void Plan();
    // When the drive wakes next; the alarm rings then.
    virtual Time NextWake() = 0;
    virtual void Started() {}
    virtual void Stopped() {}

private:
    void RunTicksUntil(Time until, bool including);

    DriveClock& clock_;
    ArrivalGate& gate_;
    Ticks ticks_;
    TickGrid grid_;
    std::optional<Time> ticking_;
    bool running_ = false;
};

// Wakes at every tick of the grid, as two timers would: the plain drive,
// kept as the measure of the other.
class EveryTickDrive : public TickDrive {
public:
    using TickDrive::TickDrive;

protected:
    Time NextWake() override { return Grid().Next(); }
};

}  // namespace vantiro
