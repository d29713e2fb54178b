/*
 * Writes a screen expectation out as Lua-like text, and trims a display row to the form that rules
 * are compared in.
 */
#include "procedure/screen_expectation.h"

#include <QStringList>
#include <cstdio>

namespace vantiro {

std::string ComparedRow(const QString& row) {
    return row.trimmed().toStdString();
}

QString LuaQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte would be negative and pass for a control byte below
        // 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            // Three digits keep a digit that follows out of the escape: byte 7 before "1" gives
            // \0071.
            std::snprintf(escaped, sizeof escaped, "\\%03u", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return QString::fromStdString(quoted);
}

QString Describe(const ScreenExpectation& expectation) {
    QStringList parts;
    for (int row = 0; row < 2; ++row) {
        if (!expectation.rows[row]) continue;
        const RowRule& rule = *expectation.rows[row];
        parts << QStringLiteral("row%1 = %2%3")
                     .arg(row + 1)
                     .arg(rule.pattern ? QStringLiteral("pattern") : QString(),
                          LuaQuoted(rule.text));
    }
    // The outer optional says whether the cursor counts; an empty inner one reads "cursor =
    // false".
    if (expectation.cursor)
        parts << QStringLiteral("cursor = %1")
                     .arg(*expectation.cursor ? QString::number(**expectation.cursor)
                                              : QStringLiteral("false"));
    return parts.join(QStringLiteral(", "));
}

}  // namespace vantiro
