#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "session/drive_clock.h"

namespace vantiro {
// An event loop on a clock that only the test moves. At each instant it
// takes, in this order: the world's events (bytes on the line, presses),
// the level-triggered sources that are ready (a port's arrival notices), at
// every turn for as long as they stay ready, then the drive's alarm. So
// whatever happens at an instant comes before the ticks of that instant,
// and a drive that sets its alarm late is seen to be late.
class VirtualLoop : public DriveClock {
public:
    // A level-triggered source: fires and says true while it is ready.
    using Source = std::function<bool()>;
    // Turns at one instant with a source ready, before the loop gives up on
    // a source that would fire for ever.
    static constexpr int kTurnsPerInstant = 1000;

    Time Now() const override { return now_; }
    void SetAlarm(Time at) override { alarm_ = at; }
    void ClearAlarm() override { alarm_.reset(); }

    void At(Time at, std::function<void()> event) {
        events_.emplace(std::make_pair(at, sequence_++), std::move(event));
    }
    void Watch(Source source) { sources_.push_back(std::move(source)); }

    // Runs everything up to and including `until`.
    void RunUntil(Time until) {
        for (;;) {
            if (!FireReadySources()) return;
            const Time nextEvent = events_.empty() ? Time::max() : events_.begin()->first.first;
            const Time nextAlarm = alarm_.value_or(Time::max());
            const Time next = std::min(nextEvent, nextAlarm);
            if (next > until) {
                now_ = until;
                return;
            }
            now_ = std::max(now_, next);
            if (nextEvent <= nextAlarm) {
                auto event = std::move(events_.begin()->second);
                events_.erase(events_.begin());
                event();
            } else {
                alarm_.reset();
                ++rings;
                Ring();
            }
        }
    }

    int rings = 0;         // the alarm rang
    bool endless = false;  // a source stayed ready turn after turn

private:
    bool FireReadySources() {
        for (int turn = 0;; ++turn) {
            bool fired = false;
            for (const Source& source : sources_) fired = source() || fired;
            if (!fired) return true;
            if (turn == kTurnsPerInstant) {
                endless = true;
                ADD_FAILURE() << "a source fired " << kTurnsPerInstant << " times at one instant";
                return false;
            }
        }
    }

    Time now_{};
    std::optional<Time> alarm_;
    std::multimap<std::pair<Time, long>, std::function<void()>> events_;
    long sequence_ = 0;
    std::vector<Source> sources_;
};

}  // namespace vantiro
