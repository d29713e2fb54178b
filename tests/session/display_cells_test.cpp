/*
 * Checks how GBK bytes from the display are split into glyphs with a column and a width, so that
 * double-byte characters take two cells and the cursor lands on its column.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <vector>

#include "session/display_cells.h"

using namespace vantiro;

namespace {

std::vector<DisplayCell> DisplayCells(QByteArrayView bytes) {
    std::vector<DisplayCell> cells;
    ForEachDisplayCell(bytes, [&](QStringView glyph, int column, int width) {
        // Copies the glyph, since a QStringView does not own its text.
        cells.push_back({glyph.toString(), column, width});
    });
    return cells;
}

TEST(DisplayCells, GivesDoubleByteCharactersTwoCells) {
    // "PV" then 测量 (two GBK characters), then the cursor glyph.
    const auto cells = DisplayCells(QByteArray("PV\xB2\xE2\xC1\xBF \xA1\xF6"));
    // P, V, two characters, a space and the cursor start at columns 0, 1, 2, 4, 6 and 7.
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[2].glyph, QString::fromUtf8("测"));
    EXPECT_EQ(cells[2].column, 2);
    EXPECT_EQ(cells[2].width, 2);
    EXPECT_EQ(cells[3].column, 4);
    EXPECT_EQ(cells[5].glyph, QString::fromUtf8("■"));
    EXPECT_EQ(cells[5].column, 7);
}

TEST(DisplayCells, PutsTheCursorGlyphOnTheColumnItMarks) {
    // The cursor row is spaces and the glyph; its cell must be the column.
    for (int column : {0, 7, 19}) {
        const auto cells = DisplayCells(QByteArray(column, ' ') + "\xA1\xF6");
        EXPECT_EQ(cells.back().column, column);
    }
}

TEST(DisplayCells, AStrayHighByteTakesOneCell) {
    // The literal is split because B would otherwise be read as part of the hex escape.
    const auto cells =
        DisplayCells(QByteArray("A\xFF"
                                "B"));
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2].column, 2);
}

}  // namespace
