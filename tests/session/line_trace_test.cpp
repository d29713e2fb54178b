// The line trace as it writes the link's bytes and turns: one line each, with
// its time and direction, into a file, onto standard error's category, or
// nowhere.
#include <gtest/gtest.h>

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "case_name.h"
#include "link/line_search.h"
#include "session/line_trace.h"

using namespace vantiro;

namespace {

// One row of the table: event is run on the trace through its LinkObserver interface, and line is
// the text it must give.
struct EventCase {
    const char* name;
    std::function<void(LinkObserver&)> event;
    const char* line;  // as written, after the time
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name << " -> " << c.line;
}

// Port 1, 2400 baud, parity 2 for even, 8 data bits, 2 stop bits, as the expected texts below
// spell out.
const LineSettings k2400Even{1, 2400, 2, 8, 2};

class LineTraceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString Path() const { return dir.filePath(QStringLiteral("trace.txt")); }
    // Opens the file afresh at each call, also while the trace still has it open, so a line counts
    // only once it has reached the file. Skipping empty parts drops the piece after the last
    // newline; a file that cannot be opened gives an empty list.
    QStringList Lines() const {
        QFile file(Path());
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    qint64 now = 1234;
    // The clock reads now at each call, so a test moves the time by assigning to it. Declared
    // last, the trace is destroyed before dir removes the folder.
    LineTrace trace{[this] { return now; }};
};

class TraceEvents : public LineTraceTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(TraceEvents, WriteOneLineEachWithTheTimeAndDirection) {
    ASSERT_TRUE(trace.Open(Path(), nullptr));
    // Moved after Open, so the time expected below can only come from a clock read for the event
    // itself.
    now = 98765;
    GetParam().event(trace);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2);  // the trace's first line, then the event's
    // The time is right-aligned in eight columns, then a space: 98765 gets three spaces in front.
    EXPECT_EQ(lines[1].toStdString(), std::string("   98765 ") + GetParam().line);
}

// Bytes are written escaped: 0x0D as \r, 0x01 and 0xD1 as \x and two hex digits, a backslash as
// two. An empty port description leaves out the brackets after the COM name.
INSTANTIATE_TEST_SUITE_P(
    Events, TraceEvents,
    ::testing::Values(
        EventCase{"Probe", [](LinkObserver& o) { o.BytesSent("\r\r\rDL\r"); }, "tx \\r\\r\\rDL\\r"},
        EventCase{"DisplayFrameWithGbk",
                  [](LinkObserver& o) { o.BytesReceived("\x01PV \xD1\xB9\\\r\n"); },
                  "rx \\x01PV \\xD1\\xB9\\\\\\r\\n"},
        EventCase{"PortOpened", [](LinkObserver& o) { o.PortOpened(k2400Even, ""); },
                  "-- COM1 opened: 2400 baud, even parity, 8 data bits, 2 stop bits"},
        EventCase{
            "AdapterOpened",
            [](LinkObserver& o) { o.PortOpened(k2400Even, "/dev/ttyUSB0 - FT232R USB UART"); },
            "-- COM1 (/dev/ttyUSB0 - FT232R USB UART) opened: 2400 baud, even parity, 8 "
            "data bits, 2 stop bits"},
        EventCase{"PortNotOpened",
                  [](LinkObserver& o) {
                      // Parity 0 reads as no parity, and the reason follows the settings after a
                      // colon.
                      o.PortNotOpened({3, 9600, 0, 7, 2}, "no such port");
                  },
                  "-- COM3 not opened at 9600 baud, no parity, 7 data bits, 2 stop bits: no such "
                  "port"},
        EventCase{"PortClosed", [](LinkObserver& o) { o.PortClosed(2); }, "-- COM2 closed"},
        EventCase{"PortLost", [](LinkObserver& o) { o.PortLost(1, ""); }, "-- COM1 went away"},
        EventCase{"AdapterLost",
                  [](LinkObserver& o) { o.PortLost(2, "/dev/ttyUSB1 - CP2102 USB to UART"); },
                  "-- COM2 (/dev/ttyUSB1 - CP2102 USB to UART) went away"},
        EventCase{"SearchStep", [](LinkObserver& o) { o.SearchStepTaken(16, lineSearchTable[16]); },
                  "-- search step 16: 2400 baud, odd parity"},
        EventCase{"Found", [](LinkObserver& o) { o.InstrumentFound(k2400Even); },
                  "-- found: \"UP\" at 2400 baud, even parity"},
        EventCase{"Greeting", [](LinkObserver& o) { o.GreetingDue(); }, "-- greeting"},
        EventCase{"LanguageEnglish", [](LinkObserver& o) { o.LanguageDue(Language::english); },
                  "-- language: English"},
        EventCase{"LanguageChinese", [](LinkObserver& o) { o.LanguageDue(Language::chinese); },
                  "-- language: Chinese"},
        EventCase{"TimeOut", [](LinkObserver& o) { o.ReplyTimedOut(2); }, "-- time-out 2 of 3"},
        EventCase{"Repeat", [](LinkObserver& o) { o.RepeatDue(); }, "-- repeat"},
        EventCase{"FallBack", [](LinkObserver& o) { o.FellBackToSearch(); },
                  "-- fall-back to the search"}),
    CaseName());

// The second Open must add to the file, not replace it: two opening lines and two events make
// four.
TEST_F(LineTraceTest, AppendsAndStartsEachTraceWithItsOwnLine) {
    ASSERT_TRUE(trace.Open(Path(), nullptr));
    trace.GreetingDue();
    trace.Close();
    // With the file closed and the category off, this must leave no line, or the count below would
    // be five.
    trace.RepeatDue();  // nothing listens
    ASSERT_TRUE(trace.Open(Path(), nullptr));
    trace.FellBackToSearch();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(QLatin1String("-- trace of Vantiro "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QLatin1String("-- greeting")));
    EXPECT_TRUE(lines[2].contains(QLatin1String("-- trace of Vantiro ")));
    EXPECT_TRUE(lines[3].endsWith(QLatin1String("-- fall-back to the search")));
    EXPECT_EQ(trace.Path(), Path());
}

TEST_F(LineTraceTest, AFileThatCannotBeOpenedOrWrittenSaysWhy) {
    QString problem;
    EXPECT_FALSE(trace.Open(dir.path(), &problem));  // a directory
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(trace.Writing());
    // Emptied so that the next check cannot pass on the directory's message.
    problem.clear();
    // It opens, but nothing can be written into it.
    EXPECT_FALSE(trace.Open(QStringLiteral("/dev/full"), &problem));
    // Each write to /dev/full fails for want of space, so Open must have tried its first line
    // before it returned.
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(trace.Writing());
}

// The category "vantiro.link" takes the same lines when its rules turn it on.
class TraceCategory : public LineTraceTest {
protected:
    void SetUp() override {
        LineTraceTest::SetUp();
        previous = qInstallMessageHandler(&TraceCategory::Catch);
        // The list is static and outlives each test, so it starts empty here.
        caught.clear();
    }
    // Filter rules and the message handler belong to the whole process; left in place, they would
    // reach into later tests.
    void TearDown() override {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
    }
    // Qt takes a plain function pointer, which cannot carry a fixture, so both this and the list
    // it fills are static.
    static void Catch(QtMsgType, const QMessageLogContext& context, const QString& message) {
        caught << QString::fromLatin1(context.category) + QLatin1Char('|') + message;
    }

    static inline QStringList caught;
    QtMessageHandler previous = nullptr;
};

TEST_F(TraceCategory, TakesTheLinesOnlyWhileItsRulesTurnItOn) {
    EXPECT_FALSE(trace.Listening());
    trace.GreetingDue();
    QLoggingCategory::setFilterRules(QStringLiteral("vantiro.link.debug=true"));
    EXPECT_TRUE(trace.Listening());
    trace.BytesSent("\r\nLCD\r");
    // Comparing the whole list also shows that the greeting sent before the rules changed was not
    // logged.
    EXPECT_EQ(caught, QStringList{QStringLiteral("vantiro.link|    1234 tx \\r\\nLCD\\r")});
}

}  // namespace
