// The real program started with "--trace" and "--record" under a private X
// server against the simulator at 2400 baud: the trace holds the search and
// what follows it in order, and the recorded rows are the ones the simulator
// sent.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <memory>

#include "sim_process.h"
#include "x_session.h"

namespace {

// Bounds the whole wait in RunPanel, from the panel's start to the last poll asked for, so the
// search at the wrong speeds is paid out of it too.
constexpr int kLinkMs = 60000;
constexpr int kEndMs = 30000;

// Spelled as the logs write it: the doubled backslashes leave a literal backslash and letter, so
// this is compared with escaped text, never with raw bytes.
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");

// One line of the trace: "    1234 tx \r\nLCD\r".
struct TraceLine {
    qint64 ms;
    QString direction;
    QString text;
};

// Trimming first drops the padding before the number, so the first space found is the one after
// it. Only two spaces split the line; later ones stay in the text. Pieces with fewer than two
// spaces, such as the empty one after the final newline, are skipped.
QList<TraceLine> ParseTrace(const QByteArray& trace) {
    QList<TraceLine> lines;
    for (const QByteArray& raw : trace.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype first = line.indexOf(QLatin1Char(' '));
        const qsizetype second = line.indexOf(QLatin1Char(' '), first + 1);
        if (first < 0 || second < 0) continue;
        lines.append({line.left(first).toLongLong(), line.mid(first + 1, second - first - 1),
                      line.mid(second + 1)});
    }
    return lines;
}

// The fields of the CSV records, as RFC 4180 has them (CR LF between records).
QList<QStringList> ParseCsv(const QString& text) {
    // A record is added only at a CR LF outside quotes, so an unfinished last record is dropped. A
    // CR or LF on its own is kept as part of the field.
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Looks ahead before the closing quote is considered: "a""b" yields a"b, while a quote
            // followed by anything else ends the quoted part.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                   text[i + 1] == QLatin1Char('\n')) {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            // Steps over the LF, which would otherwise become the first character of the next
            // record.
            ++i;
        } else {
            field += c;
        }
    }
    return records;
}

// The rows of every display frame the simulator sent, in order, as text.
QList<QStringList> SentDisplays(const SimProcess& sim) {
    // All sent bytes are joined before the scan, so a frame spread over several log lines is still
    // found.
    QByteArray sent;
    for (const SimLogLine& line : sim.Lines())
        if (line.direction == QLatin1String("tx")) sent += line.Bytes();
    // A row ends at its first NUL, or fills all its 20 bytes if it has none. Padding spaces are
    // kept, since the recorded rows are compared exactly.
    const auto row = [](const QByteArray& bytes) {
        const qsizetype zero = bytes.indexOf('\0');
        QStringDecoder gbk("GBK");
        return QString(gbk.decode(zero < 0 ? bytes : bytes.left(zero)));
    };
    QList<QStringList> displays;
    // A frame is 49 bytes: 0x01 at 0, the first row at 1 to 20, CR LF at 21, the second row at 24
    // to 43, then 0x1A at 46 and CR LF at 47. The bound keeps p + 48 inside the data.
    for (qsizetype p = 0; p + 49 <= sent.size(); ++p) {
        if (sent[p] == '\x01' && sent[p + 21] == '\r' && sent[p + 22] == '\n' &&
            sent[p + 46] == '\x1A' && sent[p + 47] == '\r' && sent[p + 48] == '\n') {
            displays.append({row(sent.mid(p + 1, 20)), row(sent.mid(p + 24, 20))});
            // With the loop's own increment this moves 49 bytes, to just after the frame; without
            // a match the scan moves on by a single byte.
            p += 48;
        }
    }
    return displays;
}

class TraceAndRecordE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTIRO_PATH), Path("vantiro")));
        // Becomes XDG_RUNTIME_DIR in RunPanel, which by convention only its owner may enter, hence
        // the mode set next.
        QDir(dir.path()).mkdir("run");
        ::chmod(QFile::encodeName(Path("run")).constData(), 0700);
        sim = std::make_unique<SimProcess>(Path("sim.log"),
                                           QStringList{"--baud", "2400", "--link", Path("COM1")});
        // The constructor has no other way to report failure: the device stays empty if the
        // simulator ended or printed no line in time.
        ASSERT_FALSE(sim->device().isEmpty());
    }
    // Also runs after a failed assertion, when the panel may still be up, so that it is gone
    // before the members it depends on are destroyed.
    void TearDown() override {
        if (panel.state() != QProcess::NotRunning) {
            panel.kill();
            panel.waitForFinished();
        }
    }

    QString Path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Runs the panel with these arguments until it has sent `polls` polls,
    // then ends it as a logout would.
    void RunPanel(const QStringList& arguments, int polls) {
        QProcessEnvironment env = x.Environment();
        env.insert("XDG_RUNTIME_DIR", Path("run"));
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        // LANGUAGE can outrank LC_ALL in choosing the interface language, and the trace test
        // expects English.
        env.remove("LANGUAGE");
        env.remove("QT_LOGGING_RULES");
        panel.setProcessEnvironment(env);
        panel.setProcessChannelMode(QProcess::ForwardedChannels);
        panel.start(Path("vantiro"), arguments);
        // Counted in the simulator's log since it started, so a second call in the same test would
        // count the first call's polls as well.
        ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kPoll) >= polls; }, kLinkMs))
            << "panel " << (panel.state() == QProcess::Running ? "running" : "ended")
            << ", exit code " << panel.exitCode() << ", " << panel.errorString().toStdString()
            << " (running but silent: does a copy of another test hold the user's "
               "single-instance guard?)\n"
            << sim->Log().right(3000).toStdString();
        // A request to end rather than a kill, and the wait after it means the callers read their
        // files only once the panel has exited.
        panel.terminate();
        ASSERT_TRUE(panel.waitForFinished(kEndMs));
    }

    // A file that cannot be opened reads as empty, which the callers' checks on the number of
    // lines or records turn into a failure.
    QByteArray Contents(const char* name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the display and the directory outlast the
    // simulator and the panel.
    XSession x;
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    QProcess panel;
};

TEST_F(TraceAndRecordE2E, TheTraceOfASearchHoldsProbesUpGreetingLanguageAndPollsInOrder) {
    RunPanel({"--trace", Path("trace.txt")}, 3);
    const QByteArray trace = Contents("trace.txt");
    const QList<TraceLine> lines = ParseTrace(trace);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines[0].text.startsWith(QLatin1String("trace of Vantiro ")));
    // Equal times are allowed, as several lines can fall within one millisecond.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_LE(lines[i - 1].ms, lines[i].ms) << "line " << i;

    // Each expected line after the one before it.
    struct Expected {
        const char* direction;
        QString text;
        bool whole;  // the whole text, or a part of it
    };
    // These must appear in this order, but other lines may stand between them.
    const Expected expected[] = {
        // The port's line names what stands behind COM1 before " opened".
        {"--", " opened: ", false},
        {"--", "search step 0: 9600 baud, no parity", true},
        {"tx", "\\r\\r\\rDL\\r", true},
        {"--", "search step 5: 2400 baud, no parity", true},
        {"--", " opened: 2400 baud, no parity, 8 data bits, 2 stop bits", false},
        {"tx", "\\r\\r\\rDL\\r", true},
        {"rx", "UP", false},
        {"--", "found: \"UP\" at 2400 baud, no parity", true},
        {"--", "greeting", true},
        {"tx", "\\r\\nBEEP&LCD\\r", true},
        {"--", "language: English", true},
        {"tx", "\\r\\nLANGUAGE0&MENU00&LCD\\r\\n", true},
        {"tx", kPoll, true},
        {"tx", kPoll, true},
    };
    for (const TraceLine& line : lines)
        if (line.text.contains(QLatin1String(" opened: ")))
            EXPECT_TRUE(line.text.startsWith(QLatin1String("COM1 "))) << line.text.toStdString();
    qsizetype at = 0;
    for (const Expected& e : expected) {
        while (at < lines.size() &&
               !(lines[at].direction == QLatin1String(e.direction) &&
                 (e.whole ? lines[at].text == e.text : lines[at].text.contains(e.text))))
            ++at;
        ASSERT_LT(at, lines.size())
            << "no " << e.direction << " " << e.text.toStdString() << " in order in\n"
            << trace.toStdString();
        // Moves past the matched line, so that the two equal polls at the end of the table need
        // two separate lines.
        ++at;
    }
    // Nothing but the "UP" reply was answered during the search.
    EXPECT_FALSE(trace.contains("time-out")) << trace.toStdString();
}

TEST_F(TraceAndRecordE2E, TheRecordedRowsAreTheSimulatorsDisplay) {
    RunPanel({"--record", Path("display.csv")}, 6);
    const QList<QStringList> records = ParseCsv(QString::fromUtf8(Contents("display.csv")));
    ASSERT_GE(records.size(), 2);
    EXPECT_EQ(records[0], (QStringList{"time", "row1", "row2", "cursor", "pv", "pv_unit", "out_ma",
                                       "out_percent"}));

    // The search's texts first, from the start on: nothing of the display
    // before it, which shows nothing; from the first mirrored display on,
    // every record is a display the simulator sent, in the order it sent
    // them.
    EXPECT_TRUE(records[1][1].startsWith(QLatin1String("Searching for")))
        << records[1].join(',').toStdString();
    const QList<QStringList> sent = SentDisplays(*sim);
    ASSERT_FALSE(sent.isEmpty());
    qsizetype from = 1;
    while (from < records.size() && !sent.contains(records[from].mid(1, 2))) ++from;
    ASSERT_LT(from, records.size()) << "no display of the simulator recorded";
    // The search's text must last right up to the first mirrored display. Were that record 1, this
    // would look at the header and fail.
    EXPECT_TRUE(records[from - 1][1].startsWith(QLatin1String("Searching for")))
        << records[from - 1].join(',').toStdString();
    qsizetype last = 0;
    for (qsizetype r = from; r < records.size(); ++r) {
        ASSERT_EQ(records[r].size(), 8) << r;
        EXPECT_TRUE(QDateTime::fromString(records[r][0], Qt::ISODateWithMs).isValid());
        // Searching from the last match keeps the order yet lets sent displays go unrecorded: for
        // A A B A sent and A B A recorded, the indexes are 0, 2 and 3.
        const qsizetype index = sent.indexOf(records[r].mid(1, 2), last);
        ASSERT_GE(index, 0) << "record " << r << " not sent after the one before: "
                            << records[r].join(',').toStdString();
        EXPECT_EQ(records[r][3], QString()) << "the measurement shows no cursor";
        // The values are the numbers the measurement's rows show.
        const QStringList& record = records[r];
        // The space before each number makes it match whole: a recorded 2.3 does not pass for a
        // row ending in "12.3 kPa".
        EXPECT_TRUE(record[1].trimmed().endsWith(" " + record[4] + " kPa") && record[5] == "kPa" &&
                    record[2].contains(" " + record[6] + "mA") &&
                    record[2].trimmed().endsWith(" " + record[7] + "%"))
            << record.join(',').toStdString();
        EXPECT_NE(records[r].mid(1, 2), records[r - 1].mid(1, 2)) << "a record without a change";
        last = index;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // QProcess and the waits in WaitFor need an application object, but no graphical one, as the
    // windows belong to the panel's own process.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
