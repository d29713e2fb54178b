#pragma once

#include <string>
#include <string_view>

namespace sim {

// The three frames the instrument sends, byte for byte.

// "UP", 18 identification bytes, CR LF: 22 bytes, the answer to "DL".
std::string UpReply();

// SUB, "02" (the cursor's row), tens digit, units digit, CR: 6 bytes.
// Column 20 means no cursor.
std::string CursorFrame(int column);

// SOH, row 1, CR LF, one spare byte, row 2, two spare bytes, SUB CR LF:
// 49 bytes, row 2 at offset 24. Rows are fitted to 20 bytes.
std::string DisplayFrame(std::string_view row1, std::string_view row2);

}  // namespace sim
