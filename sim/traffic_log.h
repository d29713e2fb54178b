#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace sim {

// Bytes as printable ASCII: printable characters as they are, backslash as
// \\, CR as \r, LF as \n, everything else as \xHH (GBK rows included).
std::string Printable(std::string_view bytes);

// One line per event: local time to the millisecond, a direction, the text.
//   12:04:31.207 rx \r\nBEEP&M7&LCD\r
//   12:04:31.208 tx \x1A0207\r
//   12:04:31.208 -- beep
class TrafficLog {
public:
    // No file: logs nothing. The file is not owned.
    explicit TrafficLog(std::FILE* file = nullptr) : file_(file) {}

    void Received(std::string_view bytes) { Write("rx", Printable(bytes)); }
    void Sent(std::string_view bytes) { Write("tx", Printable(bytes)); }
    void Note(std::string_view text) { Write("--", text); }

private:
    void Write(std::string_view direction, std::string_view text);

    std::FILE* file_;
};

}  // namespace sim
