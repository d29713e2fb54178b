#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "procedure/lua_sandbox.h"
#include "procedure/run_result.h"
#include "procedure/screen_expectation.h"
#include "procedure/step_clock.h"
#include "session/panel_session.h"

struct lua_State;

namespace vantiro {
// The values a run's procedure finds in its table `params`, in the order given.
using ProcedureParams = std::vector<std::pair<std::string, std::string>>;

// One run of a procedure on one session: the procedure (Lua, in a
// LuaSandbox) is a coroutine on the session's thread. It runs until it
// presses or waits and then yields; the session's signals (a key sent, what
// the display shows) and the clock's time-outs resume it, through the event
// loop, never from inside a tick. So the link's ticks keep their time and
// whatever shows the panel goes on drawing while it runs.
//
// Before its first step a run waits for the link to reach the instrument:
// it cannot run when the port stays closed for kPortGiveUp, or no
// instrument answers within kInstrumentGiveUp.
//
// Each call of press, type, wait_for, expect, read, sleep and fail is a
// step, told as it starts and ends; a failed step ends the run (a pcall in
// the procedure does not catch it) and names the line, what was expected and
// both rows shown. Lua errors end it as failed too.
class ProcedureRun : public QObject {
    Q_OBJECT
public:
    struct Limits {
        LuaSandbox::Limits lua;
        StepClock::Time portGiveUp = std::chrono::seconds(8);
        StepClock::Time instrumentGiveUp = std::chrono::seconds(40);
        // A key not sent by then (the link lost the instrument) fails its press.
        StepClock::Time keyGiveUp = std::chrono::seconds(10);
    };
    static constexpr double kWaitForSeconds = 10;  // wait_for's time-out unless given
    static constexpr double kExpectSeconds = 3;    // expect's

    // Waits are kept by clock, which outlives the run.
    ProcedureRun(PanelSession& session, StepClock& clock, Limits limits, QObject* parent = nullptr);
    // On the system's clock.
    explicit ProcedureRun(PanelSession& session, QObject* parent = nullptr);
    ~ProcedureRun() override;

    // Runs the procedure's text; name is the file's, for messages. A text
    // that does not load ends the run at once (couldNotRun), told by
    // finished from the event loop as every end is.
    void Start(const std::string& text, const std::string& name, const ProcedureParams& params);
    // Ends the run where it is: the keys already sent stay sent.
    void Stop();

    bool Running() const { return result_.outcome == RunOutcome::running; }
    const RunResult& Result() const { return result_; }
    // The step that runs, if any; its line.
    const StepRecord* CurrentStep() const;
    StepClock::Time Elapsed() const;

signals:
    void stepStarted(const vantiro::StepRecord& step);
    void stepEnded(const vantiro::StepRecord& step);
    void noted(const QString& name, const QString& value);
    // What the procedure printed with print().
    void printed(const QString& text);
    void finished(const vantiro::RunResult& result);

private:
    enum class Wait { nothing, link, keys, screen, sleep, ended };
    // A call's outcome for the Lua binding: values, a yield, a Lua error.
    static constexpr int kYield = -1;
    static constexpr int kError = -2;
    template <int (ProcedureRun::*Call)(lua_State*)>
    static int Bound(lua_State* state);

    void Register();
    void SetParams(const ProcedureParams& params);
    // The calls the procedure makes.
    int Press(lua_State* state);
    int Type(lua_State* state);
    int WaitFor(lua_State* state);
    int Expect(lua_State* state);
    int Screen(lua_State* state);
    int NextScreen(lua_State* state);
    void PushScreen(lua_State* state) const;
    int Read(lua_State* state);
    int Note(lua_State* state);
    int Sleep(lua_State* state);
    int Fail(lua_State* state);
    int Pattern(lua_State* state);
    int Print(lua_State* state);

    int ArgumentError(std::string text);
    int ExpectationCall(lua_State* state, bool waitPastChanges);
    int ParseExpectation(lua_State* state, const char* call, ScreenExpectation* expectation);
    bool CanWait(lua_State* state, const char* call);
    void BeginStep(QString call);
    void EndStep(bool passed);
    // Waits, each with its own time-out; a newer wait makes the older one's
    // calls void.
    void WaitUntil(Wait wait, StepClock::Time deadline);
    void Later(std::function<void()> call);
    bool Matches(lua_State* state, const ScreenExpectation& expectation,
                 const DisplayReading& shown, std::string* error) const;
    static QString Shown(const ScreenExpectation& expectation, const DisplayReading& shown);

    void CheckLink(bool screenChanged);
    void Listen();
    void SendNextKey();
    void OnKeysSent();
    void OnDisplayChanged();
    void OnTimeOut();
    void ResumeWith(int values);
    // Ends the run; from inside a call of the procedure, once it has yielded.
    void Finish(RunOutcome outcome, QString message, int line);
    void StepFailed(QString why);
    QString LinkState() const;

    PanelSession& session_;
    std::unique_ptr<StepClock> ownClock_;
    StepClock& clock_;
    Limits limits_;
    std::unique_ptr<LuaSandbox> sandbox_;
    std::string chunkName_;
    RunResult result_;
    Wait wait_ = Wait::nothing;
    uint64_t waitSerial_ = 0;
    struct Key {
        char code;
        QString legend;
    };
    std::deque<Key> keysToSend_;
    QString keyInFlight_;
    bool typing_ = false;
    bool waitPastChanges_ = false;  // wait_for; expect looks at the next change only
    bool nextScreen_ = false;       // next_screen: any change of the rows
    bool linkWasDown_ = false;      // the run waited for the link, so waits for its first screen
    bool insideLua_ = false;
    struct End {
        RunOutcome outcome;
        QString message;
        int line;
    };
    std::optional<End> pendingEnd_;
    ScreenExpectation expectation_;
    DisplayReading expectedFrom_;  // what was shown when expect began
    std::string callError_;        // a Lua error a call raises, kept outside its frame
};

}  // namespace vantiro
