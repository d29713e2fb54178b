// The link with the real serial component against a simulator that answers
// in pieces, behind noise, late, or for a while not at all: the link must
// find the instrument and keep it, or give it up and find it again. What
// went over the line is read from the simulator's log; what the panel would
// show, from the link's display rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "serial/serial_transport.h"
#include "sim_process.h"

using namespace vantiro;

namespace {

// Message texts as the simulator's log shows them.
const QString kProbe = QStringLiteral("\\rDL\\r");
const QString kGreeting = QStringLiteral("\\r\\nBEEP&LCD\\r");
const QString kEnglish = QStringLiteral("\\r\\nLANGUAGE0&MENU00&LCD\\r");
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");
const std::string kSearching = "Searching for ...";

// Row 1 as the panel would show it, each change kept.
class RecordingDisplay : public LcdDisplay {
public:
    void SetRowText(DisplayRow row, const std::string& bytes) override {
        rows[static_cast<int>(row)] = bytes;
        if (row == DisplayRow::Row1 && (row1History.empty() || row1History.back() != bytes))
            row1History.push_back(bytes);
    }
    std::string Row1() const { return rows[0]; }
    std::string Row2() const { return rows[1]; }

    std::string rows[3];
    std::vector<std::string> row1History;
};

// The instrument's measurement page, as its rows come over the line.
bool IsMeasurementRow1(const std::string& row) {
    return row.size() == 20 && row.rfind("PV ", 0) == 0 && row.find("kPa") != std::string::npos;
}
bool IsMeasurementRow2(const std::string& row) {
    return row.size() == 20 && row.rfind("OUT ", 0) == 0 && row.back() == '%';
}

// The link on port COM1 of a private directory, ticked by real timers, the
// way the window ticks it; the simulator's pty is linked there as COM1.
class SimFaultsE2E : public ::testing::Test {
protected:
    void StartSimulator(const QStringList& arguments) {
        ASSERT_TRUE(dir.isValid());
        sim = std::make_unique<SimProcess>(dir.filePath("sim.log"),
                                           arguments + QStringList{"--link", dir.filePath("COM1")});
        ASSERT_FALSE(sim->device().isEmpty()) << "the simulator did not start";
    }

    void StartLink() {
        link.SetActiveSettings({1, 9600, 0, 8, 2});
        link.OpenPort();
        ASSERT_TRUE(link.PortOpen()) << display.Row1() << " " << display.Row2();
        timer0.setTimerType(Qt::PreciseTimer);
        timer1.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer0, &QTimer::timeout, [this] { link.Timer0Timer(); });
        QObject::connect(&timer1, &QTimer::timeout, [this] { link.Timer1Timer(); });
        timer0.start(40);
        timer1.start(100);
    }

    // Polls the simulator received after its index-th line.
    int PollsAfter(int index) const {
        const QList<SimLogLine> lines = sim->Lines();
        int polls = 0;
        for (int i = FindLine(lines, "rx", kPoll, index + 1); i >= 0;
             i = FindLine(lines, "rx", kPoll, i + 1))
            ++polls;
        return polls;
    }

    // The log and the rows, for a failure's message.
    std::string Evidence() const {
        std::string text = "rows \"" + display.Row1() + "\" / \"" + display.Row2() + "\"\n";
        return text + sim->Log().right(6000).toStdString();
    }

    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    SerialTransport device{dir.path().toStdString()};
    RecordingDisplay display;
    DeviceLink link{device, display};
    QTimer timer0;
    QTimer timer1;
};

// ---------------------------------------------------------------------------
// Answers that come in pieces, behind noise or late, but within the reply
// time-out: found, greeted, told the language once, then polled for good,
// with never a probe again, and the rows show the instrument and nothing else.

struct KeptCase {
    const char* name;
    QStringList simArguments;
    // Shows from the log that the simulator did shape its answers so.
    std::function<bool(const QList<SimLogLine>&, std::string* why)> shaped;
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name << ": vantiro-sim " << c.simArguments.join(' ').toStdString();
}

class KeptDespite : public SimFaultsE2E, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptDespite, FoundGreetedAndPolledWithoutEverSearchingAgain) {
    StartSimulator(GetParam().simArguments);
    StartLink();

    ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kGreeting) >= 1; }, 60000)) << Evidence();
    const int greetingLine = FindLine(sim->Lines(), "rx", kGreeting);
    EXPECT_TRUE(WaitFor([&] { return PollsAfter(greetingLine) >= 6; }, 60000)) << Evidence();

    const QList<SimLogLine> lines = sim->Lines();
    EXPECT_EQ(FindLine(lines, "rx", kProbe, greetingLine), -1) << "searched again\n" << Evidence();
    EXPECT_EQ(sim->CountReceived(kEnglish), 1);
    EXPECT_LT(FindLine(lines, "rx", kEnglish), FindLine(lines, "rx", kPoll));
    std::string why;
    EXPECT_TRUE(GetParam().shaped(lines, &why)) << why << "\n" << Evidence();

    // Searching, then the instrument's page; nothing else, no noise.
    ASSERT_TRUE(WaitFor([&] { return IsMeasurementRow1(display.Row1()); }, 10000)) << Evidence();
    EXPECT_TRUE(IsMeasurementRow2(display.Row2())) << display.Row2();
    const auto first =
        std::find_if(display.row1History.begin(), display.row1History.end(), IsMeasurementRow1);
    for (auto row = display.row1History.begin(); row != display.row1History.end(); ++row) {
        if (row < first)
            EXPECT_TRUE(*row == kSearching || row->empty()) << *row;
        else
            EXPECT_TRUE(IsMeasurementRow1(*row)) << "\"" << *row << "\"";
    }
}

// The answers went out in more writes than they have frames (whole, the
// two frames of an answer go out in one), some of them no longer than
// `piece` bytes. A simulator held up by a loaded machine may send two pieces
// at once, so no write is required to be small.
bool SentInPieces(const QList<SimLogLine>& lines, int piece, std::string* why) {
    int writes = 0;
    int small = 0;
    int polls = 0;
    for (const SimLogLine& line : lines) {
        if (line.direction == QLatin1String("rx") && line.text.contains(kPoll)) ++polls;
        if (line.direction != QLatin1String("tx")) continue;
        ++writes;
        small += line.Bytes().size() <= piece;
    }
    if (writes < 3 * polls || small == 0) {
        *why = std::to_string(writes) + " writes, " + std::to_string(small) +
               " of them small, for " + std::to_string(polls) + " polls";
        return false;
    }
    return true;
}

// Some sent line starts with a byte that begins no frame.
bool SentBehindNoise(const QList<SimLogLine>& lines, std::string* why) {
    for (const SimLogLine& line : lines) {
        if (line.direction != QLatin1String("tx")) continue;
        const QByteArray bytes = line.Bytes();
        if (!bytes.isEmpty() && !QByteArray("U\x1A\x01").contains(bytes[0])) return true;
    }
    *why = "every answer began with a frame";
    return false;
}

// Every poll answered before the next message came was answered at least
// `ms` after it.
bool SentLate(const QList<SimLogLine>& lines, int ms, std::string* why) {
    int answered = 0;
    for (int rx = FindLine(lines, "rx", kPoll); rx >= 0;
         rx = FindLine(lines, "rx", kPoll, rx + 1)) {
        const int tx = FindLine(lines, "tx", "", rx + 1);
        const int next = FindLine(lines, "rx", "", rx + 1);
        if (tx < 0) break;
        if (next >= 0 && next < tx) continue;
        ++answered;
        if (MsBetween(lines[rx], lines[tx]) < ms) {
            *why = "answered after " + std::to_string(MsBetween(lines[rx], lines[tx])) + " ms";
            return false;
        }
    }
    if (answered == 0) *why = "no poll answered";
    return answered > 0;
}

// 2400 baud: the reply time-out is 8 ticks, well beyond a split answer's
// 225 ms and the 200 ms delay, even when a loaded machine ticks late.
INSTANTIATE_TEST_SUITE_P(
    , KeptDespite,
    ::testing::Values(
        KeptCase{"AnswersInPieces",
                 {"--baud", "2400", "--split", "5"},
                 [](const QList<SimLogLine>& lines, std::string* why) {
                     return SentInPieces(lines, 10, why);  // a fifth of a 49-byte frame
                 }},
        KeptCase{"AnswersBehindNoise", {"--baud", "2400", "--garbage"}, SentBehindNoise},
        KeptCase{"NoiseAndPieces",
                 {"--baud", "2400", "--garbage", "--split", "3"},
                 [](const QList<SimLogLine>& lines, std::string* why) {
                     return SentBehindNoise(lines, why) && SentInPieces(lines, 17, why);
                 }},
        KeptCase{"LateAnswers",
                 {"--baud", "2400", "--delay", "200"},
                 [](const QList<SimLogLine>& lines, std::string* why) {
                     return SentLate(lines, 200, why);
                 }}),
    [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Silence.

// Falls silent for good after its eighth answer (the "UP" reply, the
// greeting, the language and five polls): the unanswered poll is sent again
// at most twice, then the search begins and goes on.
TEST_F(SimFaultsE2E, AnInstrumentFallenSilentIsRepeatedToThenSearchedFor) {
    StartSimulator({"--baud", "9600", "--silent-after", "8"});
    StartLink();

    int silent = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const QList<SimLogLine> lines = sim->Lines();
            silent = FindLine(lines, "--", "silent");
            return silent >= 0 && FindLine(lines, "rx", kProbe, silent) >= 0;
        },
        60000))
        << Evidence();
    const QList<SimLogLine> lines = sim->Lines();
    const int unanswered = silent - 1;
    ASSERT_EQ(lines[unanswered].direction, "rx");
    EXPECT_TRUE(lines[unanswered].text.contains(kPoll)) << lines[unanswered].text.toStdString();
    const int probe = FindLine(lines, "rx", kProbe, silent);
    int sent = 0;
    for (int i = unanswered; i < probe; ++i) {
        if (lines[i].direction != QLatin1String("rx")) continue;
        EXPECT_TRUE(lines[i].text.contains(kPoll))
            << "not a repeat: " << lines[i].text.toStdString();
        ++sent;
    }
    EXPECT_GE(sent, 1);
    EXPECT_LE(sent, 3) << "more than two repeats\n" << Evidence();

    // The rows say so, and the search does not stop.
    EXPECT_TRUE(WaitFor([&] { return display.Row1() == kSearching; }, 10000)) << Evidence();
    const int probes = sim->CountReceived(kProbe);
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived(kProbe) >= probes + 10; }, 60000))
        << Evidence();
    EXPECT_EQ(sim->CountReceived(kGreeting), 1);
}

// Silent from 8 s to 12 s after its start: the link gives it up, searches
// while it is silent and finds it again afterwards; greeted anew, but told
// the language only once a run.
TEST_F(SimFaultsE2E, AnInstrumentSilentForAWhileIsFoundAgain) {
    StartSimulator({"--baud", "9600", "--silent-at", "8", "--silent-for", "4"});
    StartLink();

    ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kGreeting) >= 2; }, 90000)) << Evidence();
    const QList<SimLogLine> lines = sim->Lines();
    const int firstGreeting = FindLine(lines, "rx", kGreeting);
    const int silent = FindLine(lines, "--", "silent");
    ASSERT_GE(silent, 0) << Evidence();
    ASSERT_LT(firstGreeting, silent) << "found only after the silence had begun\n" << Evidence();
    const int searchAgain = FindLine(lines, "rx", kProbe, silent);
    ASSERT_GT(searchAgain, silent) << Evidence();
    int lastSilent = silent;
    for (int i = FindLine(lines, "--", "silent", silent + 1); i >= 0;
         i = FindLine(lines, "--", "silent", i + 1))
        lastSilent = i;
    EXPECT_GT(FindLine(lines, "rx", kGreeting, firstGreeting + 1), lastSilent);
    EXPECT_GT(MsBetween(lines[silent], lines[lastSilent]), 2000) << "searched while silent";
    EXPECT_EQ(sim->CountReceived(kEnglish), 1);

    // The rows went back to the search and then to the instrument.
    EXPECT_TRUE(WaitFor([&] { return IsMeasurementRow1(display.Row1()); }, 10000)) << Evidence();
    const auto searching =
        std::find(display.row1History.begin(), display.row1History.end(), kSearching);
    const auto measuring =
        std::find_if(display.row1History.begin(), display.row1History.end(), IsMeasurementRow1);
    ASSERT_NE(measuring, display.row1History.end());
    EXPECT_NE(std::find(measuring, display.row1History.end(), kSearching),
              display.row1History.end())
        << "the rows never went back to the search";
    EXPECT_LT(searching, measuring);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
