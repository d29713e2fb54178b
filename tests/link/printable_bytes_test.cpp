/*
 * Checks row by row that carriage return, line feed and backslash get short escapes, that other
 * unprintable bytes become \x and two uppercase hex digits, and that plain letters stay.
 */
#include <gtest/gtest.h>

#include "link/printable_bytes.h"

namespace {

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::string text;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.bytes.size() << " bytes -> \"" << c.text << '"';
}

class PrintableBytes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(PrintableBytes, ShowsEveryByteUnambiguously) {
    EXPECT_EQ(vantiro::PrintableBytes(GetParam().bytes), GetParam().text);
}

// The zero byte needs the counted constructor, since a plain literal would end at it and give an
// empty string.
INSTANTIATE_TEST_SUITE_P(Bytes, PrintableBytes,
                         ::testing::Values(EscapeCase{"Framing", "\r\nLCD\r", "\\r\\nLCD\\r"},
                                           EscapeCase{"Markers", "\x01\x1A", "\\x01\\x1A"},
                                           EscapeCase{"Backslash", "a\\xb", "a\\\\xb"},
                                           EscapeCase{"Gbk", "\xD1\xB9", "\\xD1\\xB9"},
                                           EscapeCase{"Zero", std::string(1, '\0'), "\\x00"},
                                           EscapeCase{"Delete", "\x7F", "\\x7F"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
