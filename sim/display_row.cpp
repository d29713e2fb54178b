/*
 * Fits texts to the display's fixed columns, counting bytes as columns; FitRow cuts or pads to a
 * whole row, while the Pad functions only widen.
 */
#include "sim/display_row.h"

namespace sim {

namespace {

// In GBK every byte from 0x81 up starts a two-byte character.
bool IsLeadByte(char c) {
    return static_cast<unsigned char>(c) >= 0x81;
}

}  // namespace

std::string FitRow(std::string_view text) {
    std::string row;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t width = IsLeadByte(text[i]) ? 2 : 1;
        // Checked before copying: after 19 ASCII bytes a two-byte character is left out and a
        // space fills column 20. A lead byte without its second byte also ends the row.
        if (row.size() + width > kRowColumns || i + width > text.size()) break;
        row.append(text.substr(i, width));
        i += width;
    }
    row.resize(kRowColumns, ' ');
    return row;
}

std::string PadRight(std::string_view text, std::size_t width) {
    std::string s(text);
    if (s.size() < width) s.resize(width, ' ');
    return s;
}

std::string PadLeft(std::string_view text, std::size_t width) {
    if (text.size() >= width) return std::string(text);
    return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace sim
