#pragma once

#include <string>

#include "link/link_supervisor.h"

namespace vantiro {
// The link's state as the program shows it: where the link stands with the
// instrument, and whether the port is open or why not.
struct LinkStatus {
    LinkPhase phase = LinkPhase::searching;
    bool portOpen = false;
    std::string whyNotOpen;  // in words a user can act on; empty while open

    friend bool operator==(const LinkStatus&, const LinkStatus&) = default;
};

}  // namespace vantiro
