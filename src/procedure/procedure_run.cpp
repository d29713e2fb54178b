/*
 * Runs a Lua procedure against one panel session without blocking. The script runs as a coroutine:
 * a call that has to wait yields, WaitUntil records what is awaited, and a session signal or the
 * clock later leads to ResumeWith, which carries the script on to its next wait or its end.
 * waitSerial_ ties each queued callback to the wait it was made for, so that late ones do nothing.
 * Steps, notes and the outcome gather in result_, which Finish completes and sends out. An end
 * that comes up while Lua is running is parked in pendingEnd_ until Lua has returned.
 */
#include "procedure/procedure_run.h"

#include <lua.hpp>

#include <QStringList>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "procedure/event_loop_step_clock.h"
#include "procedure/key_legends.h"

namespace vantiro {
namespace {

// The registry's key of the metatable that marks a pattern"..." value.
const char kPatternKey = 0;

StepClock::Time Seconds(double seconds) {
    return std::chrono::duration_cast<StepClock::Time>(std::chrono::duration<double>(seconds));
}

QString SecondsText(double seconds) {
    return QString::number(seconds, 'g', 4);
}

// lua_tolstring turns a number on the stack into a string in place. That does no harm to an
// argument, but it must not be done to a key that lua_next still needs. A value that is neither
// string nor number gives an empty text.
QString FromLua(lua_State* state, int index) {
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

std::string StdFromLua(lua_State* state, int index) {
    std::size_t length = 0;
    const char* text = lua_tolstring(state, index, &length);
    return text ? std::string(text, length) : std::string();
}

// A pattern"..." value's text, if the value at index is one.
std::optional<std::string> PatternText(lua_State* state, int index) {
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack as it was.
    if (!lua_istable(state, index) || !lua_getmetatable(state, index)) return std::nullopt;
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kPatternKey);
    const bool isPattern = lua_rawequal(state, -1, -2) != 0;
    // Takes off both the metatable and the marker. With the stack back at its old height, a
    // relative index such as -1 points at the same value again below.
    lua_pop(state, 2);
    if (!isPattern) return std::nullopt;
    lua_rawgeti(state, index, 1);
    std::string text = StdFromLua(state, -1);
    lua_pop(state, 1);
    return text;
}

int PatternToString(lua_State* state) {
    const std::optional<std::string> text = PatternText(state, 1);
    const QByteArray shown =
        (QStringLiteral("pattern") + LuaQuoted(text.value_or(std::string()))).toUtf8();
    lua_pushlstring(state, shown.constData(), static_cast<std::size_t>(shown.size()));
    return 1;
}

}  // namespace

ProcedureRun::ProcedureRun(PanelSession& session, StepClock& clock, Limits limits, QObject* parent)
    : QObject(parent), session_(session), clock_(clock), limits_(limits) {
    Listen();
}

ProcedureRun::ProcedureRun(PanelSession& session, QObject* parent)
    : QObject(parent),
      session_(session),
      ownClock_(std::make_unique<EventLoopStepClock>()),
      clock_(*ownClock_),
      limits_() {
    Listen();
}

ProcedureRun::~ProcedureRun() = default;

// Told inside the session's tick: looked at once the tick is over.
void ProcedureRun::Listen() {
    connect(&session_, &PanelSession::keysSent, this, [this] {
        // Later ties the call to the present wait. If two changes come in one tick and the first
        // look resumes the script, the second look is void.
        if (wait_ == Wait::keys) Later([this] { OnKeysSent(); });
    });
    connect(&session_, &PanelSession::displayChanged, this, [this] {
        if (wait_ == Wait::screen || wait_ == Wait::link) Later([this] { OnDisplayChanged(); });
    });
    connect(&session_, &PanelSession::linkChanged, this, [this] {
        if (wait_ == Wait::link) Later([this] { CheckLink(false); });
    });
}

void ProcedureRun::Start(const std::string& text, const std::string& name,
                         const ProcedureParams& params) {
    result_ = {};
    result_.started = clock_.Now();
    chunkName_ = name;
    try {
        sandbox_ = std::make_unique<LuaSandbox>(limits_.lua);
    } catch (const std::runtime_error& error) {
        const QString why = QString::fromLocal8Bit(error.what());
        // The wait is set before Later is called, because WaitUntil raises the serial that Later
        // takes down; the other way round the call would be void. The failure is thus reported
        // from the clock like any other end.
        WaitUntil(Wait::ended, StepClock::Time::max());
        Later([this, why] { Finish(RunOutcome::couldNotRun, why, 0); });
        return;
    }
    Register();
    // Functions and params are put into the globals before the text is loaded and run, so the
    // script's first line can use them.
    SetParams(params);
    if (const std::string why = sandbox_->Load(text, name); !why.empty()) {
        const QString message = QStringLiteral("it does not load: ") + QString::fromUtf8(why);
        WaitUntil(Wait::ended, StepClock::Time::max());
        Later([this, message] { Finish(RunOutcome::couldNotRun, message, 0); });
        return;
    }
    // Two limits run side by side: this one for an instrument that does not answer, and the one
    // below for a port that does not open. Starting the script raises the serial and so voids
    // both.
    WaitUntil(Wait::link, result_.started + limits_.instrumentGiveUp);
    const uint64_t serial = waitSerial_;
    clock_.CallAt(result_.started + limits_.portGiveUp, [this, serial] {
        if (serial == waitSerial_) CheckLink(false);
    });
    // The link may be running already, in which case no signal would come to start the script.
    Later([this] { CheckLink(false); });
}

void ProcedureRun::Stop() {
    if (!Running()) return;
    const StepRecord* step = CurrentStep();
    // The place is put into words before Finish. The step under way is not closed, so the result
    // keeps it as not done.
    const QString where = step ? QStringLiteral("step %1, %2").arg(step->number).arg(step->call)
                               : QStringLiteral("before its first step");
    Finish(RunOutcome::stopped, QStringLiteral("stopped by the user at ") + where,
           step ? step->line : 0);
}

const StepRecord* ProcedureRun::CurrentStep() const {
    // Only the last step can be open. The pointer leads into the list that BeginStep appends to,
    // so it should not be kept across a new step.
    if (result_.steps.empty() || result_.steps.back().done) return nullptr;
    return &result_.steps.back();
}

StepClock::Time ProcedureRun::Elapsed() const {
    // Stands still once the run has ended.
    return (Running() ? clock_.Now() : result_.ended) - result_.started;
}

// Turns a member function into the plain function Lua can call. The run itself comes along as the
// closure's first upvalue. A member returns the number of values it pushed, or kYield or kError,
// and only this frame, which holds nothing that needs destroying, then leaves by a jump.
template <int (ProcedureRun::*Call)(lua_State*)>
int ProcedureRun::Bound(lua_State* state) {
    auto* run = static_cast<ProcedureRun*>(lua_touserdata(state, lua_upvalueindex(1)));
    const int values = (run->*Call)(state);
    // Both leave the call by a long jump: nothing of C++ may be on its way.
    if (values == kYield) return lua_yield(state, 0);
    if (values == kError) {
        // The text lives in a member rather than a local, since lua_error does not return and a
        // local string might not be destroyed.
        lua_pushlstring(state, run->callError_.data(), run->callError_.size());
        return lua_error(state);
    }
    return values;
}

void ProcedureRun::Register() {
    lua_State* state = sandbox_->Main();
    const luaL_Reg calls[] = {
        {"press", &Bound<&ProcedureRun::Press>},
        {"type", &Bound<&ProcedureRun::Type>},
        {"wait_for", &Bound<&ProcedureRun::WaitFor>},
        {"expect", &Bound<&ProcedureRun::Expect>},
        {"screen", &Bound<&ProcedureRun::Screen>},
        {"next_screen", &Bound<&ProcedureRun::NextScreen>},
        {"read", &Bound<&ProcedureRun::Read>},
        {"note", &Bound<&ProcedureRun::Note>},
        {"sleep", &Bound<&ProcedureRun::Sleep>},
        {"fail", &Bound<&ProcedureRun::Fail>},
        {"pattern", &Bound<&ProcedureRun::Pattern>},
        {"print", &Bound<&ProcedureRun::Print>},
    };
    for (const luaL_Reg& call : calls) {
        // Each function carries this pointer, so the run has to outlive the script's calls.
        lua_pushlightuserdata(state, this);
        lua_pushcclosure(state, call.func, 1);
        lua_setglobal(state, call.name);
    }
    lua_createtable(state, 0, 2);
    lua_pushcfunction(state, PatternToString);
    lua_setfield(state, -2, "__tostring");
    lua_pushliteral(state, "pattern");
    lua_setfield(state, -2, "__name");
    // The address of kPatternKey serves as the registry key: no other code can hold the same one
    // by accident. This also pops the table.
    lua_rawsetp(state, LUA_REGISTRYINDEX, &kPatternKey);
}

void ProcedureRun::SetParams(const ProcedureParams& params) {
    lua_State* state = sandbox_->Main();
    // The table exists even with no parameters, so params.x is nil rather than an error. Values
    // arrive as strings, and a script that wants to calculate with "12.5" converts it itself.
    lua_createtable(state, 0, static_cast<int>(params.size()));
    for (const auto& [name, value] : params) {
        lua_pushlstring(state, value.data(), value.size());
        lua_setfield(state, -2, name.c_str());
    }
    lua_setglobal(state, "params");
}

int ProcedureRun::ArgumentError(std::string text) {
    // For mistakes in how a call is written. The caller passes kError on to Bound, which raises
    // the text as a Lua error; StepFailed is the other way out, for a step the instrument did not
    // meet.
    callError_ = std::move(text);
    return kError;
}

// A call made where Lua cannot yield (inside a library's call back, such as
// a sort's comparison) cannot wait.
bool ProcedureRun::CanWait(lua_State* state, const char* call) {
    if (lua_isyieldable(state)) return true;
    callError_ = std::string(call) + " cannot wait here: it is called from inside a library call";
    return false;
}

void ProcedureRun::BeginStep(QString call) {
    StepRecord step;
    // Steps count from 1 in the order they begin.
    step.number = static_cast<int>(result_.steps.size()) + 1;
    step.line = sandbox_->CurrentLine();
    step.call = std::move(call);
    step.started = clock_.Now();
    result_.steps.push_back(step);
    emit stepStarted(result_.steps.back());
}

void ProcedureRun::EndStep(bool passed) {
    // Does nothing when no step is open, so the paths that end a run can call it without asking
    // first.
    if (result_.steps.empty() || result_.steps.back().done) return;
    StepRecord& step = result_.steps.back();
    step.ended = clock_.Now();
    step.done = true;
    step.passed = passed;
    step.shown = session_.Reading();
    emit stepEnded(step);
}

void ProcedureRun::StepFailed(QString why) {
    // The line is taken before EndStep, after which CurrentStep would find no open step.
    const StepRecord* step = CurrentStep();
    const int line = step ? step->line : sandbox_->CurrentLine();
    EndStep(false);
    Finish(RunOutcome::failed, std::move(why), line);
}

int ProcedureRun::Press(lua_State* state) {
    const int count = lua_gettop(state);
    if (count == 0)
        return ArgumentError("press: name at least one key (" + std::string(kKeyLegendList) + ")");
    std::deque<Key> keys;
    QStringList legends;
    // All keys are checked before the first is sent: one wrong name among several means that none
    // reaches the instrument. A number is refused even where it looks like a legend, as the type
    // has to be string.
    for (int index = 1; index <= count; ++index) {
        const std::optional<char> code = lua_type(state, index) == LUA_TSTRING
                                             ? KeyCodeOfLegend(StdFromLua(state, index))
                                             : std::nullopt;
        if (!code)
            return ArgumentError("press: there is no key " +
                                 LuaQuoted(StdFromLua(state, index)).toStdString() +
                                 "; the keys are " + std::string(kKeyLegendList));
        keys.push_back({*code, FromLua(state, index)});
        legends << FromLua(state, index);
    }
    // Asked before BeginStep, so a press that cannot wait leaves no step behind.
    if (!CanWait(state, "press")) return kError;
    BeginStep(QStringLiteral("press ") + legends.join(QLatin1Char(' ')));
    result_.steps.back().keys = legends.join(QLatin1Char(' '));
    keysToSend_ = std::move(keys);
    typing_ = false;
    SendNextKey();
    return kYield;
}

int ProcedureRun::Type(lua_State* state) {
    if (lua_type(state, 1) != LUA_TSTRING)
        return ArgumentError("type: give the text to type, such as type(\"12.5\")");
    const std::string text = StdFromLua(state, 1);
    std::deque<Key> keys;
    QStringList legends;
    // One character is one key: "12.5" makes four, shown in the step as "1 2 . 5". As with press,
    // a character that cannot be typed stops the call before anything is sent.
    for (const char character : text) {
        const std::optional<char> code = KeyCodeOfTyped(character);
        if (!code)
            return ArgumentError("type: " + LuaQuoted(std::string(1, character)).toStdString() +
                                 " is no key to type; type takes digits, \".\", \"-\" and \"+\"");
        keys.push_back({*code, QString(QLatin1Char(character))});
        legends << QString(QLatin1Char(character));
    }
    // Empty text is no step and no wait; it also keeps SendNextKey from taking a key out of an
    // empty queue.
    if (keys.empty()) return 0;
    if (!CanWait(state, "type")) return kError;
    BeginStep(QStringLiteral("type ") + LuaQuoted(text));
    result_.steps.back().keys = legends.join(QLatin1Char(' '));
    keysToSend_ = std::move(keys);
    typing_ = true;
    SendNextKey();
    return kYield;
}

// One key at a time, each once the one before it has gone: the link's own
// rules (a quiet line before each command) set the pace, and a click's
// command never replaces one of ours not yet sent.
void ProcedureRun::SendNextKey() {
    // Needs at least one key in the queue, which its three callers see to.
    const Key key = keysToSend_.front();
    keysToSend_.pop_front();
    keyInFlight_ = key.legend;
    if (typing_)
        session_.TypeKey(key.code);
    else
        session_.PressKey(key.code);
    // The time limit starts afresh with each key, so a long press call is not cut short as a
    // whole.
    WaitUntil(Wait::keys, clock_.Now() + limits_.keyGiveUp);
}

void ProcedureRun::OnKeysSent() {
    if (!keysToSend_.empty()) {
        SendNextKey();
        return;
    }
    // The step passes once its last key has gone; what the display makes of it is left to wait_for
    // or expect.
    EndStep(true);
    ResumeWith(0);
}

int ProcedureRun::WaitFor(lua_State* state) {
    return ExpectationCall(state, true);
}

int ProcedureRun::Expect(lua_State* state) {
    return ExpectationCall(state, false);
}

int ProcedureRun::ParseExpectation(lua_State* state, const char* call,
                                   ScreenExpectation* expectation) {
    const std::string name = call;
    if (!lua_istable(state, 1))
        return ArgumentError(name + " takes a table: " + name + "{row1 = \"...\", timeout = 5}");
    lua_pushnil(state);
    // lua_next needs the key left on the stack, so each round pops the value alone. The early
    // returns may leave both there, as an error ends the call anyway.
    while (lua_next(state, 1) != 0) {
        // A key that is not a string is named "?" without being converted: changing a number key
        // in place would confuse lua_next.
        const std::string key =
            lua_type(state, -2) == LUA_TSTRING ? StdFromLua(state, -2) : std::string("?");
        if (key == "row1" || key == "row2") {
            const int row = key == "row1" ? 0 : 1;
            if (lua_type(state, -1) == LUA_TSTRING)
                expectation->rows[row] = RowRule{StdFromLua(state, -1), false};
            else if (std::optional<std::string> pattern = PatternText(state, -1))
                expectation->rows[row] = RowRule{*pattern, true};
            else
                return ArgumentError(name + ": " + key + " takes a text or a pattern\"...\"");
        } else if (key == "cursor") {
            // The cursor rule has two layers: unset means it is not looked at, set but empty
            // (cursor = false) means that no cursor may be shown.
            if (lua_isboolean(state, -1) && !lua_toboolean(state, -1))
                expectation->cursor = std::optional<int>();
            else if (lua_isinteger(state, -1) && lua_tointeger(state, -1) >= 1 &&
                     lua_tointeger(state, -1) <= 20)
                expectation->cursor = static_cast<int>(lua_tointeger(state, -1));
            else
                return ArgumentError(name + ": cursor takes a column from 1 to 20, or false");
        } else if (key == "timeout") {
            const double seconds = lua_tonumber(state, -1);
            // Written as a negated >= so that NaN is refused too. The type test keeps out the
            // string "5", which lua_tonumber would take for a number.
            if (lua_type(state, -1) != LUA_TNUMBER || !(seconds >= 0) || seconds > 86400)
                return ArgumentError(name + ": timeout takes seconds, from 0 to 86400");
            expectation->timeoutSeconds = seconds;
        } else {
            return ArgumentError(name + ": there is no field " + key +
                                 " (row1, row2, cursor, timeout)");
        }
        lua_pop(state, 1);
    }
    // A table with a timeout alone would match any screen at once. Here cursor = false counts as
    // something to look for.
    if (!expectation->rows[0] && !expectation->rows[1] && !expectation->cursor)
        return ArgumentError(name + ": name what to look for: row1, row2 or cursor");
    return 0;
}

int ProcedureRun::ExpectationCall(lua_State* state, bool waitPastChanges) {
    const char* call = waitPastChanges ? "wait_for" : "expect";
    ScreenExpectation expectation;
    expectation.timeoutSeconds = waitPastChanges ? kWaitForSeconds : kExpectSeconds;
    if (ParseExpectation(state, call, &expectation) == kError) return kError;
    std::string error;
    // The screen is looked at straight away. A pattern that cannot be matched shows up here too,
    // as an error before any step is begun.
    const bool shown = Matches(state, expectation, session_.Reading(), &error);
    if (!error.empty()) return ArgumentError(std::string(call) + ": " + error);
    BeginStep(QString::fromLatin1(call) + QLatin1Char(' ') + Describe(expectation));
    // Already shown: the call returns without yielding, and so works even where the script cannot
    // wait.
    if (shown) {
        EndStep(true);
        return 0;
    }
    // The step has begun by now. If the Lua error ends the script, ResumeWith closes it as failed.
    if (!CanWait(state, call)) return kError;
    expectation_ = expectation;
    // The screen at the time of the call is what expect measures later changes against.
    expectedFrom_ = session_.Reading();
    waitPastChanges_ = waitPastChanges;
    nextScreen_ = false;
    WaitUntil(Wait::screen, clock_.Now() + Seconds(expectation.timeoutSeconds));
    return kYield;
}

bool ProcedureRun::Matches(lua_State* state, const ScreenExpectation& expectation,
                           const DisplayReading& shown, std::string* error) const {
    // A row that does not match does not end the loop, so a faulty pattern for the second row is
    // found even when the first row differs.
    bool all = true;
    for (int row = 0; row < 2; ++row) {
        if (!expectation.rows[row]) continue;
        const RowRule& rule = *expectation.rows[row];
        const std::string subject = ComparedRow(row == 0 ? shown.row1 : shown.row2);
        // Plain text has to equal the whole row; for a pattern the sandbox's Match decides
        // instead.
        bool matched = subject == rule.text;
        if (rule.pattern && !sandbox_->Match(state, subject, rule.text, &matched, nullptr, error))
            return false;
        all = all && matched;
    }
    if (expectation.cursor) {
        // Shifted to the script's columns: a reading of 4 meets cursor = 5. Two empty values are
        // equal, which is how cursor = false matches a screen without one.
        const std::optional<int> column =
            shown.cursor ? std::optional<int>(*shown.cursor + 1) : std::nullopt;
        all = all && column == *expectation.cursor;
    }
    return all;
}

QString ProcedureRun::Shown(const ScreenExpectation& expectation, const DisplayReading& shown) {
    QString text = QStringLiteral("row 1 %1, row 2 %2")
                       .arg(LuaQuoted(ComparedRow(shown.row1)), LuaQuoted(ComparedRow(shown.row2)));
    // The cursor is mentioned only if it was asked for, to keep the message to what mattered.
    if (expectation.cursor)
        text += shown.cursor ? QStringLiteral(", cursor %1").arg(*shown.cursor + 1)
                             : QStringLiteral(", no cursor");
    return text;
}

void ProcedureRun::OnDisplayChanged() {
    if (wait_ == Wait::link) {
        CheckLink(true);
        return;
    }
    const DisplayReading& shown = session_.Reading();
    if (nextScreen_) {
        // The signal may be looked at after the display has gone back to the screen it had at the
        // call; that is no next screen.
        if (shown == expectedFrom_) return;
        EndStep(true);
        // The table goes on the script's own stack, since ResumeWith hands values over from there
        // and they become what next_screen returns.
        PushScreen(sandbox_->Thread());
        ResumeWith(1);
        return;
    }
    std::string error;
    // The script's thread is suspended inside its call, so the matching is done on the main state.
    if (Matches(sandbox_->Main(), expectation_, shown, &error)) {
        EndStep(true);
        ResumeWith(0);
        return;
    }
    // wait_for lets other screens go by and fails only at its time limit.
    if (waitPastChanges_) return;
    // expect: a change of what it looks at, and it has not come.
    const bool looked = shown.row1 != expectedFrom_.row1 || shown.row2 != expectedFrom_.row2 ||
                        (expectation_.cursor && shown.cursor != expectedFrom_.cursor);
    // When only the cursor moved and the expectation does not name it, expect goes on waiting.
    if (!looked) return;
    StepFailed(QStringLiteral("expect %1: the display showed %2")
                   .arg(Describe(expectation_), Shown(expectation_, shown)));
}

int ProcedureRun::Screen(lua_State* state) {
    PushScreen(state);
    return 1;
}

// The rows as shown, at the display's full width, so that the cursor's
// column points into them.
void ProcedureRun::PushScreen(lua_State* state) const {
    const DisplayReading& shown = session_.Reading();
    const QByteArray row1 = shown.row1.toUtf8();
    const QByteArray row2 = shown.row2.toUtf8();
    lua_createtable(state, 0, 3);
    lua_pushlstring(state, row1.constData(), static_cast<std::size_t>(row1.size()));
    lua_setfield(state, -2, "row1");
    lua_pushlstring(state, row2.constData(), static_cast<std::size_t>(row2.size()));
    lua_setfield(state, -2, "row2");
    // Without a cursor the field is not set, so the script reads nil.
    if (shown.cursor) {
        lua_pushinteger(state, *shown.cursor + 1);
        lua_setfield(state, -2, "cursor");
    }
}

int ProcedureRun::NextScreen(lua_State* state) {
    // A wrong argument of any kind is turned into -1 and refused by the one range test below:
    // next_screen(5) and a timeout given as text end there, while next_screen() and next_screen{}
    // keep the default.
    double seconds = kExpectSeconds;
    if (lua_istable(state, 1)) {
        lua_getfield(state, 1, "timeout");
        if (!lua_isnil(state, -1))
            seconds = lua_type(state, -1) == LUA_TNUMBER ? lua_tonumber(state, -1) : -1;
        lua_pop(state, 1);
    } else if (!lua_isnone(state, 1)) {
        seconds = -1;
    }
    if (!(seconds >= 0) || seconds > 86400)
        return ArgumentError("next_screen: give its time-out as next_screen{timeout = 5}");
    if (!CanWait(state, "next_screen")) return kError;
    BeginStep(QStringLiteral("next_screen"));
    // Emptied so that nothing of an earlier expectation shows in the time-out message; only the
    // seconds are used.
    expectation_ = {};
    expectation_.timeoutSeconds = seconds;
    expectedFrom_ = session_.Reading();
    nextScreen_ = true;
    waitPastChanges_ = true;
    WaitUntil(Wait::screen, clock_.Now() + Seconds(seconds));
    return kYield;
}

int ProcedureRun::Read(lua_State* state) {
    // Anything but an integer becomes 0 and is refused with the other wrong rows.
    const lua_Integer row = lua_isinteger(state, 1) ? lua_tointeger(state, 1) : 0;
    if (row != 1 && row != 2) return ArgumentError("read: the row is 1 or 2");
    std::optional<std::string> pattern = PatternText(state, 2);
    if (!pattern && lua_type(state, 2) == LUA_TSTRING) pattern = StdFromLua(state, 2);
    if (!pattern) return ArgumentError("read: give a pattern, such as read(2, \"([%d.]+) s\")");
    const DisplayReading& shown = session_.Reading();
    const std::string subject = ComparedRow(row == 1 ? shown.row1 : shown.row2);
    bool matched = false;
    std::vector<std::string> captures;
    std::string error;
    // Read judges the screen as it stands and never waits. A faulty pattern is a Lua error before
    // the step begins; a row that does not match fails the step.
    if (!sandbox_->Match(state, subject, *pattern, &matched, &captures, &error))
        return ArgumentError("read: " + error);
    BeginStep(QStringLiteral("read %1 pattern%2").arg(row).arg(LuaQuoted(*pattern)));
    if (!matched) {
        StepFailed(QStringLiteral("read: row %1 shows %2, which does not match pattern%3")
                       .arg(row)
                       .arg(LuaQuoted(subject), LuaQuoted(*pattern)));
        // Lua is still running, so StepFailed has only parked the end. The yield leaves the
        // script, and ResumeWith then finishes the run instead of waiting.
        return kYield;
    }
    EndStep(true);
    // Captures come back as strings in their order: "([%d.]+) s" on a row "12.5 s" returns "12.5".
    for (const std::string& capture : captures)
        lua_pushlstring(state, capture.data(), capture.size());
    return static_cast<int>(captures.size());
}

int ProcedureRun::Note(lua_State* state) {
    if (lua_type(state, 1) != LUA_TSTRING) return ArgumentError("note: give a name and a value");
    const int type = lua_type(state, 2);
    if (type != LUA_TSTRING && type != LUA_TNUMBER && type != LUA_TBOOLEAN)
        return ArgumentError("note: the value is a text, a number or true or false");
    const QString name = FromLua(state, 1);
    // Booleans are put into words here because lua_tolstring gives nothing for them.
    const QString value = type == LUA_TBOOLEAN
                              ? QString::fromLatin1(lua_toboolean(state, 2) ? "true" : "false")
                              : FromLua(state, 2);
    bool replaced = false;
    // A name noted again keeps its place in the list and takes the new value, so a name stands
    // there once. Listeners hear of both.
    for (auto& [kept, keptValue] : result_.notes)
        if (kept == name) {
            keptValue = value;
            replaced = true;
        }
    if (!replaced) result_.notes.emplace_back(name, value);
    emit noted(name, value);
    return 0;
}

int ProcedureRun::Sleep(lua_State* state) {
    const double seconds = lua_tonumber(state, 1);
    if (lua_type(state, 1) != LUA_TNUMBER || !(seconds >= 0) || seconds > 86400)
        return ArgumentError("sleep: give seconds, from 0 to 86400");
    if (!CanWait(state, "sleep")) return kError;
    BeginStep(QStringLiteral("sleep ") + SecondsText(seconds));
    // For sleep the deadline is the success: OnTimeOut passes the step and resumes the script.
    WaitUntil(Wait::sleep, clock_.Now() + Seconds(seconds));
    return kYield;
}

int ProcedureRun::Fail(lua_State* state) {
    const QString text = lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNUMBER
                             ? FromLua(state, 1)
                             : QStringLiteral("the procedure failed");
    BeginStep(QStringLiteral("fail ") + LuaQuoted(text.toStdString()));
    // Parks the end as failed, as in Read. If the yield that follows is refused inside a library
    // call, the parked end still takes precedence over the Lua error that causes.
    StepFailed(text);
    return kYield;
}

int ProcedureRun::Pattern(lua_State* state) {
    if (lua_type(state, 1) != LUA_TSTRING)
        return ArgumentError("pattern: give a Lua pattern, such as pattern\"^%d+ kPa$\"");
    // The value is a table with the text at index 1, where PatternText looks for it, marked by the
    // shared metatable. The pattern itself is not tried out until a call uses it.
    lua_createtable(state, 1, 0);
    lua_pushvalue(state, 1);
    lua_rawseti(state, -2, 1);
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kPatternKey);
    lua_setmetatable(state, -2);
    return 1;
}

// As Lua's own print, but to whoever follows the run.
int ProcedureRun::Print(lua_State* state) {
    const int count = lua_gettop(state);
    for (int index = 1; index <= count; ++index) {
        // Goes through __tostring, so a pattern value prints as pattern"..." rather than as a
        // table's address.
        luaL_tolstring(state, index, nullptr);
        if (index < count) lua_pushliteral(state, "\t");
    }
    // Three values make five pieces with the two tabs between them. With none, lua_concat pushes
    // an empty string, so there is something to read below.
    lua_concat(state, count == 0 ? 0 : 2 * count - 1);
    emit printed(FromLua(state, -1));
    return 0;
}

void ProcedureRun::WaitUntil(Wait wait, StepClock::Time deadline) {
    wait_ = wait;
    // Each new wait voids the timers and queued calls of the one before, which is why nothing has
    // to be cancelled. The largest time means a wait without a deadline and sets no timer.
    const uint64_t serial = ++waitSerial_;
    if (deadline == StepClock::Time::max()) return;
    clock_.CallAt(deadline, [this, serial] {
        if (serial == waitSerial_) OnTimeOut();
    });
}

void ProcedureRun::Later(std::function<void()> call) {
    // Takes the serial without raising it: several calls may be queued for one wait, and the first
    // that moves the run on voids the others.
    const uint64_t serial = waitSerial_;
    clock_.CallAt(clock_.Now(), [this, serial, call = std::move(call)] {
        if (serial == waitSerial_) call();
    });
}

QString ProcedureRun::LinkState() const {
    const LinkStatus& status = session_.Status();
    if (!status.portOpen)
        return QStringLiteral("the port is not open (%1)")
            .arg(QString::fromLocal8Bit(status.whyNotOpen.c_str()));
    if (status.phase != LinkPhase::running)
        return QStringLiteral("the link is searching for the instrument");
    return QStringLiteral("the line was never quiet");
}

// A link that had to find the instrument first shows the search until the
// instrument's first screen comes, which the first step is to look at.
void ProcedureRun::CheckLink(bool screenChanged) {
    const LinkStatus& status = session_.Status();
    const bool running = status.portOpen && status.phase == LinkPhase::running;
    // Remembered once set: a link found running at the first look starts the script at once, but
    // one that was seen down also needs a display change while it runs, or the first step would
    // see the search screen.
    if (!running) linkWasDown_ = true;
    if (running && (!linkWasDown_ || screenChanged)) {
        ResumeWith(0);
        return;
    }
    const uint32_t port = session_.Link().ActiveSettings().port;
    // Asked at each look, not just when the port's timer fires. The >= lets that timer, due
    // exactly at the limit, pass the test.
    if (!status.portOpen && clock_.Now() - result_.started >= limits_.portGiveUp)
        Finish(
            RunOutcome::couldNotRun,
            QStringLiteral("COM%1 cannot be opened: %2 (given up after %3 s)")
                .arg(port)
                .arg(status.whyNotOpen.empty() ? QStringLiteral("it did not open")
                                               : QString::fromLocal8Bit(status.whyNotOpen.c_str()))
                .arg(std::chrono::duration_cast<std::chrono::seconds>(limits_.portGiveUp).count()),
            0);
}

void ProcedureRun::OnTimeOut() {
    // What a deadline means depends on the wait: no link means the procedure could not run, keys
    // or a screen overdue fail the step, and sleep simply ends.
    switch (wait_) {
        case Wait::link:
            Finish(
                RunOutcome::couldNotRun,
                QStringLiteral("no instrument answered on COM%1 within %2 s (%3)")
                    .arg(session_.Link().ActiveSettings().port)
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(limits_.instrumentGiveUp)
                             .count())
                    .arg(LinkState()),
                0);
            return;
        case Wait::keys:
            StepFailed(
                QStringLiteral("the key %1 was not sent within %2 s: %3")
                    .arg(keyInFlight_)
                    .arg(
                        std::chrono::duration_cast<std::chrono::seconds>(limits_.keyGiveUp).count())
                    .arg(LinkState()));
            return;
        case Wait::screen:
            if (nextScreen_) {
                StepFailed(QStringLiteral("next_screen: the display did not change within %1 s; it "
                                          "showed %2")
                               .arg(SecondsText(expectation_.timeoutSeconds),
                                    Shown(expectation_, session_.Reading())));
                return;
            }
            StepFailed(
                QStringLiteral("%1 %2: not shown within %3 s; the display showed %4")
                    .arg(waitPastChanges_ ? QStringLiteral("wait_for") : QStringLiteral("expect"),
                         Describe(expectation_), SecondsText(expectation_.timeoutSeconds),
                         Shown(expectation_, session_.Reading())));
            return;
        case Wait::sleep:
            EndStep(true);
            ResumeWith(0);
            return;
        case Wait::nothing:
        case Wait::ended: return;
    }
}

void ProcedureRun::ResumeWith(int values) {
    if (!Running()) return;
    // Voids what was left of the old wait before Lua runs. A call inside the script that has to
    // wait sets the next one, which is still in place when Resume returns.
    WaitUntil(Wait::nothing, StepClock::Time::max());
    insideLua_ = true;
    std::string error;
    const LuaSandbox::Outcome outcome = sandbox_->Resume(values, &error);
    insideLua_ = false;
    // Looked at before the outcome of Resume: fail and a failed read leave Lua by a yield, which
    // would otherwise be taken for a wait that nothing ends.
    if (pendingEnd_) {
        End end = std::move(*pendingEnd_);
        pendingEnd_.reset();
        Finish(end.outcome, std::move(end.message), end.line);
        return;
    }
    const int line = sandbox_->CurrentLine();
    switch (outcome) {
        case LuaSandbox::Outcome::yielded: return;
        case LuaSandbox::Outcome::finished: Finish(RunOutcome::passed, {}, 0); return;
        case LuaSandbox::Outcome::failed: {
            // Lua's message starts with where, which the result says already.
            QString message = QString::fromUtf8(error);
            const QString prefix =
                QStringLiteral("%1:%2: ").arg(QString::fromStdString(chunkName_)).arg(line);
            if (message.startsWith(prefix)) message.remove(0, prefix.size());
            // A step may still be open here, such as an expect that could not wait; without one
            // this does nothing.
            EndStep(false);
            Finish(RunOutcome::failed, message, line);
            return;
        }
        case LuaSandbox::Outcome::overBudget:
            EndStep(false);
            Finish(RunOutcome::failed,
                   QStringLiteral("stopped after %1 million Lua instructions without a step "
                                  "(a loop that never ends?)")
                       .arg(limits_.lua.instructions / 1'000'000),
                   line);
            return;
        // The limit is kept in bytes; the shift by 20 gives MiB, so 67108864 reads as 64.
        case LuaSandbox::Outcome::overMemory:
            EndStep(false);
            Finish(RunOutcome::failed,
                   QStringLiteral("stopped at its memory limit of %1 MiB")
                       .arg(limits_.lua.memoryBytes >> 20),
                   line);
            return;
    }
}

void ProcedureRun::Finish(RunOutcome outcome, QString message, int line) {
    if (!Running()) return;
    if (insideLua_) {
        // The first end counts: a later one during the same stretch of Lua does not replace it.
        // This also covers a listener that calls Stop from a signal sent while the script runs.
        if (!pendingEnd_) pendingEnd_ = End{outcome, std::move(message), line};
        return;
    }
    // Voids the remaining timers first, so none can act on a run that has ended. The signal goes
    // out last, when result_ is complete.
    WaitUntil(Wait::ended, StepClock::Time::max());
    result_.outcome = outcome;
    result_.message = std::move(message);
    result_.line = line;
    result_.ended = clock_.Now();
    emit finished(result_);
}

}  // namespace vantiro
