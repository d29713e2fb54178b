#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vantiro {
// Lets a port's notes about its server through once per change and at most
// kPerMinute a minute. A server can change its mind at every byte (offer an
// option, refuse it, offer it again); what the gate holds back is counted and
// told as one line when the minute ends, so such a server costs whoever
// follows the line a few lines a minute instead of one a toggle.
class NoteGate {
public:
    using Time = std::chrono::milliseconds;
    static constexpr int kPerMinute = 20;
    static constexpr Time kMinute{60'000};

    // Whether text goes out now: not when it repeats the note before it, nor
    // past the minute's share.
    bool Let(const std::string& text, Time now);
    // When the line for what was held back is due; none while nothing is.
    std::optional<Time> Due() const;
    // That line, once due, and the next minute begins; empty otherwise.
    std::string HeldBack(Time now);

private:
    std::string last_;
    std::optional<Time> minuteStarted_;
    int let_ = 0;
    int held_ = 0;
};

}  // namespace vantiro
