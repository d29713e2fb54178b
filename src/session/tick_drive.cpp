/*
 * Runs the two timers' ticks in grid order, however late the alarm rings, then sets the alarm for
 * the next wake. A change from outside goes between CatchUp() and Replan(), which both do nothing
 * while the drive is stopped.
 */
#include "session/tick_drive.h"

#include <utility>

namespace vantiro {

TickDrive::TickDrive(DriveClock& clock, ArrivalGate& gate, Ticks ticks)
    : clock_(clock), gate_(gate), ticks_(std::move(ticks)) {
    clock_.OnAlarm([this] {
        if (!running_) return;
        RunOwed(true);
        Plan();
    });
}

TickDrive::~TickDrive() {
    // The handler holds this, and the clock may outlive the drive.
    clock_.OnAlarm({});
    clock_.ClearAlarm();
}

void TickDrive::Start() {
    if (running_) return;
    running_ = true;
    grid_.Start(clock_.Now());
    Started();
    Plan();
}

void TickDrive::Stop() {
    if (!running_) return;
    running_ = false;
    clock_.ClearAlarm();
    Stopped();
}

void TickDrive::CatchUp() {
    if (!running_) return;
    // A tick due exactly now is left for after the caller's change.
    RunTicksUntil(clock_.Now(), false);
    gate_.Admit();
}

void TickDrive::Replan() {
    if (!running_) return;
    gate_.Admit();
    Plan();
}

// What the ticks themselves bring in (an answer written at once, bytes that
// a closing took in) came at their instant, before the ticks after it.
int TickDrive::RunOwed(bool nowToo) {
    const Time now = clock_.Now();
    RunTicksUntil(now, false);
    int admitted = gate_.Admit();
    if (!nowToo) return admitted;
    // The tick due right now runs last, so it can read what was just admitted.
    RunTicksUntil(now, true);
    return admitted + gate_.Admit();
}

void TickDrive::RunTicksUntil(Time until, bool including) {
    while (running_ && (grid_.Next() < until || (including && grid_.Next() == until))) {
        const bool timer0 = grid_.NextIsTimer0();
        ticking_ = grid_.Next();
        // Passed before the tick runs, so a CatchUp() from inside it does not run it again.
        grid_.Pass();
        (timer0 ? ticks_.timer0 : ticks_.timer1)();
        ticking_.reset();
    }
}

void TickDrive::Plan() {
    if (running_) clock_.SetAlarm(NextWake());
}

}  // namespace vantiro
