#pragma once

#include <cstdint>
#include <optional>

namespace sim {

// The line rate of a terminal in bits per second, any rate, not only the
// B-constants: read and written through struct termios2 (Linux). On a pty
// master the termios requests act on the slave, so the master sees the rate
// the PC has set on its end.
std::optional<uint32_t> ReadLineRate(int fd);
bool WriteLineRate(int fd, uint32_t baud);

}  // namespace sim
