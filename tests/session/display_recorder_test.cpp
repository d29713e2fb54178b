// The display's recording: CSV fields quoted as RFC 4180 asks, a record only
// when what the display shows changes, the values of a measurement screen,
// files begun without them, and files that cannot be written.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "case_name.h"
#include "session/display_recorder.h"
#include "session/display_values.h"

using namespace vantiro;

namespace {

struct FieldCase {
    const char* name;
    const char16_t* text;
    const char16_t* field;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFields, AreQuotedWhereTheRfcAsks) {
    EXPECT_EQ(CsvField(QString::fromUtf16(GetParam().text)).toStdString(),
              QString::fromUtf16(GetParam().field).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvFields,
    ::testing::Values(FieldCase{"Plain", u"PV      52.04 kPa", u"PV      52.04 kPa"},
                      FieldCase{"Empty", u"", u""},
                      FieldCase{"SpacesKept", u"  12.33 mA   ", u"  12.33 mA   "},
                      FieldCase{"Comma", u"1,5 bar", u"\"1,5 bar\""},
                      FieldCase{"Quote", u"TAG \"A\"", u"\"TAG \"\"A\"\"\""},
                      FieldCase{"OnlyAQuote", u"\"", u"\"\"\"\""},
                      FieldCase{"LineFeed", u"a\nb", u"\"a\nb\""},
                      FieldCase{"CarriageReturn", u"a\rb", u"\"a\rb\""},
                      FieldCase{"Chinese", u"压力 52.04 kPa", u"压力 52.04 kPa"},
                      FieldCase{"ChineseWithComma", u"单位,kPa", u"\"单位,kPa\""}),
    CaseName());

// Rows a spreadsheet would run as formulas are written as text; numbers stay.
INSTANTIATE_TEST_SUITE_P(
    Formulas, CsvFields,
    ::testing::Values(
        FieldCase{"Equals", u"=1+2", u"'=1+2"},
        FieldCase{"CommandWithQuoteAndBar", u"=cmd|' /C calc'!A0", u"'=cmd|' /C calc'!A0"},
        FieldCase{"Plus", u"+SUM(A1:A9)", u"'+SUM(A1:A9)"},
        FieldCase{"MinusThenAFormula", u"-2+3+cmd|' /C calc'!A0", u"'-2+3+cmd|' /C calc'!A0"},
        FieldCase{"At", u"@SUM(A1)", u"'@SUM(A1)"}, FieldCase{"Tab", u"\t=1", u"'\t=1"},
        FieldCase{"CarriageReturnIsQuotedToo", u"\r=1", u"\"'\r=1\""},
        FieldCase{"FormulaWithComma", u"=SUM(1,2)", u"\"'=SUM(1,2)\""},
        FieldCase{"DashesOfOverflow", u"-----", u"'-----"},
        FieldCase{"NegativeNumber", u"-12.5", u"-12.5"}, FieldCase{"SignedNumber", u"+3", u"+3"},
        FieldCase{"NegativeExponent", u"-1.5e-3", u"-1.5e-3"},
        FieldCase{"NegativeValueWithUnitIsText", u"-12.34 kPa", u"'-12.34 kPa"},
        FieldCase{"EqualsInsideIsNoFormula", u"PV = 52 kPa", u"PV = 52 kPa"},
        FieldCase{"LeadingSpaceIsNoFormula", u"  -12.34 kPa", u"  -12.34 kPa"}),
    CaseName());

class DisplayRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path() const { return dir.filePath(QStringLiteral("display.csv")); }
    QByteArray Contents() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The moment of the n-th reading.
    static QDateTime At(int n) {
        return QDateTime(QDate(2026, 12, 15), QTime(11, 30, 0).addMSecs(100 * n));
    }

    QTemporaryDir dir;
    DisplayRecorder recorder;
};

TEST_F(DisplayRecorderTest, WritesARecordOnlyWhenWhatIsShownChanges) {
    const DisplayReading measuring{QStringLiteral("PV      52.04 kPa   "),
                                   QStringLiteral("  12.33 mA   52.0 % "), std::nullopt};
    DisplayReading editing = measuring;
    editing.cursor = 3;
    DisplayReading moved = editing;
    moved.cursor = 4;
    DisplayReading tagged = moved;
    tagged.row2 = QStringLiteral("TAG \"A,1\"");

    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    const DisplayReading shown[] = {measuring, measuring, editing, editing,
                                    moved,     tagged,    tagged,  measuring};
    for (int n = 0; n < static_cast<int>(std::size(shown)); ++n)
        ASSERT_TRUE(recorder.Record(shown[n], At(n), nullptr));

    // The values only where the screen is a measurement: a cursor shows
    // while a parameter is edited.
    EXPECT_EQ(Contents().toStdString(),
              "time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent\r\n"
              "2026-12-15T11:30:00.000,PV      52.04 kPa   ,  12.33 mA   52.0 % "
              ",,52.04,kPa,12.33,52.0\r\n"
              "2026-12-15T11:30:00.200,PV      52.04 kPa   ,  12.33 mA   52.0 % ,3,,,,\r\n"
              "2026-12-15T11:30:00.400,PV      52.04 kPa   ,  12.33 mA   52.0 % ,4,,,,\r\n"
              "2026-12-15T11:30:00.500,PV      52.04 kPa   ,\"TAG \"\"A,1\"\"\",4,,,,\r\n"
              "2026-12-15T11:30:00.700,PV      52.04 kPa   ,  12.33 mA   52.0 % "
              ",,52.04,kPa,12.33,52.0\r\n");
}

// A tag typed on the instrument reaches the file as text, whatever it says;
// a negative number stays a number.
TEST_F(DisplayRecorderTest, RowsThatLookLikeFormulasAreRecordedAsText) {
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    ASSERT_TRUE(recorder.Record(
        {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("-1.25"), std::nullopt}, At(0),
        nullptr));
    EXPECT_TRUE(Contents().contains("\r\n2026-12-15T11:30:00.000,'=cmd|' /C calc'!A0,-1.25,"))
        << Contents().toStdString();
}

TEST_F(DisplayRecorderTest, ValuesTheDisplayCannotShowAreEmptyNotZero) {
    const DisplayReading dashed{QStringLiteral("PV      ----- kPa"),
                                QStringLiteral("OUT 20.500mA  *****%"), std::nullopt};
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    ASSERT_TRUE(recorder.Record(dashed, At(0), nullptr));
    EXPECT_TRUE(Contents().endsWith(",,kPa,20.500,\r\n")) << Contents().toStdString();
}

// A file an older recorder began has no value columns: it goes on without
// them, so that each record has as many fields as its header.
TEST_F(DisplayRecorderTest, AFileBegunWithoutTheValuesGoesOnWithoutThem) {
    const DisplayReading measuring{QStringLiteral("PV 52.04 kPa"), QString(), std::nullopt};
    const QByteArray before = "time,row1,row2,cursor\r\n2026-12-14T08:00:00.000,a,b,\r\n";
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(before), before.size());
    }
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    ASSERT_TRUE(recorder.Record(measuring, At(0), nullptr));
    EXPECT_EQ(Contents(), before + "2026-12-15T11:30:00.000,PV 52.04 kPa,,\r\n");

    // Any other file that holds something takes the values.
    recorder.Close();
    const QByteArray notes = "notes of the day\r\n";
    QFile::remove(Path());
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(notes), notes.size());
    }
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    ASSERT_TRUE(recorder.Record(measuring, At(0), nullptr));
    EXPECT_EQ(Contents(), notes + "2026-12-15T11:30:00.000,PV 52.04 kPa,,,52.04,kPa,,\r\n");
}

// Each further value has a column, added to the header of a file this
// recording began when the value first shows; a file that held records
// before goes on with the columns its header names.
TEST_F(DisplayRecorderTest, AFurtherValueGainsAColumnWhenItFirstShows) {
    const DisplayReading pvOnly{QStringLiteral("PV 52.04 kPa"), QString(), std::nullopt};
    const DisplayReading withSv{QStringLiteral("PV 52.05 kPa"), QStringLiteral("SV 21.5 C"),
                                std::nullopt};
    const DisplayReading withTv{QStringLiteral("PV 52.06 kPa SV 21.6 C"),
                                QStringLiteral("TV 3.5 m3/h"), std::nullopt};
    const auto record = [this](const DisplayReading& reading, int n) {
        ASSERT_TRUE(recorder.Record(reading, ScreenValues(reading), At(n), nullptr));
    };
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    record(pvOnly, 0);
    record(withSv, 1);
    recorder.Close();
    const QByteArray header = "time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent";
    const QByteArray began = header + ",SV C\r\n" +
                             "2026-12-15T11:30:00.000,PV 52.04 kPa,,,52.04,kPa,,\r\n"
                             "2026-12-15T11:30:00.100,PV 52.05 kPa,SV 21.5 C,,52.05,kPa,,,21.5\r\n";
    EXPECT_EQ(Contents().toStdString(), began.toStdString());

    // Begun before: its columns stay, a new value goes unrecorded.
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    record(withTv, 2);
    recorder.Close();
    EXPECT_EQ(
        Contents().toStdString(),
        (began + "2026-12-15T11:30:00.200,PV 52.06 kPa SV 21.6 C,TV 3.5 m3/h,,52.06,kPa,,,21.6\r\n")
            .toStdString());

    // One begun by today's recorder without further values goes on as today.
    QFile::remove(Path());
    const QByteArray plain = header + "\r\n";
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(plain), plain.size());
    }
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    record(withSv, 3);
    EXPECT_EQ(
        Contents().toStdString(),
        (plain + "2026-12-15T11:30:00.300,PV 52.05 kPa,SV 21.5 C,,52.05,kPa,,\r\n").toStdString());
}

// A value named by a counter before it is a new one at every record: the
// header stops at its bound and the records after it grow no longer.
TEST_F(DisplayRecorderTest, AValueNamedAnewAtEveryRecordStopsAtTheBoundOfColumns) {
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    for (int n = 0; n < 200; ++n) {
        const DisplayReading reading{QStringLiteral("PV 52.04 kPa"),
                                     QStringLiteral("N=%1 25.1 C").arg(n), std::nullopt};
        ASSERT_TRUE(recorder.Record(reading, ScreenValues(reading), At(n), nullptr));
    }
    recorder.Close();
    const QList<QByteArray> lines = Contents().split('\n');
    ASSERT_GT(lines.size(), 200);
    const qsizetype fields = lines.front().count(',') + 1;
    EXPECT_EQ(fields, 8 + DisplayRecorder::kMostFurtherColumns);
    EXPECT_TRUE(lines.front().endsWith(",N=15 C\r"));
    EXPECT_EQ(lines[200].count(','), fields - 1) << "a record as wide as the header";
}

TEST_F(DisplayRecorderTest, AppendsToAFileWithoutASecondHeaderAndInUtf8) {
    const DisplayReading chinese{QStringLiteral("压力 52.04 kPa"), QString(), std::nullopt};
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    ASSERT_TRUE(recorder.Record(chinese, At(0), nullptr));
    recorder.Close();
    // A new recording into the same file starts with what is shown, even
    // when it is what the last one ended with.
    ASSERT_TRUE(recorder.Open(Path(), nullptr));
    ASSERT_TRUE(recorder.Record(chinese, At(1), nullptr));
    const QByteArray record = QStringLiteral("压力 52.04 kPa,,,52.04,kPa,,\r\n").toUtf8();
    EXPECT_EQ(Contents(),
              "time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent\r\n"
              "2026-12-15T11:30:00.000," +
                  record + "2026-12-15T11:30:00.100," + record);
}

TEST_F(DisplayRecorderTest, AFileThatCannotBeOpenedOrWrittenSaysWhyAndRecordsNothing) {
    QString problem;
    EXPECT_FALSE(recorder.Open(dir.path(), &problem));  // a directory
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(recorder.Recording());
    problem.clear();
    EXPECT_FALSE(recorder.Open(QStringLiteral("/dev/full"), &problem));  // nothing fits
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(recorder.Recording());
    EXPECT_TRUE(recorder.Record({QStringLiteral("x"), QString(), std::nullopt}, At(0), nullptr));
}

TEST(DisplayReadingTest, RowsReadAsThePanelDrawsThem) {
    // GBK "压力", a control byte, a byte GBK has no place for.
    const DisplayReading reading =
        DisplayReading::FromRows(QByteArray("\xD1\xB9\xC1\xA6 1\x01", 7), QByteArray("\x80x"), 5);
    EXPECT_EQ(reading.row1, QStringLiteral("压力 1 "));
    EXPECT_EQ(reading.row2, QStringLiteral("?x"));
    EXPECT_EQ(reading.cursor, 5);
    EXPECT_EQ(reading.Text(), QStringLiteral("压力 1 \n?x"));
}

}  // namespace
