#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "fake_transport.h"
#include "instrument_line.h"
#include "link/device_link.h"

namespace vantiro::soak {

// What the plant floor does to the link, one at a time, in random order.
enum class Fault {
    silence,            // the instrument stops answering, for a while or for good
    noiseBursts,        // bursts of up to 300 random bytes on the line
    splitFrames,        // answers in pieces, with noise in front of frames or not
    lateAnswers,        // answers up to 3 s late
    instrumentBaud,     // its own keypad moves the instrument to another rate
    instrumentParity,   // ... or another parity
    set9600Button,      // the panel's "Set 9600Bps"
    languageButton,     // the panel's English or Chinese
    keyStorm,           // keys clicked and typed as fast as hands go
    openRefused,        // the port busy, forbidden or missing at an opening
    settingsRefused,    // the port refuses the line format until the user acts
    unplug,             // the adapter pulled out and put back
    setupDialog,        // the port held closed while the dialog is open
    instrumentRestart,  // the instrument off for a while, on again with any settings
};
inline constexpr int kFaultKinds = 14;
const char* FaultName(Fault fault);

// The link core and the simulator's instrument model in one process, joined
// by a modelled serial line and driven tick by tick on a virtual clock, while
// faults come and go. After every tick of either timer the core's invariants
// are checked; after every fault the instrument has to be found again: a
// search that outlasts one pass of the table, or a link that mirrors no new
// display frame within a bounded time, is a failure.
class LinkSoak {
public:
    explicit LinkSoak(uint32_t seed);

    // One Timer1 period of 100 ms. Empty while everything holds, else what broke.
    std::string Tick();

    // Where the run stands, for a failure's message.
    std::string State() const;

    int64_t Ticks() const { return ticks_; }
    const std::array<int64_t, kFaultKinds>& Begun() const { return begun_; }
    int64_t Recoveries() const { return recoveries_; }
    int64_t Overlapped() const { return overlapped_; }
    int64_t LongestRecovery() const { return longestRecovery_; }
    int64_t LongestSearch() const { return longestSearch_; }
    std::size_t InFlight() const { return line_.InFlight(); }

private:
    std::string Step();
    void BeginFault();
    void DuringFault();
    void EndFault();
    void Recovered();
    std::string WatchRecovery();
    int64_t Between(int64_t low, int64_t high);
    bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }

    std::mt19937 random_;
    FakeTransport port_;
    FakeDisplay display_;
    DeviceLink link_{port_, display_};
    InstrumentLine line_;
    int64_t nowMs_ = 0;
    int64_t ticks_ = 0;

    std::optional<Fault> fault_;  // the one under way
    int64_t faultEnds_ = 0;
    int64_t nextFault_ = 0;
    bool nextAfterRecovery_ = true;  // else nextFault_ is already set

    bool watching_ = true;  // for the instrument to be found after a fault
    int64_t clearedAt_ = 0;
    Fault lastFault_ = Fault::instrumentRestart;  // the start counts as one
    int64_t searchRun_ = 0;

    std::array<int64_t, kFaultKinds> begun_{};
    int64_t recoveries_ = 0;
    int64_t overlapped_ = 0;
    int64_t longestRecovery_ = 0;
    int64_t longestSearch_ = 0;
};

}  // namespace vantiro::soak
