#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "procedure/step_clock.h"
#include "session/display_reading.h"
#include "session/panel_session.h"

namespace vantiro {
// Writes the user's steps on one session as a procedure: each key clicked
// or typed as press (the keys pressed before the display settles in one
// call), and once the display has settled after them, the screen it
// settled on as wait_for. What the instrument changes by itself is not
// written as the value seen: on a screen of measured values every number
// is written as a pattern that takes any number, and a bar graph as one
// that takes any filling. The procedure opens with the screen shown when
// the recording began, so that a replay starts from the same place.
class ProcedureRecorder : public QObject {
    Q_OBJECT
public:
    // The display counts as settled once it has shown the same for this long.
    static constexpr std::chrono::milliseconds kSettle{1200};
    // A screen that changes by itself (a measurement) never settles: it is
    // written this long after the key.
    static constexpr std::chrono::milliseconds kLongestSettle{3000};

    ProcedureRecorder(PanelSession& session, StepClock& clock, QObject* parent = nullptr);
    // On the system's clock.
    explicit ProcedureRecorder(PanelSession& session, QObject* parent = nullptr);
    ~ProcedureRecorder() override;

    void Start();
    // The procedure as recorded so far, with the screen shown now if keys
    // were pressed since the last one written.
    QString Stop();
    bool Recording() const { return recording_; }
    int KeysRecorded() const { return keys_; }

    // The wait_for that a screen is written as.
    static QString WaitForLine(const DisplayReading& shown);

private:
    void Listen();
    void OnKey(char code);
    void OnDisplayChanged();
    void WriteSettledScreen();

    PanelSession& session_;
    std::unique_ptr<StepClock> ownClock_;
    StepClock& clock_;
    bool recording_ = false;
    QStringList lines_;
    QStringList pressed_;  // keys not yet written
    bool screenDue_ = false;
    uint64_t serial_ = 0;     // a newer change makes an older settling void
    uint64_t keySerial_ = 0;  // a newer key makes an older key's longest wait void
    int keys_ = 0;
};

}  // namespace vantiro
