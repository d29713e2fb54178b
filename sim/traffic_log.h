#pragma once

#include <cstdio>
#include <string_view>

#include "link/printable_bytes.h"

namespace sim {

// One line per event: local time to the millisecond, a direction, the text.
//   12:04:31.207 rx \r\nBEEP&M7&LCD\r
//   12:04:31.208 tx \x1A0207\r
//   12:04:31.208 -- beep
class TrafficLog {
public:
    // No file: logs nothing. The file is not owned.
    explicit TrafficLog(std::FILE* file = nullptr) : file_(file) {}

    // Bytes escaped as the panel's line trace escapes them.
    void Received(std::string_view bytes) { Write("rx", vantiro::PrintableBytes(bytes)); }
    void Sent(std::string_view bytes) { Write("tx", vantiro::PrintableBytes(bytes)); }
    void Note(std::string_view text) { Write("--", text); }

private:
    void Write(std::string_view direction, std::string_view text);

    std::FILE* file_;
};

}  // namespace sim
