// A recording of the user's keys on the simulated instrument, replayed: on
// the instrument it was made on it passes, on one set up otherwise it fails
// at the first screen that differs.
#include <gtest/gtest.h>

#include <chrono>

#include "procedure/procedure_recorder.h"
#include "procedure_bench.h"

using namespace vantiro;
using namespace std::chrono_literals;

namespace {

// Keys as the user gives them, each at its own time.
struct Keys {
    std::chrono::milliseconds after;
    char code;
};

QString Record(ProcedureBench& bench, const std::vector<Keys>& keys) {
    // The instrument's measurement first.
    bench.loop.RunUntil(bench.loop.Now() + 5s);
    ProcedureRecorder recorder(bench.session, bench.clock);
    recorder.Start();
    for (const Keys& key : keys) {
        bench.loop.RunUntil(bench.loop.Now() + key.after);
        bench.session.PressKey(key.code);
    }
    bench.loop.RunUntil(bench.loop.Now() + 5s);
    return recorder.Stop();
}

// MENU, DOWN, DOWN (to 21 RANGE LO), ENT, 1 2 typed quickly, ENT, MENU.
const std::vector<Keys> kSetRangeLow = {{1s, '<'}, {2s, '?'},    {2s, '?'}, {2s, '='},
                                        {2s, '1'}, {200ms, '2'}, {2s, '='}, {2s, '<'}};

TEST(Recorder, WritesKeysAndSettledScreens) {
    ProcedureBench bench;
    const QString text = Record(bench, kSetRangeLow);
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The opening screen, then press and screen in turn; the two digits
    // typed before the display settled are one press.
    QStringList calls;
    for (const QString& line : lines)
        if (!line.startsWith(QStringLiteral("--"))) calls << line;
    ASSERT_GE(calls.size(), 15) << text.toStdString();
    EXPECT_TRUE(
        calls[0].startsWith(QStringLiteral("wait_for{row1 = pattern\"^PV%s+[%-+%d.*]+%s+kPa$\"")))
        << text.toStdString();
    EXPECT_EQ(calls[1], QStringLiteral("press(\"MENU\")"));
    EXPECT_EQ(calls[2], QStringLiteral("wait_for{row1 = \"11 UNIT\", row2 = \"kPa\"}"));
    EXPECT_TRUE(text.contains(QStringLiteral("press(\"1\", \"2\")"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("wait_for{row1 = \"21 RANGE LO\", row2 = \"12.000 kPa\"}")))
        << text.toStdString();
    EXPECT_TRUE(calls.last().startsWith(QStringLiteral("wait_for{row1 = pattern\"^PV")))
        << text.toStdString();
}

TEST(Recorder, ReplayPassesWhereRecordedAndFailsWhereSetOtherwise) {
    ProcedureBench recorded;
    const QString text = Record(recorded, kSetRangeLow);

    ProcedureBench same;
    const RunResult& passed = same.Run(text.toStdString());
    EXPECT_EQ(passed.outcome, RunOutcome::passed) << ResultLine(passed).toStdString();

    // Another instrument, its unit set to MPa: the first screen that differs
    // is the unit's, on the recording's fourth line of calls.
    ProcedureBench other;
    const RunResult& setUp = other.Run(R"lua(
press("MENU", "ENT", "UP", "ENT", "MENU")
wait_for{row1 = pattern"^PV.*MPa$"}
)lua");
    ASSERT_EQ(setUp.outcome, RunOutcome::passed) << ResultLine(setUp).toStdString();
    ProcedureRun replay(other.session, other.clock, ProcedureRun::Limits{});
    replay.Start(text.toStdString(), "recorded.lua", {});
    const auto end = other.loop.Now() + 120s;
    while (replay.Running() && other.loop.Now() < end)
        other.loop.RunUntil(other.loop.Now() + 100ms);
    const RunResult& failed = replay.Result();
    EXPECT_EQ(failed.outcome, RunOutcome::failed);
    // The opening measurement screen is a pattern of its unit: the replay
    // fails there, naming the unit it shows.
    EXPECT_EQ(failed.line, 3) << ResultLine(failed).toStdString();
    EXPECT_TRUE(failed.message.contains(QStringLiteral("MPa"))) << failed.message.toStdString();
}

}  // namespace
