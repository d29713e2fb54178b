/*
 * Drives the transmitter's menu with key sequences and compares the two display rows and the
 * cursor column with what they should be. The key tests are tables: AfterKeys plays a case's keys
 * into a new menu, Render draws it at a fixed pressure, and one parameterised body checks the
 * screen. No menu is shared between cases, so each sequence starts at the measurement screen. The
 * other tests cover stored settings, loop current, pages called by number, Chinese rows and an
 * unlisted baud rate.
 */
#include <gtest/gtest.h>

#include "sim/display_row.h"
#include "sim/transmitter_menu.h"

namespace {

using sim::FitRow;
using sim::Language;
using sim::Screen;
using sim::TransmitterMenu;
using sim::TransmitterSettings;

constexpr double kPressure = 50.0;  // kPa: mid-range of the default 0..100 kPa

// Keys as letters, for legible sequences: M MENU, E ENT, U up/+, D down/-,
// L left, '.' the decimal point, digits themselves.
char KeyCode(char key) {
    // The six function keys take the codes 0x3A to 0x3F, right after the digit 9 at 0x39, so
    // digits pass through as their own ASCII codes.
    switch (key) {
        case 'M': return '<';
        case 'E': return '=';
        case 'U': return '>';
        case 'D': return '?';
        case 'L': return ';';
        case '.': return ':';
        default: return key;
    }
}

void Press(TransmitterMenu& menu, const std::string& keys) {
    for (const char key : keys) menu.PressKey(KeyCode(key));
}

TransmitterMenu AfterKeys(const std::string& keys, const TransmitterSettings& settings = {}) {
    TransmitterMenu menu(settings);
    Press(menu, keys);
    return menu;
}

// Menu order: 11 unit, 12 damping, 21 range low, 22 range high, 31 tag,
// 61 address, 62 baud rate, 63 language.
// Row 1 while a parameter is edited: its heading, and a mark at column 16.
std::string Editing(const std::string& heading) {
    return sim::PadRight(heading, 16) + "SET";
}
// A refused ENT keeps the edit open with its text, so just the mark changes from SET to ERR.
std::string Refused(const std::string& heading) {
    return sim::PadRight(heading, 16) + "ERR";
}

// While an edit is open the cursor is at column 4 plus its position in the value; otherwise the
// expected column is 20, one past the last of the columns 0 to 19.
struct KeyCase {
    const char* name;
    std::string keys;
    std::string row1;
    std::string row2;
    int cursor;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// KeyCase.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name << ": keys \"" << c.keys << "\" -> \"" << c.row1 << "\" / \"" << c.row2
        << "\", cursor " << c.cursor;
}

// Each group below instantiates this suite under its own prefix. The case name becomes part of the
// test's name, so it must be unique within its group and hold no spaces or punctuation.
class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, LeaveTheDisplayAndCursorAsExpected) {
    const Screen screen = AfterKeys(GetParam().keys).Render(kPressure);
    EXPECT_EQ(screen.row1, FitRow(GetParam().row1));
    EXPECT_EQ(screen.row2, FitRow(GetParam().row2));
    EXPECT_EQ(screen.cursorColumn, GetParam().cursor);
}

// 50 kPa of 0 to 100 is 50 %, so the current is 4 + 16 * 0.5 = 12 mA and the bar fills 9 of the 18
// cells between its brackets.
INSTANTIATE_TEST_SUITE_P(
    Measurement, KeySequences,
    ::testing::Values(
        KeyCase{"AtStart", "", "PV      50.000 kPa", "OUT 12.000mA   50.0%", 20},
        KeyCase{"DigitsDoNothing", "7.LE", "PV      50.000 kPa", "OUT 12.000mA   50.0%", 20},
        KeyCase{"UpShowsTheBar", "U", "PV      50.000 kPa", "[#########         ]", 20},
        KeyCase{"DownSwitchesBack", "UD", "PV      50.000 kPa", "OUT 12.000mA   50.0%", 20}),
    [](const auto& info) { return info.param.name; });

// The list has eight entries, so eight D presses from the first come back to it. In MDDMM the
// second M leaves the menu at 21, and the third still opens it at 11.
INSTANTIATE_TEST_SUITE_P(
    Browsing, KeySequences,
    ::testing::Values(KeyCase{"MenuOpensAtTheFirstParameter", "M", "11 UNIT", "    kPa", 20},
                      KeyCase{"DownGoesToTheNext", "MD", "12 DAMPING", "    2.0 s", 20},
                      KeyCase{"UpWrapsToTheLast", "MU", "63 LANGUAGE", "    English", 20},
                      KeyCase{"DownWrapsToTheFirst", "MDDDDDDDD", "11 UNIT", "    kPa", 20},
                      KeyCase{"Tag", "MDDDD", "31 TAG", "    PT-101", 20},
                      KeyCase{"BaudRate", "MDDDDDD", "62 BAUD RATE", "    9600", 20},
                      KeyCase{"MenuAgainReturnsToMeasurement", "MDDM", "PV      50.000 kPa",
                              "OUT 12.000mA   50.0%", 20},
                      KeyCase{"MenuOpensAtTheFirstAgain", "MDDMM", "11 UNIT", "    kPa", 20}),
    [](const auto& info) { return info.param.name; });

// The cursor stands after the text: 2.0 puts it at 4 + 3 = 7. The first digit replaces the old
// value, but once L has deleted a character digits append, so MDEL5 gives 2. and then 2.5. In a
// range, D sets the minus sign and U removes it. Equal range ends are refused, as 100 against 100
// shows. After a refusal the next key clears the mark and still acts, so L turns 33 into 3.
INSTANTIATE_TEST_SUITE_P(
    NumberEditing, KeySequences,
    ::testing::Values(
        KeyCase{"EntStartsWithTheValue", "MDE", Editing("12 DAMPING"), "    2.0", 7},
        KeyCase{"FirstDigitReplaces", "MDE5", Editing("12 DAMPING"), "    5", 5},
        KeyCase{"LaterDigitsAppend", "MDE1.5", Editing("12 DAMPING"), "    1.5", 7},
        KeyCase{"SecondPointIgnored", "MDE1..5", Editing("12 DAMPING"), "    1.5", 7},
        KeyCase{"LeftDeletes", "MDEL", Editing("12 DAMPING"), "    2.", 6},
        KeyCase{"LeftThenDigitAppends", "MDEL5", Editing("12 DAMPING"), "    2.5", 7},
        KeyCase{"LeftOnEmptyStaysEmpty", "MDELLLL", Editing("12 DAMPING"), "", 4},
        KeyCase{"AtMostNineCharacters", "MDE1234567890", Editing("12 DAMPING"), "    123456789",
                13},
        KeyCase{"EntStores", "MDE8E", "12 DAMPING", "    8.0 s", 20},
        KeyCase{"MenuDropsTheEdit", "MDE8M", "12 DAMPING", "    2.0 s", 20},
        KeyCase{"AboveTheLimitRefused", "MDE33E", Refused("12 DAMPING"), "    33", 6},
        KeyCase{"EmptyRefused", "MDELLLE", Refused("12 DAMPING"), "", 4},
        KeyCase{"NextKeyClearsTheRefusal", "MDE33EL", Editing("12 DAMPING"), "    3", 5},
        KeyCase{"SignIgnoredForDamping", "MDED", Editing("12 DAMPING"), "    2.0", 7},
        KeyCase{"MinusStartsANegativeRange", "MDDED50E", "21 RANGE LO", "    -50.000 kPa", 20},
        KeyCase{"PlusRemovesTheSign", "MDDED5U", Editing("21 RANGE LO"), "    5", 5},
        KeyCase{"RangeLowMustStayBelowHigh", "MDDE100E", Refused("21 RANGE LO"), "    100", 7},
        KeyCase{"RangeHighMustStayAboveLow", "MDDDE0E", Refused("22 RANGE HI"), "    0", 5},
        KeyCase{"RangeBeyondTheSensorRefused", "MDDDE1001E", Refused("22 RANGE HI"), "    1001", 8},
        KeyCase{"AddressTakesNoPoint", "MDDDDDE1.5", Editing("61 ADDRESS"), "    15", 6},
        KeyCase{"AddressAbove15Refused", "MDDDDDE16E", Refused("61 ADDRESS"), "    16", 6},
        KeyCase{"AddressStored", "MDDDDDE15E", "61 ADDRESS", "    15", 20}),
    [](const auto& info) { return info.param.name; });

// U takes the next choice here, while in browsing D is the key that moves forward. In the tag, the
// point moves the cursor right and L moves it left: six points reach the space after PT-101 at
// column 10, and nine stop at column 11, the last of eight places. A new unit changes how
// pressures read, 7.252 psi for 50 kPa, but not the loop current.
INSTANTIATE_TEST_SUITE_P(
    ChoiceAndTagEditing, KeySequences,
    ::testing::Values(
        KeyCase{"UnitUpIsNext", "MEU", Editing("11 UNIT"), "    MPa", 4},
        KeyCase{"UnitDownWraps", "MED", Editing("11 UNIT"), "    psi", 4},
        KeyCase{"UnitStored", "MEUE", "11 UNIT", "    MPa", 20},
        KeyCase{"UnitShownInMeasurement", "MEDEM", "PV       7.252 psi", "OUT 12.000mA   50.0%",
                20},
        KeyCase{"RangeShownInTheNewUnit", "MEUUEDD", "21 RANGE LO", "    0.0000 bar", 20},
        KeyCase{"BaudRateUpIsNext", "MDDDDDDEU", Editing("62 BAUD RATE"), "    14400", 4},
        KeyCase{"TagStartsAtTheFirstCharacter", "MDDDDE", Editing("31 TAG"), "    PT-101", 4},
        KeyCase{"TagUpChangesTheCharacter", "MDDDDEU", Editing("31 TAG"), "    QT-101", 4},
        KeyCase{"TagDownFromSpaceWrapsToDash", "MDDDDE......D", Editing("31 TAG"), "    PT-101-",
                10},
        KeyCase{"TagDigitWritesAndMovesOn", "MDDDDE77", Editing("31 TAG"), "    77-101", 6},
        KeyCase{"TagStopsAtTheLastCharacter", "MDDDDE.........", Editing("31 TAG"), "    PT-101",
                11},
        KeyCase{"TagLeftStopsAtTheFirst", "MDDDDE.LLL", Editing("31 TAG"), "    PT-101", 4},
        KeyCase{"TagStored", "MDDDDE9E", "31 TAG", "    9T-101", 20},
        KeyCase{"TagMenuDropsTheEdit", "MDDDDE9M", "31 TAG", "    PT-101", 20}),
    [](const auto& info) { return info.param.name; });

TEST(TransmitterMenu, StoresWhatTheEditsConfirm) {
    // Six D presses reach 62, where E, D, E stores the rate below 9600; one more D reaches 63,
    // where E, U, E stores the language after English.
    const TransmitterMenu menu = AfterKeys("MDDDDDDEDEDEUE");  // 4800 baud, Chinese
    EXPECT_EQ(menu.Settings().baud, 4800u);
    EXPECT_EQ(menu.Settings().language, Language::Chinese);
}

TEST(TransmitterMenu, RangeSetsTheLoopCurrent) {
    TransmitterSettings settings;
    settings.rangeLowKpa = 0.0;
    settings.rangeHighKpa = 200.0;
    // 50 kPa of 0 to 200 is 25 %, so the current is 4 + 16 * 0.25 = 8 mA.
    const Screen screen = TransmitterMenu(settings).Render(kPressure);
    EXPECT_EQ(screen.row2, FitRow("OUT  8.000mA   25.0%"));
}

struct LoopCase {
    const char* name;
    double kpa;
    std::string row2;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name << ": " << c.kpa << " kPa -> \"" << c.row2 << '"';
}

class LoopLimits : public ::testing::TestWithParam<LoopCase> {};

// Beyond its range a transmitter drives its loop only a little past 4 and
// 20 mA, as a real one does, and the bar graph stays within its brackets.
TEST_P(LoopLimits, HoldTheCurrentAndTheBar) {
    EXPECT_EQ(TransmitterMenu().Render(GetParam().kpa).row2, FitRow(GetParam().row2));
    const std::string bar = AfterKeys("U").Render(GetParam().kpa).row2;
    EXPECT_EQ(bar.front(), '[');
    EXPECT_EQ(bar.back(), ']');
}

// The percentage follows the held current and not the pressure: (3.8 - 4) / 16 is -1.25 %, and
// (20.5 - 4) / 16 is 103.125 %.
INSTANTIATE_TEST_SUITE_P(Pressures, LoopLimits,
                         ::testing::Values(LoopCase{"Below", -80.0, "OUT  3.800mA   -1.3%"},
                                           LoopCase{"Above", 900.0, "OUT 20.500mA  103.1%"}),
                         [](const auto& info) { return info.param.name; });

// An unknown number must make ShowPage return false and leave the edit open, which is why page 99
// still expects the damping heading with its SET mark.
struct PageCase {
    const char* number;
    bool known;
    std::string row1;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << "page " << c.number << (c.known ? "" : " (unknown)") << " -> \"" << c.row1 << '"';
}

class Pages : public ::testing::TestWithParam<PageCase> {};

TEST_P(Pages, AreShownByNumberAndDropAnEdit) {
    TransmitterMenu menu = AfterKeys("MDE5");  // an edit under way
    EXPECT_EQ(menu.ShowPage(GetParam().number), GetParam().known);
    const Screen screen = menu.Render(kPressure);
    EXPECT_EQ(screen.row1, FitRow(GetParam().row1));
    if (GetParam().known) {
        EXPECT_EQ(screen.cursorColumn, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, Pages,
                         ::testing::Values(PageCase{"00", true, "PV      50.000 kPa"},
                                           PageCase{"62", true, "62 BAUD RATE"},
                                           PageCase{"21", true, "21 RANGE LO"},
                                           PageCase{"99", false, Editing("12 DAMPING")}),
                         [](const auto& info) { return std::string("Page") + info.param.number; });

TEST(TransmitterMenu, ChineseRowsAreGbkInTheSameColumns) {
    TransmitterSettings settings;
    settings.language = Language::Chinese;
    TransmitterMenu menu(settings);
    Screen screen = menu.Render(kPressure);
    EXPECT_EQ(screen.row1, FitRow("\xD1\xB9\xC1\xA6    50.000 kPa"));  // 压力
    // The two characters take four bytes, the width of OUT and its space. The literal is split
    // because a hex escape takes in all hex digits after it, so F7 and 12 would be read as one.
    EXPECT_EQ(screen.row2, FitRow("\xB5\xE7\xC1\xF7"
                                  "12.000mA   50.0%"));  // 电流

    Press(menu, "MDDE");
    screen = menu.Render(kPressure);
    // 量程下限 is 8 bytes wide like "RANGE LO", so the mark lands where the
    // English one does.
    EXPECT_EQ(screen.row1, FitRow("21 \xC1\xBF\xB3\xCC\xCF\xC2\xCF\xDE     \xC9\xE8\xB6\xA8"));
    // The edit opens with 0.000, five characters, so the cursor is at 4 + 5 = 9 as in English.
    EXPECT_EQ(screen.cursorColumn, 9);
}

TEST(TransmitterMenu, StartsAtABaudTheMenuDoesNotOfferAndShowsIt) {
    TransmitterSettings settings;
    settings.baud = 38400;
    TransmitterMenu menu(settings);
    Press(menu, "MDDDDDD");
    EXPECT_EQ(menu.Render(kPressure).row2, FitRow("    38400"));
    Press(menu, "E");
    // 38400 has no place among the choices, so the edit opens at 9600; opening it must not change
    // the setting.
    EXPECT_EQ(menu.Render(kPressure).row2, FitRow("    9600"));
    EXPECT_EQ(menu.Settings().baud, 38400u);  // until ENT
}

}  // namespace
