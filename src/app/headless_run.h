#pragma once

#include "app/command_line.h"

namespace vantiro {
// "--run FILE": the procedure runs on the instrument with no window and no
// display, printing each step as it starts, the result and the values it
// noted. The exit status: 0 passed, 1 failed or stopped, 2 could not run
// (a file that does not load, a port that does not open, no instrument),
// the reason on standard error. It takes no one-copy guard: a run beside
// the window on another port is allowed, and the port's own lock keeps two
// off one port.
int RunHeadless(const CommandLine& commandLine, char* program);

}  // namespace vantiro
