/*
 * Drives the link core against a modelled instrument on a virtual clock, injects random faults and
 * reports the first broken rule as text, where an empty string means that all holds. Tick runs
 * five steps of 20 ms, then begins, continues or ends a fault, and last checks how long the way
 * back is taking. A fault under way and a timed recovery exclude each other: BeginFault clears
 * watching_, EndFault sets it, and Recovered clears it once a step sees a new display frame. The
 * random choices made here come from one generator, so their order is part of what a seed repeats.
 */
#include "link_soak.h"

#include <limits>

#include "link/framing.h"
#include "link/line_search.h"
#include "link_invariants.h"

namespace vantiro::soak {
namespace {

// As nextFault_ this keeps Tick from beginning a fault, since ticks_ does not get there; Recovered
// then has to set the real time.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// The rates the instrument's menu offers, and its BAUDRATE codes.
constexpr uint32_t kInstrumentBauds[] = {300, 600, 1200, 2400, 4800, 9600, 14400, 19200};
constexpr char kBaudCodes[] = {'0', '1', '2', '3'};
// Sixteen codes and the terminating zero, so a random index has to stay within 0 to 15.
constexpr char kKeyCodes[] = "0123456789:;<=>?";

// Supervisor ticks of one pass through the search table when nothing answers.
int64_t OnePass() {
    int64_t ticks = 0;
    // The result of PacingFor is used without a check, so every rate in the table needs a pacing
    // entry.
    for (const SearchStep& step : lineSearchTable) ticks += PacingFor(step.baud)->dwell;
    return ticks;
}

// Once the instrument answers again at settings of the table, a search that
// is under way, or one that starts, reaches its step within one pass; the
// slack covers the step in progress and the "UP" reply's way at 300 baud.
const int64_t kSearchLimit = OnePass() + 30;

// The longest way back, at 300 baud where pollTicks is 50: a poll slot and
// three time-outs to notice, one search, the greeting, the language, one poll
// and its 55 bytes.
constexpr int64_t kSlowPoll = 50;
// Apart from the search this adds up to 50 + 3 * 52 + 150 + 40 = 396 ticks, or 39.6 s of link
// time.
const int64_t kRecoveryLimit = kSlowPoll + 3 * (kSlowPoll + 2) + kSearchLimit + 3 * kSlowPoll + 40;

}  // namespace

// The names are picked by the enum's number, so they must stand in the order of Fault. A new fault
// needs its name here and a higher kFaultKinds, or BeginFault will not draw it.
const char* FaultName(Fault fault) {
    static const char* const kNames[kFaultKinds] = {
        "silence",         "noise bursts",       "split frames",     "late answers",
        "instrument baud", "instrument parity",  "Set 9600Bps",      "language button",
        "key storm",       "open refused",       "settings refused", "unplug",
        "setup dialog",    "instrument restart",
    };
    return kNames[static_cast<int>(fault)];
}

// watching_ is already true and clearedAt_ is 0, so finding the instrument for the first time is
// timed and counted like a recovery from a fault.
LinkSoak::LinkSoak(uint32_t seed) : random_(seed), line_(port_, seed ^ 0x5EED5EEDu) {
    line_.Restart(kInstrumentBauds[Between(0, 7)], static_cast<uint32_t>(Between(0, 2)));
    link_.SetLanguage(Chance(0.5) ? Language::chinese : Language::english);
    link_.SetActiveSettings({1, 9600, 0, 8, 2});
    link_.OpenPort();
    nextFault_ = kNever;  // the first fault waits for the instrument to be found
}

std::string LinkSoak::Tick() {
    // ticks_ moves only after the five steps, so whatever runs inside them still sees the number
    // of the previous tick.
    for (int step = 0; step < 5; ++step)
        if (std::string broken = Step(); !broken.empty()) return broken;
    ++ticks_;
    if (fault_) {
        if (ticks_ >= faultEnds_)
            EndFault();
        else
            DuringFault();
    } else if (ticks_ >= nextFault_) {
        BeginFault();
    }
    return WatchRecovery();
}

// 20 ms of the line and the two timers as they interleave: the scanner every
// 40 ms, the supervisor every 100 ms.
std::string LinkSoak::Step() {
    // Ticks alternate between two scans (at 40 and 80 ms) and three (at 120, 160 and 200 ms), with
    // one supervisor run on the fifth step. Where both timers fall together, as at 200 ms, the
    // scanner goes first.
    nowMs_ += 20;
    line_.Advance(nowMs_);
    if (nowMs_ % 40 == 0) {
        // Both values are taken before the timer runs, because a recovery is the change to replied
        // within this one scan; a state that was replied already proves no new frame.
        const LinkPhase phase = link_.Supervisor().linkPhase();
        const ReplyState before = link_.Scanner().replyState();
        link_.Timer0Timer();
        // Outside the search only a display frame moves the state to replied.
        if (watching_ && phase == LinkPhase::running && before != ReplyState::replied &&
            link_.Scanner().replyState() == ReplyState::replied)
            Recovered();
        if (std::string broken = BrokenInvariant(link_, port_); !broken.empty())
            return "after Timer0Timer: " + broken;
    }
    if (nowMs_ % 100 == 0) {
        // BrokenDisplay judges the rows by the phase and port state the tick began with, and
        // Timer1Timer may change both.
        const LinkPhase phase = link_.Supervisor().linkPhase();
        const bool portWasOpen = link_.PortOpen();
        link_.Timer1Timer();
        if (std::string broken = BrokenInvariant(link_, port_); !broken.empty())
            return "after Timer1Timer: " + broken;
        if (std::string broken = BrokenDisplay(link_, phase, portWasOpen, display_);
            !broken.empty())
            return "after Timer1Timer: " + broken;
    }
    // Emptied every step so that it cannot grow with the length of the run, which would count
    // against the test's heap limit.
    port_.writes.clear();
    return {};
}

void LinkSoak::BeginFault() {
    const auto fault = static_cast<Fault>(Between(0, kFaultKinds - 1));
    ++begun_[static_cast<int>(fault)];
    // Still watching here is possible only when EndFault set nextFault_ itself; otherwise the next
    // fault waits for Recovered, which ends the watch.
    if (watching_) {
        ++overlapped_;  // its recovery is not timed: another fault came first
        watching_ = false;
    }
    fault_ = fault;
    // Lengths are in ticks of 100 ms. A fault that leaves this at 0 is a single event and ends
    // within this call.
    int64_t length = 0;
    switch (fault) {
        case Fault::silence: {
            sim::SilenceRule rule;
            if (Chance(0.5)) {
                rule.afterReplies = static_cast<unsigned>(Between(0, 3));
            } else {
                // Tenths are drawn as whole numbers: 7 becomes 0.7. The start lies between 0.0 and
                // 5.0, the duration between 0.1 and 30.0.
                rule.at = static_cast<double>(Between(0, 50)) / 10;
                rule.seconds = static_cast<double>(Between(1, 300)) / 10;
            }
            line_.SetSilence(rule);
            length = Between(10, 600);
            break;
        }
        case Fault::noiseBursts: length = Between(20, 600); break;
        case Fault::splitFrames: {
            sim::Shaping shaping;
            shaping.pieces = static_cast<int>(Between(2, 12));
            shaping.garbage = Chance(0.5);
            line_.SetShaping(shaping);
            length = Between(20, 1200);
            break;
        }
        case Fault::lateAnswers: {
            sim::Shaping shaping;
            shaping.delay = std::chrono::milliseconds(Between(50, 3000));
            line_.SetShaping(shaping);
            length = Between(20, 600);
            break;
        }
        // EndFault does not take this or the parity change back, so the link has to find the
        // instrument at its new settings.
        case Fault::instrumentBaud: line_.SetBaudCode(kBaudCodes[Between(0, 3)]); break;
        case Fault::instrumentParity: line_.SetParity(static_cast<uint32_t>(Between(0, 2))); break;
        case Fault::set9600Button: link_.QueueCommand(std::string(Command::Set9600)); break;
        case Fault::languageButton: {
            // One draw serves both calls, so the link's own language and the queued command agree.
            const bool chinese = Chance(0.5);
            link_.SetLanguage(chinese ? Language::chinese : Language::english);
            link_.QueueCommand(
                std::string(chinese ? Command::SwitchToChinese : Command::SwitchToEnglish));
            break;
        }
        case Fault::keyStorm: length = Between(10, 200); break;
        case Fault::openRefused: {
            // settingsRefused is left out because it ends differently: after these three EndFault
            // only clears failOpen, and the link has to get the port open by itself within
            // kRecoveryLimit.
            constexpr PortRefusal kPassing[] = {PortRefusal::absent, PortRefusal::busy,
                                                PortRefusal::noPermission};
            port_.failOpen = true;
            port_.refusal = kPassing[Between(0, 2)];
            port_.refusalText = "refused";
            if (Chance(0.5)) {  // the "Config" button reopens it at once
                link_.ClosePort();
                link_.OpenPort();
            }
            length = Between(10, 300);
            break;
        }
        case Fault::settingsRefused:
            // The refusal is set before the port is closed and opened, so that this very opening
            // meets it.
            port_.failOpen = true;
            port_.refusal = PortRefusal::settingsRefused;
            port_.refusalText = "line format refused";
            link_.ClosePort();
            link_.OpenPort();
            length = Between(10, 300);
            break;
        case Fault::unplug:
            port_.Unplug();
            length = Between(5, 300);
            break;
        case Fault::setupDialog:
            link_.ClosePort();
            length = Between(10, 300);
            break;
        case Fault::instrumentRestart:
            line_.SetSilence({0, {}, {}});  // switched off
            length = Between(0, 100);
            break;
    }
    // With length 10 at tick 100, DuringFault runs at ticks 101 to 109 and EndFault at 110. fault_
    // must be set by now, as EndFault reads it.
    faultEnds_ = ticks_ + length;
    if (length == 0) EndFault();
}

void LinkSoak::DuringFault() {
    switch (*fault_) {
        case Fault::noiseBursts:
            // One tick in twenty on average, so about one burst every 2 s, and four of five go
            // towards the panel.
            if (Chance(0.05)) {
                const int length = static_cast<int>(Between(1, 300));
                if (Chance(0.8))
                    line_.NoiseToPanel(length);
                else
                    line_.NoiseToInstrument(length);
            }
            break;
        case Fault::keyStorm:
            // Clicked keys replace what waits; typed ones queue behind it.
            if (Chance(0.3)) link_.QueueCommand(KeyCommand(kKeyCodes[Between(0, 15)]));
            // The count is drawn once, when the loop starts: up to 3 typed keys a tick, or 30 a
            // second.
            for (int64_t typed = Between(0, 3); typed > 0; --typed)
                link_.TypeKey(KeyCommand(kKeyCodes[Between(0, 15)]));
            break;
        default: break;
    }
}

void LinkSoak::EndFault() {
    switch (*fault_) {
        case Fault::silence: line_.SetSilence({}); break;
        case Fault::splitFrames:
        case Fault::lateAnswers: line_.SetShaping({}); break;
        case Fault::openRefused: port_.failOpen = false; break;
        case Fault::settingsRefused:
            // The user picks the port again in the setup dialog.
            port_.failOpen = false;
            // Clearing failOpen alone is not enough for this fault; the reopening stands for the
            // user's action and must come after it.
            link_.ClosePort();
            link_.OpenPort();
            break;
        case Fault::unplug: port_.PlugIn(); break;
        case Fault::setupDialog: link_.OpenPort(); break;
        case Fault::instrumentRestart:
            line_.Restart(kInstrumentBauds[Between(0, 7)], static_cast<uint32_t>(Between(0, 2)));
            break;
        default: break;
    }
    lastFault_ = *fault_;
    fault_.reset();
    watching_ = true;
    clearedAt_ = ticks_;
    // A search already under way gets the full limit from here, as it may have passed the right
    // step while the fault lasted.
    searchRun_ = 0;
    // Mostly the next fault waits for the instrument to be found; sometimes
    // it comes in the middle of the way back.
    nextAfterRecovery_ = Chance(0.7);
    // Even a draw of 0 begins the next fault no earlier than the next tick, because Tick has
    // already made its choice for this one.
    nextFault_ = nextAfterRecovery_ ? kNever : ticks_ + Between(0, 200);
}

void LinkSoak::Recovered() {
    watching_ = false;
    ++recoveries_;
    // Counts whole ticks completed since the fault ended: cleared at tick 100 and found during the
    // next tick's steps gives 0, because ticks_ is still 100.
    longestRecovery_ = std::max(longestRecovery_, ticks_ - clearedAt_);
    if (nextAfterRecovery_) nextFault_ = ticks_ + Between(0, 300);
}

// Applies two limits, one to an unbroken search and one to the whole way back. Neither runs during
// a fault, while the invariants are checked in Step all the time.
std::string LinkSoak::WatchRecovery() {
    if (!watching_) return {};
    if (link_.PortOpen() && link_.Supervisor().linkPhase() == LinkPhase::searching) {
        ++searchRun_;
        longestSearch_ = std::max(longestSearch_, searchRun_);
        if (searchRun_ > kSearchLimit)
            return "the search ran " + std::to_string(searchRun_) +
                   " ticks, more than one pass, after " + FaultName(lastFault_);
    } else {
        // Closing the port or leaving the search phase starts the count afresh, so several short
        // searches are not added up; only kRecoveryLimit bounds them together.
        searchRun_ = 0;
    }
    if (ticks_ - clearedAt_ > kRecoveryLimit)
        return "no display frame " + std::to_string(ticks_ - clearedAt_) + " ticks after " +
               FaultName(lastFault_);
    return {};
}

// Phase and reply state appear as their enum numbers. The port's and the instrument's baud and
// parity are both given, so a mismatch shows at once. The last fault is the last one that ended.
std::string LinkSoak::State() const {
    const LinkSupervisor& s = link_.Supervisor();
    const ReplyScanner& r = link_.Scanner();
    return "tick " + std::to_string(ticks_) + ": linkPhase " +
           std::to_string(static_cast<int>(s.linkPhase())) + ", searchStep " +
           std::to_string(s.searchStep()) + ", replyState " +
           std::to_string(static_cast<int>(r.replyState())) + ", rxLength " +
           std::to_string(r.rxLength()) + ", retryCount " + std::to_string(s.retryCount()) +
           ", port " + (link_.PortOpen() ? "open" : "not open") + " at " +
           std::to_string(link_.ActiveSettings().baud) + "/" +
           std::to_string(link_.ActiveSettings().parity) + ", instrument at " +
           std::to_string(line_.Baud()) + "/" + std::to_string(line_.Parity()) + ", last fault " +
           FaultName(lastFault_) +
           (fault_ ? std::string(", under way ") + FaultName(*fault_) : std::string());
}

// Both ends are included, and low must not exceed high. Adding, dropping or moving a draw changes
// the rest of the run for a given seed, and so can another standard library, whose distributions
// may map the same generator differently.
int64_t LinkSoak::Between(int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random_);
}

}  // namespace vantiro::soak
