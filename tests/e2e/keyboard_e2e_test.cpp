// The real program worked from the PC's keyboard under a private X server:
// keys typed faster than the line answers all reach the instrument, in order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>

#include "panel_run.h"

namespace {

constexpr int kWireMs = 30000;

// The key codes of the key commands the simulator received, in order: "123"
// for BEEP&M1&LCD, BEEP&M2&LCD, BEEP&M3&LCD.
std::string KeyCodes(const QStringList& received) {
    const QString command = QStringLiteral("BEEP&M");
    std::string codes;
    for (const QString& line : received) {
        const qsizetype at = line.indexOf(command);
        if (at >= 0 && at + command.size() < line.size())
            codes += line[at + command.size()].toLatin1();
    }
    return codes;
}

// A reply that comes too late makes the link send its message again, so one
// key may reach the wire twice in a row; that is the line's doing, not the
// keyboard's.
std::string WithoutRepeats(const std::string& codes) {
    std::string once;
    for (const char code : codes)
        if (once.empty() || once.back() != code) once += code;
    return once;
}

// Whether the link has gone back to polling after its last key command: then
// no typed key still waits to go out.
bool PolledAfterKeys(const QStringList& received) {
    const QString poll = QStringLiteral("\\r\\nLCD\\r");
    qsizetype lastKey = -1, lastPoll = -1;
    for (qsizetype i = 0; i < received.size(); ++i) {
        if (received[i].contains(QStringLiteral("BEEP&M"))) lastKey = i;
        if (received[i] == poll) lastPoll = i;
    }
    return lastKey >= 0 && lastPoll > lastKey;
}

TEST(KeyboardE2E, TypedKeysReachTheWireAsKeyCommandsInOrder) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    ASSERT_TRUE(run.Start()) << run.Why();
    x.Xdotool({"windowfocus", "--sync", run.window()});
    // 10 ms apart: all three are typed long before the first one's answer
    // is in, where a click would have replaced the one before.
    x.Xdotool({"key", "--delay", "10", "1", "2", "3"});
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList received = run.sim().Received();
            return KeyCodes(received).find('3') != std::string::npos && PolledAfterKeys(received);
        },
        kWireMs))
        << run.sim().Log().right(3000).toStdString();
    // Every key in the order typed: none lost, none sent again out of turn,
    // no other key. Only a repeat in a row, after a late answer, may differ.
    const std::string codes = KeyCodes(run.sim().Received());
    EXPECT_EQ(WithoutRepeats(codes), "123") << "key commands received: " << codes << "\n"
                                            << run.sim().Log().right(3000).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
