/*
 * Exercises the code that copies the instrument's two text rows to a display and blinks a cursor
 * glyph on a third row. One group of tests drives the mirror directly, tick by tick, against a
 * display that just stores the rows, so the outcome depends on how many ticks have run and on the
 * column passed at each. Another makes a port opening fail through the whole link and reads the
 * error rows. The rest pin the byte lengths of the status texts and step labels.
 */
#include "link/display_mirror.h"

#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"
#include "link/status_texts.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

// Two bytes long, which is why PrintTo below takes 2 off a row's size to count the spaces before
// it.
const std::string kGlyph = "\xA1\xF6";

// The mirror on its own, as a running tick calls it with the scanner's rows
// and cursor column.
class DisplayMirrorTest : public ::testing::Test {
protected:
    // Runs n ticks with unchanged input. The blink phase lives in the mirror and carries over
    // between calls, so Mirror(5) then Mirror(4) ends on tick 9.
    void Mirror(int n = 1) {
        for (int i = 0; i < n; ++i) mirror.MirrorDisplay(lcdLine1, lcdLine2, cursorColumn);
    }

    // Declared before the mirror, which is constructed from it.
    FakeDisplay display;
    DisplayMirror mirror{display};
    std::string lcdLine1, lcdLine2;
    uint32_t cursorColumn = kNoCursor;
};

TEST_F(DisplayMirrorTest, CopiesTheRowsOnEveryTick) {
    lcdLine1 = "ROW 1";
    lcdLine2 = "ROW 2";
    display.rows[0] = "stale";
    Mirror();
    EXPECT_EQ(display.Row1(), "ROW 1");
    EXPECT_EQ(display.Row2(), "ROW 2");
}

TEST_F(DisplayMirrorTest, BlinksFiveTicksOnFiveTicksOff) {
    cursorColumn = 2;
    std::string shown;
    for (int tick = 1; tick <= 20; ++tick) {
        Mirror();
        shown += display.CursorRow().empty() ? '.' : '#';
    }
    EXPECT_EQ(shown, "....#####.....#####.");
    // Ticks 21 to 29: the glyph returns on tick 25 and tick 29 is its last before the next hide.
    Mirror(9);
    EXPECT_EQ(display.CursorRow(), "  " + kGlyph);
}

struct ColumnCase {
    const char* name;
    uint32_t column;
    std::string row;
};

void PrintTo(const ColumnCase& c, std::ostream* os) {
    *os << c.name << ": column " << static_cast<int32_t>(c.column) << ", glyph "
        << (c.row.empty() ? "hidden" : "after " + std::to_string(c.row.size() - 2) + " spaces");
}

class CursorColumns : public DisplayMirrorTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(CursorColumns, PlaceTheGlyphAfterThatManySpaces) {
    cursorColumn = GetParam().column;
    // Tick 5 is the first that shows a glyph, so an empty row here means the column was refused,
    // not that the blink was in its off half.
    Mirror(5);
    EXPECT_EQ(display.CursorRow(), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorColumns,
    ::testing::Values(ColumnCase{"FirstColumn", 0, kGlyph},
                      ColumnCase{"LastColumn", 19, std::string(19, ' ') + kGlyph},
                      ColumnCase{"PastTheRow", 20, ""}, ColumnCase{"FarPastTheRow", 99, ""},
                      ColumnCase{"Negative", static_cast<uint32_t>(-1), ""}),
    CaseName());

// The column is taken when the glyph is switched on: shown at 3 on tick 5, unmoved through tick 9,
// hidden on tick 10, shown at 7 on tick 15.
TEST_F(DisplayMirrorTest, AMovedCursorShowsAtItsNewColumnOnlyAfterTheNextHide) {
    cursorColumn = 3;
    Mirror(5);
    ASSERT_EQ(display.CursorRow(), "   " + kGlyph);
    cursorColumn = 7;
    Mirror(4);
    EXPECT_EQ(display.CursorRow(), "   " + kGlyph);  // still the old place
    Mirror();
    EXPECT_EQ(display.CursorRow(), "");
    Mirror(5);
    EXPECT_EQ(display.CursorRow(), "       " + kGlyph);
}

TEST_F(DisplayMirrorTest, ACursorVanishingWhileShownLeavesTheBlinkPhase) {
    cursorColumn = 1;
    Mirror(5);
    ASSERT_TRUE(mirror.blinkOn());
    cursorColumn = 20;
    Mirror(7);
    EXPECT_EQ(display.CursorRow(), "");
    EXPECT_TRUE(mirror.blinkOn());
    // It comes back: the first toggle (at once, blinkTicks is past 5) hides it,
    // the next one shows it five ticks later.
    cursorColumn = 1;
    Mirror();
    EXPECT_EQ(display.CursorRow(), "");
    Mirror(4);
    EXPECT_EQ(display.CursorRow(), "");
    Mirror();
    EXPECT_EQ(display.CursorRow(), " " + kGlyph);
}

// Ticks without a cursor still count towards the blink, so after eight of them the toggle is
// already due.
TEST_F(DisplayMirrorTest, ACursorArrivingLateIsShownOnThatVeryTick) {
    Mirror(8);
    cursorColumn = 4;
    Mirror();
    EXPECT_EQ(display.CursorRow(), "    " + kGlyph);
}

struct PortErrorCase {
    const char* name;
    Language language;
    int port;
    std::string row1, row2;
};

void PrintTo(const PortErrorCase& c, std::ostream* os) {
    *os << c.name << ": COM" << c.port << " in "
        << (c.language == Language::chinese ? "Chinese" : "English");
}

class PortErrorTexts : public LinkFixture, public ::testing::WithParamInterface<PortErrorCase> {};

TEST_P(PortErrorTexts, NameThePortInTheCurrentLanguage) {
    device.failOpen = true;
    link.SetLanguage(GetParam().language);
    link.SetPort(GetParam().port);
    // A leftover cursor row, so that the empty row expected below proves the error clears it.
    display.rows[2] = "x";
    link.OpenPort();
    EXPECT_FALSE(link.PortOpen());
    EXPECT_EQ(display.Row1(), GetParam().row1);
    EXPECT_EQ(display.Row2(), GetParam().row2);
    EXPECT_EQ(display.CursorRow(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortErrorTexts,
    ::testing::Values(PortErrorCase{"EnglishCom3", Language::english, 3, "Error",
                                    "Can't Open - COM3"},
                      PortErrorCase{"ChineseCom3", Language::chinese, 3, "\xB4\xED\xCE\xF3",
                                    "\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xB4\xAE\xBF\xDA - COM3"},
                      PortErrorCase{"ChineseCom8", Language::chinese, 8, "\xB4\xED\xCE\xF3",
                                    "\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xB4\xAE\xBF\xDA - COM8"}),
    CaseName());

TEST(StatusTextLengths, AreCountedInGbkBytes) {
    EXPECT_EQ(std::string(kChineseTexts.searching).size(), 20u);
    // Twelve bytes of Chinese, six of " - COM" and one digit.
    EXPECT_EQ((kChineseTexts.cantOpen + std::string("8")).size(), 19u);
    for (const StatusTexts* texts : {&kEnglishTexts, &kChineseTexts})
        for (const char* label : texts->parity) EXPECT_EQ(std::string(label).size(), 6u);
}

TEST_F(DisplayMirrorTest, StepLabelsHaveEighteenBytesInEitherLanguage) {
    for (Language language : {Language::english, Language::chinese}) {
        mirror.SetLanguage(language);
        mirror.ShowSearchText();
        for (int parity = 0; parity < 3; ++parity) {
            // Ten bytes of step text and a six-byte parity label leave two for the ending.
            mirror.ShowStepLabel("8.   300, ", parity);
            EXPECT_EQ(display.Row2().size(), 18u);
        }
    }
    mirror.SetLanguage(Language::english);
    mirror.ShowSearchText();
    mirror.ShowStepLabel("1. 19200, ", 1);
    EXPECT_EQ(display.Row2(), "1. 19200,  ODD   2");
}

}  // namespace
