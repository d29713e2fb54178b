#include "session/due_tick_drive.h"

#include <algorithm>
#include <utility>

namespace vantiro {

DueTickDrive::DueTickDrive(DriveClock& clock, ArrivalGate& gate, Ticks ticks,
                           const DeviceLink& link, std::function<bool()> toTell)
    : TickDrive(clock, gate, std::move(ticks)), link_(link), toTell_(std::move(toTell)) {}

void DueTickDrive::Started() {
    admittedSeen_ = Gate().Admitted();
    openingsSeen_ = Gate().Openings();
    deaf_ = false;
    fruitless_ = 0;
}

void DueTickDrive::Stopped() {
    ListenTo(nullptr);
}

// A port that stands for several (a serial port or one on the network) may
// give notices for some only: it is asked again at every plan.
void DueTickDrive::ListenTo(ArrivalNotice* notices) {
    if (notices == notices_) return;
    if (notices_) {
        notices_->WatchArrivals(false);
        notices_->SetArrivalHandler({});
    }
    notices_ = notices;
    if (notices_) notices_->SetArrivalHandler([this] { Arrived(); });
}

void DueTickDrive::Arrived() {
    if (!Running()) return;
    if (RunOwed(false) == 0 && ++fruitless_ >= kFruitlessNotices) deaf_ = true;
    Plan();
}

// The supervisor tick that is due, or the first after the reading tick that
// takes what was let in or gathered.
TickDrive::Time DueTickDrive::NextWake() {
    ArrivalGate& gate = Gate();
    ListenTo(gate.Arrivals());
    // Bytes, or a fresh opening: the notices are heeded again.
    if (gate.Admitted() != admittedSeen_ || gate.Openings() != openingsSeen_) {
        admittedSeen_ = gate.Admitted();
        openingsSeen_ = gate.Openings();
        deaf_ = false;
        fruitless_ = 0;
    }
    if (!Watching()) {
        if (notices_) notices_->WatchArrivals(false);
        return Grid().Next();
    }
    notices_->WatchArrivals(true);
    const int64_t ticks = toTell_() ? 1 : std::min(link_.Timer1TicksUntilDue(), kLongestSleepTicks);
    Time wake = Grid().Timer1At(ticks);
    if (gate.Waiting() > 0 || link_.GatheredHoldsNews())
        wake = std::min(wake, Grid().Timer1From(Grid().Timer0At(link_.Timer0TicksUntilRead())));
    return wake;
}

}  // namespace vantiro
