#pragma once

#include <optional>

namespace sim {

// When the instrument plays dead: after a number of answers, and/or for a
// period (from `at` seconds after start for `seconds`; no start means from
// the start, no length means for good).
struct SilenceRule {
    std::optional<unsigned> afterReplies;
    std::optional<double> at;
    std::optional<double> seconds;
};

// A silent instrument neither obeys nor answers: the PC sees a dead line.
class Silence {
public:
    explicit Silence(SilenceRule rule) : rule_(rule) {}

    bool Silent(double secondsSinceStart) const;
    void CountReply() { ++replies_; }

private:
    SilenceRule rule_;
    unsigned replies_ = 0;
};

}  // namespace sim
