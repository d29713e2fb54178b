#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/options.h"

namespace vantiro {
// The demo's instrument runs at 2400 baud without parity unless told
// otherwise: the line search finds it at its sixth step, about a second
// after the start, so the search shows; and at that rate a display frame
// takes a fifth of a second on the line, as a slow instrument's does.
inline constexpr uint32_t kDemoBaud = 2400;

// What "--demo=CHOICES" asks of the simulated instrument.
struct DemoChoices {
    sim::Options instrument;
    // Each choice not taken, with why: "late: no such choice".
    std::vector<std::string> ignored;
};

// CHOICES is a comma-separated list of the simulator's options that make
// sense without a pseudo-terminal, named without their dashes and given
// their values after "=": garbage, delay=MS, split=N, silent-after=N,
// silent-at=T, silent-for=D, baud=N and parity=P, with the simulator's
// meanings and limits. A choice that is not one of them, or
// whose value the simulator would refuse, is ignored and the rest stand;
// a later choice of the same name wins.
DemoChoices ParseDemoChoices(std::string_view choices);

}  // namespace vantiro
