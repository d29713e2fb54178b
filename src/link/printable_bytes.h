#pragma once

#include <string>
#include <string_view>

namespace vantiro {
// Bytes of the line as printable ASCII, one way only so that a trace of the
// panel and the simulator's log can be laid side by side: printable
// characters as they are, backslash as \\, CR as \r, LF as \n, everything
// else as \xHH (GBK rows included).
std::string PrintableBytes(std::string_view bytes);

}  // namespace vantiro
