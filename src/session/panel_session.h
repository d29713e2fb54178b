#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/device_link.h"
#include "link/transport.h"
#include "session/arrival_gate.h"
#include "session/display_reading.h"
#include "session/display_recorder.h"
#include "session/drive_clock.h"
#include "session/line_trace.h"
#include "session/link_listener.h"
#include "session/link_status.h"
#include "session/measurement_screens.h"
#include "session/tick_drive.h"
#include "session/trend_store.h"
#include "settings/settings_record.h"

namespace vantiro {
// Makes the transport the session's ports are opened through, given the
// program's folder, where "COMn" entries name what port n opens.
using TransportFactory = std::function<std::unique_ptr<Transport>(const std::string& portDir)>;

// The bytes of the panel's three display rows as the link last wrote them:
// row 1, row 2 and the cursor row over row 2.
using DisplayRows = std::array<std::string, 3>;

// One panel's session with its instrument: the link and what drives its two
// ticks, the stored settings, the line trace and the display's recording.
// It knows no widget: whatever shows the panel listens to its signals and
// hands it the user's presses.
//
// After each tick it tells what changed, once: the rows' bytes (the cursor's
// blinking included), what the display shows (decoded; blinking is no
// change), and the link's state.
//
// Its drive wakes only when a tick is due (DueTickDrive) and runs the ticks
// between late, in order; anything from outside that changes the link (a
// press, the setup dialog) first has the ticks whose time has passed run.
class PanelSession : public QObject {
    Q_OBJECT
public:
    // byHand: nothing wakes the session; whoever made it runs every tick
    // (Timer0Timer, Timer1Timer), as a test does.
    enum class Waking { whenDue, everyTick, byHand };

    // appDir holds Vantiro.cfg and the "COMn" entries.
    PanelSession(std::string appDir, const TransportFactory& makeTransport,
                 QObject* parent = nullptr);
    // On the system's clock, with the drive that wakes as asked.
    PanelSession(std::string appDir, const TransportFactory& makeTransport, Waking waking,
                 QObject* parent = nullptr);
    // The ticks kept by clock, the trace's times too, with the drive that
    // wakes as asked: a test's choice.
    PanelSession(std::string appDir, const TransportFactory& makeTransport, DriveClock& clock,
                 Waking waking, QObject* parent = nullptr);
    ~PanelSession() override;

    // The program's start: reads Vantiro.cfg (defaults when it is missing or
    // short), opens the port and starts the ticks. Once only.
    // port (1..8): that one instead of the stored one, which stays stored.
    void Start(std::optional<uint32_t> port = std::nullopt);
    // The program's end: closes the port if it is open and writes Vantiro.cfg,
    // changed or not. False when the file could not be written: standard
    // error is told, and SaveProblem() names the file and the reason.
    bool Finish();
    const QString& SaveProblem() const { return saveProblem_; }

    const std::string& AppDir() const { return appDir_; }
    const DeviceLink& Link() const { return link_; }
    const SettingsRecord& SavedSettings() const { return savedSettings_; }
    const DisplayRows& Rows() const { return rows_.bytes; }
    // What the display shows now.
    const DisplayReading& Reading() const { return reading_; }
    const LinkStatus& Status() const { return status_; }
    // What the port reaches, for people: the device and the adapter behind
    // it, or the address; empty when there is nothing to add to "COMn".
    std::string PortDescription() const;
    Language UiLanguage() const { return link_.UiLanguage(); }

    // A panel key clicked: its command replaces whatever waits to be sent.
    void PressKey(char code);
    // A panel key typed on the PC's keyboard: it waits behind the keys typed
    // before it. False when too many wait and it is dropped.
    bool TypeKey(char code);
    // The En and Cn buttons: the panel's texts and the instrument's display.
    void SwitchLanguage(Language language);
    // The 96 button: the instrument is asked to go to 9600 baud, and COM1 at
    // 9600 baud, no parity, 8 data bits is stored for the next start.
    void AskFor9600();
    // The setup dialog holds the port closed while it is open; the link goes
    // on meanwhile. Finishing it stores the dialog's settings and opens the
    // port in use afresh, however the dialog was closed.
    void HoldPortForSetup();
    void FinishSetup(const SettingsRecord& settings, uint32_t portInUse);

    // A demonstration on a simulated instrument: every trace and recording
    // started from then on opens with note, so that neither is taken for a
    // real instrument's. Before whatever shows the panel is built: it asks
    // IsDemo() to say so too.
    void MarkAsDemo(const QString& note) { demoNote_ = note; }
    bool IsDemo() const { return !demoNote_.isEmpty(); }

    // The line trace and the display's recording append to a file ("-" for
    // standard error, for the trace). A file that cannot be opened or
    // written is named on standard error and in fileFailed; false then.
    bool StartTrace(const QString& path);
    void StopTrace();
    bool Tracing() const { return trace_.Writing(); }
    bool StartRecording(const QString& path);
    void StopRecording();
    bool Recording() const { return recorder_.Recording(); }

    // The display's values over the last day, for a trend. It is told what
    // the display shows at every tick, whether or not a window shows it.
    TrendStore& Trend() { return trend_; }

    // The link's two ticks (every 40 and 100 ms), for a session that wakes
    // by hand; any other session's drive runs them itself.
    void Timer0Timer();
    void Timer1Timer();

signals:
    // Any row's bytes changed (the cursor's blinking included): draw them.
    void rowsChanged(const DisplayRows& rows);
    // What the display shows changed; told once per change.
    void displayChanged(const DisplayReading& reading);
    void linkChanged(const LinkStatus& status);
    // Every key pressed or typed has gone to the instrument: none waits to
    // be sent. Told after the tick that sent the last one.
    void keysSent();
    // A key clicked or typed (and taken), by its command's code: what a
    // recording of the user's steps writes.
    void keyPressed(char code);
    // The trend was told what the display shows: at every supervisor tick,
    // however late the drive runs it. What draws the trend redraws on it
    // rather than waking on its own.
    void trendTaken();
    // A trace or recording file could not be opened or written: the text
    // names the file and the reason. Told after the tick that found it,
    // never from inside one.
    void fileFailed(const QString& text);

private:
    // The link's display: rows kept as bytes, marked when one changes.
    struct RowsDisplay : LcdDisplay {
        DisplayRows bytes;
        bool changed = false;
        void SetRowText(DisplayRow row, const std::string& text) override;
    };

    // Without a clock, on the system's own.
    PanelSession(std::string appDir, const TransportFactory& makeTransport, DriveClock* clock,
                 Waking waking, QObject* parent);
    void RunTimer0();
    void RunTimer1();
    void TellChanges();
    bool ChangesToTell() const;
    DisplayReading ShownReading() const;
    std::optional<int> ShownCursor() const;
    LinkStatus CurrentStatus() const;
    // Records and tells what is shown when it differs from what was.
    void TellReading(DisplayReading now);
    void ListenToLink();
    // A change from outside the ticks: it comes after the ticks whose time
    // has passed, and may make one due sooner than the drive was to wake.
    template <typename Change>
    auto BetweenTicks(Change change) {
        drive_->CatchUp();
        struct Replan {
            TickDrive& drive;
            ~Replan() { drive.Replan(); }
        } replan{*drive_};
        return change();
    }
    void TracePortNote(const std::string& note);
    void Problem(const char* text, const QString& path, const QString& reason);
    void LoadConfig(std::optional<uint32_t> port);

    std::string appDir_;
    std::unique_ptr<DriveClock> ownClock_;  // when no clock was given
    DriveClock& clock_;
    DriveClock::Time born_;
    std::unique_ptr<Transport> transport_;
    // The link reads only what the drive lets through.
    ArrivalGate gate_;
    RowsDisplay rows_;
    // The link tells the trace, so that outlives it.
    LineTrace trace_;
    LinkListener listener_{trace_};
    DisplayRecorder recorder_;
    TrendStore trend_;
    MeasurementScreens screens_;
    std::vector<DisplayValue> values_;  // of what the display shows, if a measurement
    DeviceLink link_;
    SettingsRecord savedSettings_;
    DisplayReading reading_;
    LinkStatus status_;
    // Never started when the session wakes by hand: the link then stands
    // at the clock's instant.
    std::unique_ptr<TickDrive> drive_;
    Waking waking_;
    QString demoNote_;
    QString saveProblem_;
    bool started_ = false;
    bool keysWaiting_ = false;  // pressed or typed, not yet all sent
};

}  // namespace vantiro
