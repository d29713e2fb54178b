// The link core with the real serial component over the simulator's
// pseudo-terminal, driven by real 40 ms and 100 ms timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "link/device_link.h"
#include "link/framing.h"
#include "serial/serial_transport.h"
#include "sim_process.h"

using namespace vantiro;

namespace {

class RecordingDisplay : public LcdDisplay {
public:
    void SetRowText(DisplayRow row, const std::string& bytes) override {
        rows[static_cast<int>(row)] = bytes;
        if (row == DisplayRow::Row2) row2History.push_back(bytes);
    }
    std::string rows[3];
    std::vector<std::string> row2History;
};

TEST(LinkOverASimulator, SearchesGreetsPollsSendsKeysAndFallsBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SimProcess sim(dir.filePath("sim.log"), {"--baud", "2400", "--link", dir.filePath("COM1")});
    ASSERT_FALSE(sim.device().isEmpty());

    SerialTransport device(dir.path().toStdString());
    RecordingDisplay display;
    DeviceLink link(device, display);
    link.SetActiveSettings({1, 9600, 0, 8, 2});
    link.OpenPort();
    ASSERT_TRUE(link.PortOpen());

    QTimer timer0, timer1;
    timer0.setTimerType(Qt::PreciseTimer);
    timer1.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer0, &QTimer::timeout, [&] { link.Timer0Timer(); });
    QObject::connect(&timer1, &QTimer::timeout, [&] { link.Timer1Timer(); });
    timer0.start(40);
    timer1.start(100);
    const ReplyScanner& scanner = link.Scanner();
    const LinkSupervisor& supervisor = link.Supervisor();

    // The search finds 2400 baud at its sixth step; greeting, language, polls follow.
    ASSERT_TRUE(WaitFor([&] { return supervisor.linkPhase() != LinkPhase::searching; }, 20000));
    EXPECT_EQ(link.ActiveSettings().baud, 2400u);
    EXPECT_EQ(display.rows[1], "5.  2400,  NONE  2");
    ASSERT_TRUE(WaitFor([&] { return sim.CountReceived("\\r\\nLCD\\r") >= 2; }, 20000));
    const int greeting = sim.IndexReceived("\\r\\nBEEP&LCD\\r");
    const int language = sim.IndexReceived("\\r\\nLANGUAGE0&MENU00&LCD\\r");
    const int poll = sim.IndexReceived("\\r\\nLCD\\r");
    ASSERT_GE(greeting, 0);
    EXPECT_GT(language, greeting);
    EXPECT_GT(poll, language);
    ASSERT_TRUE(WaitFor([&] { return !scanner.lcdLine1().empty(); }, 5000));
    // The rows reach the display at the next supervisor tick.
    EXPECT_TRUE(WaitFor([&] { return display.rows[0] == scanner.lcdLine1(); }, 2000));

    // A key changes what the instrument shows.
    const std::string before = scanner.lcdLine1() + scanner.lcdLine2();
    link.QueueCommand(KeyCommand('<'));  // MENU
    // An unanswered command is repeated, so it may arrive more than once.
    ASSERT_TRUE(WaitFor([&] { return sim.CountReceived("BEEP&M<&LCD") >= 1; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return scanner.lcdLine1() + scanner.lcdLine2() != before; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return display.rows[0] == scanner.lcdLine1(); }, 2000));

    // Silent: two repeats, then the search; answering again: greeted anew,
    // the language is not sent again.
    sim.Pause();
    ASSERT_TRUE(WaitFor([&] { return supervisor.linkPhase() == LinkPhase::searching; }, 15000));
    EXPECT_EQ(scanner.cursorColumn(), kNoCursor);
    sim.Resume();
    ASSERT_TRUE(WaitFor([&] { return supervisor.linkPhase() == LinkPhase::running; }, 30000));
    // On a loaded machine the link may fall back more than once, so there
    // may be more greetings; the language command goes once per run whatever.
    EXPECT_TRUE(WaitFor([&] { return sim.CountReceived("\\r\\nBEEP&LCD\\r") >= 2; }, 5000));
    EXPECT_EQ(sim.CountReceived("LANGUAGE0&MENU00&LCD"), 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
