/*
 * Port reports reach standard error even while tracing is off.
 */
#include "session/link_listener.h"

#include <cstdio>

namespace vantiro {

void LinkListener::PortReported(const std::string& line) {
    std::fprintf(stderr, "vantiro: %s\n", line.c_str());
    if (tracing_) trace_.PortReported(line);
}

}  // namespace vantiro
