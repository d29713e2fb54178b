/*
 * Feeds CSV texts to ReadParamsTable and checks either the units that come back or the reason for
 * refusing. Both tests walk a list of cases: the first writes each unit out as one line with
 * Describe and compares the lines in order, the second expects no table and looks for a part of
 * the error text. Each case has its own error string, so nothing carries over from one to the
 * next.
 */
#include "procedure/params_table.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace vantiro {
namespace {

// A unit as "COMn: name=value name=value".
QString Describe(const UnitParams& unit) {
    QString text = QStringLiteral("COM%1:").arg(unit.port);
    // The params are written in the order they are stored, so the expected lines also fix that the
    // columns keep the header's order. Both texts go into one call of arg, which fills them in a
    // single pass: a value that itself holds "%1" is left as it is.
    for (const auto& [name, value] : unit.params) text += QStringLiteral(" %1=%2").arg(name, value);
    return text;
}

// The encoder is looked up by its name, so this works only where Qt has a converter for GBK at
// hand, such as the one ICU brings.
QByteArray Gbk(const QString& text) {
    QStringEncoder gbk("GBK");
    return gbk.encode(text);
}

TEST(ParamsTableTest, ReadsWhatSpreadsheetsWrite) {
    struct Case {
        const char* name;
        QByteArray csv;
        QStringList units;
    };
    // "3", "com4" and " COM1 " all have to come out as COMn. Under a header split by semicolons a
    // comma belongs to the value, so "COM1;0,5;100" gives lo=0,5 and hi=100.
    const Case cases[] = {
        {"plain",
         "port,tag,lo\nCOM1,PT-101,0\nCOM2,PT-102,-50\n",
         {"COM1: tag=PT-101 lo=0", "COM2: tag=PT-102 lo=-50"}},
        {"port as a number, any column, any case", "tag,Port\nA,3\n", {"COM3: tag=A"}},
        {"CRLF, no end of line, blank lines",
         "port,tag\r\n\r\ncom4,B\r\n  \r\nCOM5,C",
         {"COM4: tag=B", "COM5: tag=C"}},
        {"quoted commas and quotes",
         "port,note\nCOM1,\"a, b\"\nCOM2,\"say \"\"hi\"\"\"\n",
         {"COM1: note=a, b", "COM2: note=say \"hi\""}},
        {"a quoted field over two lines",
         "port,note\nCOM1,\"two\nlines\"\nCOM2,x\n",
         {"COM1: note=two\nlines", "COM2: note=x"}},
        {"spaces around unquoted fields, kept in quotes",
         "port , tag\n COM1 ,  A  \nCOM2,\" B \"\n",
         {"COM1: tag=A", "COM2: tag= B "}},
        {"UTF-8 with its byte-order mark",
         "\xEF\xBB\xBFport,tag\nCOM1,\xE5\x8E\x8B\xE5\x8A\x9B\n",
         {QStringLiteral("COM1: tag=压力")}},
        {"GBK",
         Gbk(QStringLiteral("port,位号\nCOM1,压力一\n")),
         {QStringLiteral("COM1: 位号=压力一")}},
        {"semicolons", "port;lo;hi\nCOM1;0,5;100\n", {"COM1: lo=0,5 hi=100"}},
        {"a header alone", "port,tag\n", {}},
        {"empty values", "port,tag,lo\nCOM1,,\n", {"COM1: tag= lo="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<ParamsTable> table = ReadParamsTable(c.csv, &error);
        // The table is read through just below, so a refused text has to end the test here.
        ASSERT_TRUE(table) << qPrintable(error);
        QStringList units;
        for (const UnitParams& unit : table->units) units << Describe(unit);
        EXPECT_EQ(units, c.units);
    }
}

TEST(ParamsTableTest, RefusesWhatWouldRunAUnitWithTheWrongValues) {
    struct Case {
        const char* name;
        QByteArray csv;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "", "no header"},
        {"no port column", "unit,tag\nCOM1,A\n", "no \"port\" column"},
        {"a row short of a field", "port,tag,lo\nCOM1,A,0\nCOM2,B\n",
         "line 3 has 2 fields where the header names 3"},
        {"a row with a field too many", "port,tag\nCOM1,A,0\n", "line 2 has 3 fields"},
        {"an unquoted comma", "port,tag\nCOM1,A,B\n", "line 2 has 3 fields"},
        {"a port named twice", "port,tag\nCOM1,A\ncom1,B\n",
         "line 3: COM1 is named on line 2 already"},
        {"no port", "port,tag\n,A\n", "line 2: \"\" is no port"},
        {"a port that is none", "port,tag\nttyUSB0,A\n", "\"ttyUSB0\" is no port"},
        {"COM0", "port,tag\nCOM0,A\n", "\"COM0\" is no port"},
        {"an open quote", "port,tag\nCOM1,\"A\nCOM2,B\n", "line 2: a quote is never closed"},
        {"a column without a name", "port,,tag\nCOM1,x,A\n", "column 2 has no name"},
        {"a column twice", "port,tag,tag\nCOM1,A,B\n", "two columns are named \"tag\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(ReadParamsTable(c.csv, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << qPrintable(error);
    }
}

}  // namespace
}  // namespace vantiro
