// The values taken from what the display shows: the measurement screens of
// both languages, numbers as the display writes them, the marks of a value
// it cannot show, and every screen that must give none.
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <ostream>

#include "case_name.h"
#include "session/display_values.h"

using namespace vantiro;

namespace {

// The table lists these fields by position, so their order is part of every row below. Expected
// values are one whole string: a screen passes only if the values, their order, decimals and units
// all agree, and an empty string demands that nothing at all be taken.
struct ValuesCase {
    const char* name;
    // UTF-16 text ending in a null, so that Chinese labels and the degree sign can stand beside
    // plain ones and go straight to QString::fromUtf16.
    const char16_t* row1;
    const char16_t* row2;
    // Set only for screens being edited. CursorOnAMeasurement holds the rule by itself: "PV 52.04
    // kPa" would give a value, but with a cursor at 3 it must give none.
    std::optional<int> cursor;
    // Each value as "Q:number unit", Q being PV, I (the output in mA) or P
    // (the output in %), "gap" for the number of a mark; "|" between them.
    const char* values;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValuesCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const ValuesCase& c, std::ostream* os) {
    *os << c.name;
}

// Writes the values in the order they came, so the comparison checks order too. No values join to
// an empty string, which is what the screens that are no measurement expect.
QString Described(const std::vector<DisplayValue>& values) {
    QStringList described;
    for (const DisplayValue& value : values) {
        // Three letters are enough for this table: whatever is neither the process value nor the
        // current is written P. Named, further down, tells the percentage from other values.
        const char* quantity = value.quantity == Quantity::processValue    ? "PV"
                               : value.quantity == Quantity::outputCurrent ? "I"
                                                                           : "P";
        // Asks whether there is a number, not whether it is zero: 0.0 is still written as a
        // number. ShownNumber gives an empty string for a mark, so the word "gap" keeps a mark
        // visible in the expected text.
        const QString number = value.value ? ShownNumber(value) : QStringLiteral("gap");
        // The space is written even when the unit is empty, which is why MarkWithoutUnit expects
        // "PV:gap |I:12.432 mA" with a space before the bar.
        described << QLatin1String(quantity) + QLatin1Char(':') + number + QLatin1Char(' ') +
                         value.unit;
    }
    return described.join(QLatin1Char('|'));
}

class DisplayValuesTable : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(DisplayValuesTable, AreTakenFromMeasurementScreensOnly) {
    const ValuesCase& c = GetParam();
    const DisplayReading reading{QString::fromUtf16(c.row1), QString::fromUtf16(c.row2), c.cursor};
    // Compared as UTF-8 bytes, so the degree sign in an expected string matches only if this
    // source is compiled as UTF-8.
    EXPECT_EQ(Described(DisplayValues(reading)).toStdString(), c.values);
}

constexpr std::optional<int> kNone = std::nullopt;

// Some rows to know before changing the parser: ".5" gains a zero but keeps its one decimal,
// "+3.2" loses its sign, and "MA" counts as the current yet keeps its capitals. A row of dashes or
// a bar graph adds nothing and leaves the other row's value standing, whereas a stray word, as in
// "PV 52.04 kPa HI", or a quantity shown twice empties the whole screen. The names must be unique,
// since CaseName() supplies the last part of each test's name.
INSTANTIATE_TEST_SUITE_P(
    Screens, DisplayValuesTable,
    ::testing::Values(
        // The measurement screen as the simulator draws it, in either language.
        ValuesCase{"English", u"PV        52.040 kPa", u"OUT 12.432mA   52.0%", kNone,
                   "PV:52.040 kPa|I:12.432 mA|P:52.0 %"},
        ValuesCase{"Chinese", u"压力      52.040 kPa", u"电流 12.432mA   52.0%", kNone,
                   "PV:52.040 kPa|I:12.432 mA|P:52.0 %"},
        ValuesCase{"OtherChineseLabels", u"差压 52.040 kPa", u"输出 12.432mA", kNone,
                   "PV:52.040 kPa|I:12.432 mA"},
        ValuesCase{"UnlabelledOutputSpaced", u"PV      52.04 kPa   ", u"  12.33 mA    52.0 % ",
                   kNone, "PV:52.04 kPa|I:12.33 mA|P:52.0 %"},
        ValuesCase{"UnlabelledPressure", u"   52.04 kPa", u"", kNone, "PV:52.04 kPa"},
        ValuesCase{"LabelWithColonAndLowerCase", u"pv: 52.04 kPa", u"Out 4.000 mA", kNone,
                   "PV:52.04 kPa|I:4.000 mA"},
        ValuesCase{"GluedToLabel", u"PV52.04kPa", u"", kNone, "PV:52.04 kPa"},
        // Numbers as a display writes them.
        ValuesCase{"Negative", u"PV       -12.500 kPa", u"OUT  3.800mA   -1.3%", kNone,
                   "PV:-12.500 kPa|I:3.800 mA|P:-1.3 %"},
        ValuesCase{"PlusSign", u"PV +3.2 bar", u"", kNone, "PV:3.2 bar"},
        ValuesCase{"NoDecimals", u"PV 1000 kPa", u"", kNone, "PV:1000 kPa"},
        ValuesCase{"LeadingPoint", u"PV .5 MPa", u"", kNone, "PV:0.5 MPa"},
        ValuesCase{"FiveDecimals", u"PV         0.05204 MPa", u"", kNone, "PV:0.05204 MPa"},
        ValuesCase{"UnitInCapitals", u"PV 52.04 KPA", u"OUT 12.3 MA", kNone,
                   "PV:52.04 KPA|I:12.3 MA"},
        ValuesCase{"LongestUnit", u"PV 12.5 mbar", u"", kNone, "PV:12.5 mbar"},
        ValuesCase{"UnitWithDigits", u"PV 12 m3/h", u"", kNone, "PV:12 m3/h"},
        ValuesCase{"Degrees", u"PV 25.3 °C", u"", kNone, "PV:25.3 °C"},
        // Marks where the display has no value: gaps, not zeros.
        ValuesCase{"Dashes", u"PV      ----- kPa", u"OUT -----mA  -----%", kNone,
                   "PV:gap kPa|I:gap mA|P:gap %"},
        ValuesCase{"DashesWithPoint", u"PV --.-- kPa", u"", kNone, "PV:gap kPa"},
        ValuesCase{"Overflow", u"PV      ****** kPa", u"OUT 20.500mA  103.1%", kNone,
                   "PV:gap kPa|I:20.500 mA|P:103.1 %"},
        ValuesCase{"MarkWithoutUnit", u"PV  -----", u"OUT 12.432mA", kNone, "PV:gap |I:12.432 mA"},
        ValuesCase{"DashedRow", u"PV 52.04 kPa", u"--------------------", kNone, "PV:52.04 kPa"},
        ValuesCase{"BarGraph", u"PV        52.040 kPa", u"[#########         ]", kNone,
                   "PV:52.040 kPa"},
        ValuesCase{"BlockBarGraph", u"PV 52.040 kPa", u"██████▌", kNone, "PV:52.040 kPa"},
        // Screens that are no measurement.
        ValuesCase{"Blank", u"", u"                    ", kNone, ""},
        ValuesCase{"MenuUnit", u"11 UNIT", u"    kPa", kNone, ""},
        ValuesCase{"MenuRange", u"21 RANGE LO", u"    0.000 kPa", kNone, ""},
        ValuesCase{"MenuRangeChinese", u"21 量程下限", u"    0.000 kPa", kNone, ""},
        ValuesCase{"MenuDamping", u"12 DAMPING", u"    2.0 s", kNone, ""},
        ValuesCase{"MenuBaudRate", u"62 BAUD RATE", u"    9600", kNone, ""},
        ValuesCase{"Editing", u"21 RANGE LO     SET ", u"    12.5", 8, ""},
        ValuesCase{"EditingRejected", u"22 量程上限     错误", u"    5000", 8, ""},
        ValuesCase{"CursorOnAMeasurement", u"PV 52.04 kPa", u"", 3, ""},
        ValuesCase{"Searching", u"Searching for ...", u"1.  9600,  NONE  2", kNone, ""},
        ValuesCase{"SearchingChinese", u"正在连接现场变送器..", u"1.  9600, 无校验 2", kNone, ""},
        ValuesCase{"PortError", u"Error", u"Can't Open - COM3", kNone, ""},
        ValuesCase{"PortErrorChinese", u"错误", u"不能打开串口 - COM3", kNone, ""},
        ValuesCase{"UnknownLabel", u"TEMP 25.3 °C", u"", kNone, ""},
        ValuesCase{"NumberWithoutUnit", u"PV 52.04", u"", kNone, ""},
        ValuesCase{"UnknownUnit", u"PV 52.04 furlong", u"", kNone, ""},
        ValuesCase{"UnitRunsOn", u"PV 52.04 kPaX", u"", kNone, ""},
        ValuesCase{"WordAfterTheUnit", u"PV 52.04 kPa HI", u"", kNone, ""},
        ValuesCase{"LabelNamingNothing", u"PV 52.04 kPa OUT", u"", kNone, ""},
        ValuesCase{"TwoPoints", u"PV 1.2.3 kPa", u"", kNone, ""},
        ValuesCase{"LoneDash", u"PV - kPa", u"", kNone, ""},
        ValuesCase{"UndecodableByte", u"PV ?52.04 kPa", u"", kNone, ""},
        ValuesCase{"SameQuantityTwice", u"PV 1.0 kPa", u"PV 2.0 kPa", kNone, ""},
        ValuesCase{"TwoPressures", u"   52.04 kPa", u"    7.548 psi", kNone, ""},
        ValuesCase{"OutputInAPressureUnit", u"OUT 52.0 kPa", u"", kNone, ""},
        ValuesCase{"RowOfARangeMenu", u"LO 0.000 kPa", u"HI 100.0 kPa", kNone, ""}),
    CaseName());

// Every value a screen shows, as any instrument may word it: each with the
// quantity it stands for and its name, "Q=name:number unit", Q being PV, I
// (the output in mA), P (the output in %) or X (any other value).
struct ScreenCase {
    const char* name;
    const char16_t* row1;
    const char16_t* row2;
    // UTF-16 like the rows, because the names taken from a screen may be Chinese. A value without
    // a label has nothing between "=" and ":", as in "PV=:101.3 kPa".
    const char16_t* values;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

// Like Described, but with the name and a fourth letter, so that a value of no known quantity
// can't pass for a percentage.
QString Named(const std::vector<DisplayValue>& values) {
    QStringList described;
    for (const DisplayValue& value : values) {
        const char* quantity = value.quantity == Quantity::processValue    ? "PV"
                               : value.quantity == Quantity::outputCurrent ? "I"
                               : value.quantity == Quantity::outputPercent ? "P"
                                                                           : "X";
        const QString number = value.value ? ShownNumber(value) : QStringLiteral("gap");
        described << QLatin1String(quantity) + QLatin1Char('=') + value.name + QLatin1Char(':') +
                         number + QLatin1Char(' ') + value.unit;
    }
    return described.join(QLatin1Char('|'));
}

class ScreenValuesTable : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenValuesTable, NameEveryNumberWithAUnitByTheWordsBeforeIt) {
    const ScreenCase& c = GetParam();
    // The cursor is left out on purpose of the table: no case here covers a screen being edited.
    const DisplayReading reading{QString::fromUtf16(c.row1), QString::fromUtf16(c.row2),
                                 std::nullopt};
    EXPECT_EQ(Named(ScreenValues(reading)).toStdString(),
              QString::fromUtf16(c.values).toStdString());
}

// The first value that is no output becomes PV whatever its label, and later ones become X: "PV
// 1.0 kPa" over "PV 2.0 kPa" gives PV, then X. mA and % are outputs under any label. A label
// serves every number after it in its row, so OUT names both 12.432 mA and 52.0 %, but it doesn't
// reach the next row. In these cases a four-letter word such as UNIT passes as a unit, while RANGE
// and DAMPING don't.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenValuesTable,
    ::testing::Values(
        ScreenCase{"KnownScreen", u"PV        52.040 kPa", u"OUT 12.432mA   52.0%",
                   u"PV=PV:52.040 kPa|I=OUT:12.432 mA|P=OUT:52.0 %"},
        ScreenCase{"UnknownLabelsAndUnits", u"TEMP  25.3 C", u"SV 30.0 C  4.20 MA",
                   u"PV=TEMP:25.3 C|X=SV:30.0 C|I=SV:4.20 MA"},
        ScreenCase{"CapitalsAndDegrees", u"PRESS 1.25 BAR", u"T  -12.5 degC",
                   u"PV=PRESS:1.25 BAR|X=T:-12.5 degC"},
        ScreenCase{"SecondaryVariables", u"PV 52.0 kPa SV 21 C", u"TV 3.5 m3/h",
                   u"PV=PV:52.0 kPa|X=SV:21 C|X=TV:3.5 m3/h"},
        ScreenCase{"LabelWithDigitsAndWords", u"FLOW RATE 12.5 l/s", u"T1: +4.0 C",
                   u"PV=FLOW RATE:12.5 l/s|X=T1:4.0 C"},
        ScreenCase{"UnlabelledValues", u"  101.3 kPa", u"    21.5 C   ",
                   u"PV=:101.3 kPa|X=:21.5 C"},
        ScreenCase{"OutputWithoutLabel", u"LEVEL 2.35 m", u"12.00 mA  50.0 %",
                   u"PV=LEVEL:2.35 m|I=:12.00 mA|P=:50.0 %"},
        ScreenCase{"ChineseLabels", u"温度  25.3 ℃", u"电流 12.0mA 50.0%",
                   u"PV=温度:25.3 ℃|I=电流:12.0 mA|P=电流:50.0 %"},
        ScreenCase{"ChineseUnknownLabels", u"流量 3.50 m3/h", u"累计 1200 m3",
                   u"PV=流量:3.50 m3/h|X=累计:1200 m3"},
        ScreenCase{"MarksKeepTheirPlace", u"TEMP ----- C", u"SV *****C",
                   u"PV=TEMP:gap C|X=SV:gap C"},
        ScreenCase{"GluedLabel", u"SV21.5C", u"", u"PV=SV:21.5 C"},
        ScreenCase{"TwoOfOneKind", u"PV 1.0 kPa", u"PV 2.0 kPa", u"PV=PV:1.0 kPa|X=PV:2.0 kPa"},
        // Menu pages show values too: which screens are measurements is
        // for their history to say.
        ScreenCase{"MenuPage", u"21 RANGE LO", u"    0.000 kPa", u"PV=:0.000 kPa"},
        ScreenCase{"MenuNumberBeforeAShortWord", u"11 UNIT", u"    kPa", u"PV=:11 UNIT"},
        ScreenCase{"MenuTag", u"31 TAG", u"PT-101", u"PV=:31 TAG"},
        // No unit-like word after the number: no value.
        ScreenCase{"Searching", u"Searching for ...", u"1.  9600,  NONE  2", u""},
        ScreenCase{"LongWordAfter", u"12 DAMPING", u"9600", u""},
        ScreenCase{"BarGraph", u"[#####     ]", u"", u""}),
    CaseName());

// A screen's shape is what stays while its values move.
TEST(ScreenShape, MasksTheNumbersAndKeepsTheWords) {
    const auto shape = [](const char16_t* row1, const char16_t* row2) {
        return ScreenShape({QString::fromUtf16(row1), QString::fromUtf16(row2), std::nullopt});
    };
    // Runs of spaces shrink to one, a unit glued to its number stays glued, and a line break parts
    // the rows.
    EXPECT_EQ(shape(u"PV        52.040 kPa", u"OUT 12.432mA   52.0%"),
              QStringLiteral("PV # kPa\nOUT #mA #%"));
    // Sign, digits and padding all differ here. Padding shrinks as a number grows, so a shape that
    // kept it would change with the value.
    EXPECT_EQ(shape(u"PV        52.040 kPa", u"OUT 12.432mA   52.0%"),
              shape(u"PV      -152.1 kPa", u"OUT  3.900mA   -1.0%"));
    // A mark is masked like a number, and a bar graph has one shape however far it is filled, here
    // four cells against eight.
    EXPECT_EQ(shape(u"PV ----- kPa", u"[####      ]"), shape(u"PV 1.0 kPa", u"[######## ]"));
    // LO and HI already differ, so this holds whether or not the page numbers are masked.
    EXPECT_NE(shape(u"21 RANGE LO", u"0.000 kPa"), shape(u"22 RANGE HI", u"100.0 kPa"));
    // The unit is the sole difference: the same digits in psi are another screen.
    EXPECT_NE(shape(u"PV 52.04 kPa", u""), shape(u"PV 52.04 psi", u""));
}

TEST(ShownNumber, KeepsTheDisplaysDecimalsAndIsEmptyForAMark) {
    // The last figure is the count of decimals: 52.04 with 3 is written "52.040", restoring the
    // zero that a double can't hold.
    EXPECT_EQ(ShownNumber({Quantity::processValue, QStringLiteral("kPa"), 52.04, 3}),
              QStringLiteral("52.040"));
    EXPECT_EQ(ShownNumber({Quantity::outputPercent, QStringLiteral("%"), -1.3, 1}),
              QStringLiteral("-1.3"));
    // The decimals are given but there is no number to apply them to, so the result is empty, not
    // "0.000".
    EXPECT_EQ(ShownNumber({Quantity::outputCurrent, QStringLiteral("mA"), std::nullopt, 3}),
              QString());
}

}  // namespace
