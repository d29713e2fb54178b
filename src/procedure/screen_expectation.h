#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>

#include "session/display_reading.h"

namespace vantiro {
// What a row must show: a plain text, which the row shows when it equals
// the row with the spaces at its ends trimmed, or a Lua pattern, looked
// for in that trimmed row (anchor it with ^ and $ to match the whole row).
// Both compare UTF-8 text, Chinese included.
struct RowRule {
    std::string text;
    bool pattern = false;
};

// What wait_for and expect wait to see; a row or cursor left out is not looked at.
struct ScreenExpectation {
    std::array<std::optional<RowRule>, 2> rows;
    // The cursor's column on row 2 counted from 1; an empty one: no cursor.
    std::optional<std::optional<int>> cursor;
    double timeoutSeconds = 0;
};

// A row as rules compare it: UTF-8, the spaces at its ends trimmed.
std::string ComparedRow(const QString& row);

// The expectation as the procedure would write it: row1 = "11 UNIT", row2 = pattern"^%d+$".
QString Describe(const ScreenExpectation& expectation);

// A Lua string literal of the text: "..." with quotes, backslashes and
// control bytes escaped; other bytes (UTF-8) as they are.
QString LuaQuoted(const std::string& text);

}  // namespace vantiro
