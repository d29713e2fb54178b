#include <gtest/gtest.h>

#include "link/printable_bytes.h"
#include "sim/display_row.h"
#include "sim/frames.h"

namespace {

using sim::CursorFrame;
using sim::DisplayFrame;
using sim::FitRow;

TEST(UpReply, Is22BytesWithUpAndCrLfWhereThePcLooks) {
    const std::string up = sim::UpReply();
    ASSERT_EQ(up.size(), 22u);
    EXPECT_EQ(up.substr(0, 2), "UP");
    EXPECT_EQ(up.substr(20), "\r\n");
    // A CR or LF among the free bytes would end the reply early for a reader
    // that splits lines.
    EXPECT_EQ(up.substr(2, 18).find_first_of("\r\n"), std::string::npos);
}

struct CursorCase {
    int column;
    std::string digits;
};

void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << "column " << c.column << " -> \"" << c.digits << '"';
}

class CursorFrameBytes : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorFrameBytes, CarryTheColumnAsTwoDigits) {
    const std::string frame = CursorFrame(GetParam().column);
    EXPECT_EQ(frame, std::string("\x1A") + "02" + GetParam().digits + "\r");
}

INSTANTIATE_TEST_SUITE_P(Columns, CursorFrameBytes,
                         ::testing::Values(CursorCase{0, "00"}, CursorCase{7, "07"},
                                           CursorCase{19, "19"}, CursorCase{20, "20"}),
                         [](const auto& info) {
                             return "Column" + std::to_string(info.param.column);
                         });

TEST(DisplayFrame, PutsEveryMarkerAndRowAtItsOffset) {
    const std::string frame = DisplayFrame("ROW ONE", "ROW TWO");
    ASSERT_EQ(frame.size(), 49u);
    EXPECT_EQ(frame[0], '\x01');
    EXPECT_EQ(frame.substr(1, 20), "ROW ONE             ");
    EXPECT_EQ(frame.substr(21, 2), "\r\n");
    EXPECT_EQ(frame.substr(24, 20), "ROW TWO             ");
    EXPECT_EQ(frame.substr(46, 3), "\x1A\r\n");
    // The spare bytes must not be zero: the PC ends a row at a zero byte.
    EXPECT_NE(frame[23], '\0');
}

TEST(DisplayFrame, CutsRowsLongerThanTwentyBytes) {
    const std::string frame = DisplayFrame(std::string(25, 'A'), std::string(30, 'B'));
    ASSERT_EQ(frame.size(), 49u);
    EXPECT_EQ(frame.substr(1, 20), std::string(20, 'A'));
    EXPECT_EQ(frame.substr(24, 20), std::string(20, 'B'));
}

struct FitCase {
    const char* name;
    std::string text;
    std::string row;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name << ": \"" << vantiro::PrintableBytes(c.text) << "\" -> \""
        << vantiro::PrintableBytes(c.row) << '"';
}

class FitRowCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRowCases, GiveTwentyBytesWithoutHalfCharacters) {
    EXPECT_EQ(FitRow(GetParam().text), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FitRowCases,
    ::testing::Values(FitCase{"Empty", "", std::string(20, ' ')},
                      FitCase{"Exact", std::string(20, 'x'), std::string(20, 'x')},
                      // 压力 (4 bytes) then 16 ASCII: exactly full.
                      FitCase{"ChineseFull", "\xD1\xB9\xC1\xA6" + std::string(16, '.'),
                              "\xD1\xB9\xC1\xA6" + std::string(16, '.')},
                      // 19 ASCII then 压: the character would need columns 19 and 20, so
                      // it goes and a space takes its one column.
                      FitCase{"ChineseAtTheEdge", std::string(19, '.') + "\xD1\xB9",
                              std::string(19, '.') + " "},
                      // A lead byte with its second byte missing is not half-copied.
                      FitCase{"TruncatedCharacter", "ab\xD1", "ab" + std::string(18, ' ')}),
    [](const auto& info) { return info.param.name; });

}  // namespace
