/*
 * Builds the instrument's three answers as byte strings, with FitRow holding both rows to 20 bytes
 * so that offsets in the display frame stay fixed.
 */
#include "sim/frames.h"

#include <algorithm>

#include "sim/display_row.h"

namespace sim {

std::string UpReply() {
    return std::string("UP") + " FIELD TRANSMITTER" + "\r\n";
}

std::string CursorFrame(int column) {
    column = std::clamp(column, 0, 99);
    // Two literals, because in a single one the hex escape would take in the 02 as well.
    std::string frame =
        "\x1A"
        "02";
    frame += static_cast<char>('0' + column / 10);
    frame += static_cast<char>('0' + column % 10);
    frame += '\r';
    return frame;
}

std::string DisplayFrame(std::string_view row1, std::string_view row2) {
    std::string frame = "\x01";
    frame += FitRow(row1);
    frame += "\r\n";
    frame += ' ';  // spare byte before row 2
    frame += FitRow(row2);
    frame += "  ";  // spare bytes after row 2
    frame += "\x1A\r\n";
    return frame;
}

}  // namespace sim
