#pragma once

#include <string>

#include "link/link_supervisor.h"
#include "link/transport.h"

namespace vantiro {
// The link's state as the program shows it: where the link stands with the
// instrument, and whether the port is open or why not.
struct LinkStatus {
    LinkPhase phase = LinkPhase::searching;
    bool portOpen = false;
    std::string whyNotOpen;  // in words a user can act on; empty while open
    // What keeps it closed, and what that is about (EComm32Error), for
    // putting the reason in the panel's language.
    PortRefusal refusal = PortRefusal::other;
    std::string refusalSubject;

    friend bool operator==(const LinkStatus&, const LinkStatus&) = default;
};

}  // namespace vantiro
