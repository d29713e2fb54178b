/*
 * Decides from the number of answers and the time since start whether the instrument is silent;
 * either rule is enough by itself.
 */
#include "sim/silence.h"

namespace sim {

bool Silence::Silent(double t) const {
    if (rule_.afterReplies && replies_ >= *rule_.afterReplies) return true;
    // Without this test an empty rule would fall through to "from 0, for good" and be silent
    // throughout.
    if (!rule_.at && !rule_.seconds) return false;
    const double from = rule_.at.value_or(0.0);
    // The end is excluded: at 5 for 10 seconds is silent from 5 up to, but not including, 15.
    return t >= from && (!rule_.seconds || t < from + *rule_.seconds);
}

}  // namespace sim
