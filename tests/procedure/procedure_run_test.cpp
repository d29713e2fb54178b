// A procedure's steps on a session with the demo's simulated instrument,
// on a clock the test moves: each call, its errors and their messages.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <chrono>

#include "procedure_bench.h"

using namespace vantiro;
using namespace std::chrono_literals;

namespace {

struct Case {
    // Becomes a part of the test's own name, so it has to be unique among the cases and keep to
    // letters, digits and underscores.
    const char* name;
    const char* text;
    RunOutcome outcome;
    int line;             // where it failed; 0 when it passed
    const char* message;  // a part of the result's message
};

// GoogleTest finds this through the namespace of Case, so the two must stay together. Without it a
// failing case would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class Steps : public testing::TestWithParam<Case> {};

// Each case builds a bench of its own, so settings one procedure stores on the simulated
// instrument, such as a damping of 12.5 s, are not there for the next.
TEST_P(Steps, EndAsExpected) {
    ProcedureBench bench;
    const Case& c = GetParam();
    // The parameter goes to every case, though only ParamsAreTexts reads it. Run moves the clock
    // in steps of 100 ms, for at most 600 s, so waits and timeouts cost no real time.
    const RunResult& result = bench.Run(c.text, {{"range_hi", "250"}});
    EXPECT_EQ(result.outcome, c.outcome) << ResultLine(result).toStdString();
    EXPECT_EQ(result.line, c.line) << ResultLine(result).toStdString();
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.message)))
        << ResultLine(result).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Steps,
    testing::Values(
        Case{"MenuAndBack", R"lua(
press("MENU")
wait_for{row1 = "11 UNIT", row2 = "kPa"}
expect{row1 = "11 UNIT"}
press("menu")
wait_for{row1 = pattern"^PV%s+[%d.]+ kPa$", row2 = pattern"mA"}
)lua",
             RunOutcome::passed, 0, ""},
        Case{
            "WaitForTimesOut", R"lua(
press("MENU")
wait_for{row1 = "99 NOTHING", timeout = 2}
)lua",
            RunOutcome::failed, 3,
            R"(wait_for row1 = "99 NOTHING": not shown within 2 s; the display showed row 1 "11 UNIT", row 2 "kPa")"},
        Case{"PlainTextIsTheWholeRow", R"lua(
press("MENU")
wait_for{row1 = "UNIT", timeout = 1}
)lua",
             RunOutcome::failed, 3, R"(the display showed row 1 "11 UNIT")"},
        Case{"ExpectLooksAtTheNextChangeOnly", R"lua(
press("MENU")
expect{row1 = "12 DAMPING"}
)lua",
             RunOutcome::failed, 3,
             R"(expect row1 = "12 DAMPING": the display showed row 1 "11 UNIT", row 2 "kPa")"},
        Case{"ExpectWithoutAChange", R"lua(
press("MENU")
wait_for{row1 = "11 UNIT"}
expect{row2 = "bar", timeout = 1}
)lua",
             RunOutcome::failed, 4, R"(not shown within 1 s)"},
        Case{"ReadCaptures", R"lua(
press("MENU", "DOWN")
wait_for{row1 = "12 DAMPING"}
local seconds, unit = read(2, "([%d.]+) (%a)")
if seconds ~= "2.0" or unit ~= "s" then fail("read " .. seconds .. unit) end
)lua",
             RunOutcome::passed, 0, ""},
        Case{"ReadWithoutAMatch", R"lua(
press("MENU")
wait_for{row1 = "11 UNIT"}
read(2, "(%d+) s")
)lua",
             RunOutcome::failed, 4,
             R"(read: row 2 shows "kPa", which does not match pattern"(%d+) s")"},
        Case{"FailSaysWhy", "\n\nfail(\"range too low\")\n", RunOutcome::failed, 3,
             "range too low"},
        Case{"NoSuchKey", "press(\"MENU\", \"HOME\")", RunOutcome::failed, 1,
             R"(press: there is no key "HOME")"},
        Case{"NoKeyToType", "type(\"1e5\")", RunOutcome::failed, 1, R"("e" is no key to type)"},
        Case{"NoSuchField", "wait_for{rowl = \"x\"}", RunOutcome::failed, 1,
             "there is no field rowl"},
        Case{"NothingToLookFor", "expect{timeout = 3}", RunOutcome::failed, 1,
             "name what to look for"},
        Case{"MalformedPattern", "wait_for{row1 = pattern\"[\"}", RunOutcome::failed, 1,
             "malformed pattern"},
        Case{"LuaError", "\nlocal x = nil\nx.y = 1\n", RunOutcome::failed, 3,
             "attempt to index a nil value"},
        Case{"ParamsAreTexts", R"lua(
if params.range_hi ~= "250" or params.missing ~= nil then fail("params") end
note("range_hi", tonumber(params.range_hi) + 1)
)lua",
             RunOutcome::passed, 0, ""},
        Case{"ScreenShowsTheCursorWhileEditing", R"lua(
press("MENU", "DOWN")
wait_for{row1 = "12 DAMPING"}
if screen().cursor ~= nil then fail("a cursor in the menu") end
press("ENT")
wait_for{row1 = pattern"SET$"}
local shown = screen()
if shown.cursor == nil or shown.row2:match("^%s*(.-)%s*$") ~= "2.0" or #shown.row2 ~= 20 then
  fail("editing: " .. shown.row2 .. " at " .. tostring(shown.cursor))
end
wait_for{cursor = shown.cursor}
press("MENU", "MENU")
)lua",
             RunOutcome::passed, 0, ""},
        Case{"TypedValueIsStoredInOrder", R"lua(
press("MENU", "DOWN")
wait_for{row1 = "12 DAMPING"}
press("ENT")
type("12.5")
press("ENT")
wait_for{row1 = "12 DAMPING", row2 = "12.5 s"}
)lua",
             RunOutcome::passed, 0, ""},
        Case{
            "NextScreenWaitsForAChange", R"lua(
press("MENU")
wait_for{row1 = "11 UNIT"}
press("DOWN")
local shown = next_screen()
if not shown.row1:find("12 DAMPING", 1, true) or #shown.row1 ~= 20 then fail(shown.row1) end
next_screen{timeout = 1}
)lua",
            RunOutcome::failed, 7,
            R"(next_screen: the display did not change within 1 s; it showed row 1 "12 DAMPING", row 2 "2.0 s")"},
        Case{"ARunawayLoop", "\npress(\"MENU\")\nwhile true do end\n", RunOutcome::failed, 3,
             "Lua instructions without a step"},
        Case{"ALoopThatWaits", R"lua(
for i = 1, 3 do press("DOWN") end
press("MENU")
for i = 1, 8 do press("DOWN") end
wait_for{row1 = "11 UNIT"}
)lua",
             RunOutcome::passed, 0, ""},
        Case{"DoesNotLoad", "press(\"MENU\"\n", RunOutcome::couldNotRun, 0,
             "it does not load: test.lua:2:"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(Run, NotesAndStepsAreKept) {
    ProcedureBench bench;
    // Has to listen before Run, which plays the whole procedure before it returns.
    QSignalSpy started(&bench.run, &ProcedureRun::stepStarted);
    const RunResult& result = bench.Run(R"lua(
press("MENU", "DOWN")
wait_for{row1 = "12 DAMPING"}
note("damping", read(2, "^([%d.]+)"))
note("checked", true)
note("damping", 3)
)lua");
    ASSERT_EQ(result.outcome, RunOutcome::passed) << ResultLine(result).toStdString();
    // Three calls of note leave two notes: the second "damping" takes the place of the first, so 3
    // stands where 2.0 was and "checked" stays behind it. Numbers and booleans are kept as texts.
    ASSERT_EQ(result.notes.size(), 2u);
    EXPECT_EQ(result.notes[0], std::make_pair(QStringLiteral("damping"), QStringLiteral("3")));
    EXPECT_EQ(result.notes[1], std::make_pair(QStringLiteral("checked"), QStringLiteral("true")));
    // The steps are press, wait_for and read. A press of two keys is one step, and note is none.
    ASSERT_EQ(result.steps.size(), 3u);
    EXPECT_EQ(started.count(), 3);
    EXPECT_EQ(result.steps[0].call, QStringLiteral("press MENU DOWN"));
    EXPECT_EQ(result.steps[0].keys, QStringLiteral("MENU DOWN"));
    EXPECT_EQ(result.steps[0].line, 2);
    EXPECT_EQ(result.steps[1].call, QStringLiteral("wait_for row1 = \"12 DAMPING\""));
    EXPECT_EQ(result.steps[1].shown.row1.trimmed(), QStringLiteral("12 DAMPING"));
    EXPECT_EQ(result.steps[2].line, 4);
    for (const StepRecord& step : result.steps) {
        EXPECT_TRUE(step.done && step.passed);
        // Equal times are allowed: the clock moves only when the test runs the loop, so a step
        // that has nothing to wait for may end at the moment it began.
        EXPECT_LE(step.started, step.ended);
    }
}

TEST(Run, ChineseRowsAreText) {
    sim::Options chinese;
    // This sets the language of the instrument alone. The session has its own, and the two have to
    // agree for the rows to be Chinese.
    chinese.language = sim::Language::Chinese;
    ProcedureBench bench(chinese);
    bench.session.SwitchLanguage(Language::chinese);  // else the panel's greeting asks for English
    // Lua matches patterns byte by byte, so the row has to reach it in the same UTF-8 as the
    // procedure's text for 压力 to be found.
    const RunResult& result = bench.Run(R"lua(
wait_for{row1 = pattern"^压力%s+[%d.]+ kPa$"}
press("MENU", "DOWN")
wait_for{row1 = "12 阻尼"}
)lua");
    EXPECT_EQ(result.outcome, RunOutcome::passed) << ResultLine(result).toStdString();
}

TEST(Run, StoppedWhereItWaits) {
    ProcedureBench bench;
    bench.run.Start("press(\"MENU\")\n\nsleep(60)\n", "test.lua", {});
    // 20 s are enough to find the instrument and press the key, and far too few for the sleep of
    // 60 s to end.
    bench.loop.RunUntil(bench.loop.Now() + 20s);
    ASSERT_TRUE(bench.run.Running());
    // The step is read through this pointer on the next line, so a null one has to end the test
    // here.
    ASSERT_NE(bench.run.CurrentStep(), nullptr);
    EXPECT_EQ(bench.run.CurrentStep()->line, 3);
    QSignalSpy finished(&bench.run, &ProcedureRun::finished);
    bench.run.Stop();
    // The loop has not run since Stop, so the signal must have been sent from within that call.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(bench.run.Result().outcome, RunOutcome::stopped);
    EXPECT_EQ(ResultLine(bench.run.Result()),
              QStringLiteral("stopped at line 3: stopped by the user at step 2, sleep 60"));
    // Nothing of the run comes after its end.
    bench.loop.RunUntil(bench.loop.Now() + 60s);
    // The 60 s reach past the moment at which the sleep would have ended. LoopStepClock books
    // calls and offers no way to take one back, so a wake-up booked for the sleep may still arrive
    // and must not finish the run a second time.
    EXPECT_EQ(finished.count(), 1);
}

TEST(Run, NoInstrumentToRunOn) {
    sim::Options outOfSearch;
    outOfSearch.baud = 38400;  // a rate the search never tries
    ProcedureBench bench(outOfSearch);
    const auto begun = bench.loop.Now();
    const RunResult& result = bench.Run("press(\"MENU\")");
    EXPECT_EQ(result.outcome, RunOutcome::couldNotRun);
    EXPECT_TRUE(
        result.message.startsWith(QStringLiteral("no instrument answered on COM1 within 40 s")))
        << result.message.toStdString();
    // Finish looks at the run every 100 ms, so it may return a little after the 40 s named in the
    // message. The bound of 41 s leaves room for that.
    EXPECT_LE(bench.loop.Now() - begun, 41s);
    // The press is never begun, so the run ends without a step on record.
    EXPECT_TRUE(result.steps.empty());
}

// The first step looks at the instrument's first screen, not at the search's.
TEST(Run, BeginsOnTheInstrumentsScreen) {
    ProcedureBench bench;
    // With a timeout of 0 the step cannot wait for a later screen. It passes only if the
    // measurement is on the display already when the procedure's first line runs.
    const RunResult& result = bench.Run("expect{row1 = pattern\"^PV \", timeout = 0}");
    EXPECT_EQ(result.outcome, RunOutcome::passed) << ResultLine(result).toStdString();
}

}  // namespace
