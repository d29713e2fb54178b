#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sim {

// How replies are put on the line, to try the PC's reading of them.
struct Shaping {
    std::chrono::milliseconds delay{0};  // from the end of a message to its answer
    int pieces = 1;                      // each frame sent in this many pieces
    bool garbage = false;                // a few random bytes before each frame
};

// Replies waiting for their time to go on the line.
class Outbox {
public:
    using Clock = std::chrono::steady_clock;

    // The pause between the pieces of a split frame: shorter than the PC's
    // 40 ms reading tick, long enough that a tick often falls between two.
    static constexpr std::chrono::milliseconds kPiecePause{25};

    explicit Outbox(Shaping shaping, uint32_t seed = std::random_device{}());

    // Answers go out in the order they were queued, none before the one
    // queued ahead of it is complete.
    void Queue(const std::vector<std::string>& frames, Clock::time_point now);

    // All bytes due by now, in order; empty when none.
    std::string TakeDue(Clock::time_point now);

    std::optional<Clock::time_point> NextDue() const;

private:
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };

    std::string Garbage();

    Shaping shaping_;
    std::mt19937 random_;
    std::deque<Chunk> chunks_;
};

}  // namespace sim
