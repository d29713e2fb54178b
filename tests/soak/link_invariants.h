#pragma once

#include <string>

#include "fake_transport.h"
#include "link/device_link.h"

namespace vantiro::soak {

// What must hold between any two ticks, whatever the line did: every count
// within its range, every buffer and string within its size, the rows
// showing what the phase says they show. Empty when all holds, else what
// broke.
std::string BrokenInvariant(const DeviceLink& link, const FakeTransport& port);

// After a supervisor tick that began in `phase`, with the port open or not:
// what the panel's rows show for it.
std::string BrokenDisplay(const DeviceLink& link, LinkPhase phase, bool portWasOpen,
                          const FakeDisplay& display);

}  // namespace vantiro::soak
