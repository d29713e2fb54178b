/*
 * Escapes bytes one at a time; doubling the backslash keeps a real one apart from the start of an
 * escape.
 */
#include "link/printable_bytes.h"

namespace vantiro {
std::string PrintableBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Unsigned, since a negative char would shift to a negative index into kHex; 0xB0 gives B,
        // then 0.
        const auto b = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (b >= 0x20 && b < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += kHex[b >> 4];
            text += kHex[b & 0xF];
        }
    }
    return text;
}

}  // namespace vantiro
