/*
 * Listens to one panel session and builds the text of a Lua procedure from it. A key is held in
 * pressed_ until the display has settled or the longest wait has passed; WriteSettledScreen then
 * writes the held keys as one press line and the current screen as a wait_for line. Timers on the
 * clock are not cancelled: each remembers the serial it was set under and does nothing if that has
 * moved on. Start has to come before anything is recorded, and Stop returns the finished text.
 */
#include "procedure/procedure_recorder.h"

#include <QDateTime>
#include <QRegularExpression>

#include "procedure/event_loop_step_clock.h"
#include "procedure/key_legends.h"
#include "procedure/screen_expectation.h"
#include "session/display_values.h"

namespace vantiro {
namespace {

// A Lua pattern that takes exactly the text.
QString Escaped(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        // These characters have a meaning in Lua patterns; a percent sign before one makes it
        // literal, so "5%" becomes "5%%".
        if (QStringLiteral("^$()%.[]*+-?").contains(c)) escaped += QLatin1Char('%');
        escaped += c;
    }
    return escaped;
}

// A row of a screen of measured values as a pattern: each number (with
// dashes and overflow marks, which stand in for one) takes any number, a bar
// graph any filling, and a run of spaces any run, since a longer number
// moves what follows it.
QString MeasuredRowPattern(const QString& row) {
    const QString trimmed = row.trimmed();
    static const QRegularExpression kBar(QStringLiteral("^\\[[^\\]]*\\]$"));
    // A row that is one bracketed bar from end to end keeps only its brackets, whatever stands
    // between them.
    if (kBar.match(trimmed).hasMatch()) return QStringLiteral("^%[.*%]$");
    static const QRegularExpression kToken(
        QStringLiteral("[-+]?\\d+(?:\\.\\d+)?|-{2,}|\\*{2,}| +"));
    QString pattern = QStringLiteral("^");
    qsizetype at = 0;
    // Text between tokens is escaped and kept, tokens become classes: "12.5 kPa" gives
    // "^[%-+%d.*]+%s+kPa$", which takes "----  kPa" as well.
    for (auto match = kToken.globalMatch(trimmed); match.hasNext();) {
        const QRegularExpressionMatch token = match.next();
        pattern += Escaped(trimmed.mid(at, token.capturedStart() - at));
        pattern += token.captured().startsWith(QLatin1Char(' ')) ? QStringLiteral("%s+")
                                                                 : QStringLiteral("[%-+%d.*]+");
        at = token.capturedEnd();
    }
    return pattern + Escaped(trimmed.mid(at)) + QLatin1Char('$');
}

}  // namespace

ProcedureRecorder::ProcedureRecorder(PanelSession& session, StepClock& clock, QObject* parent)
    : QObject(parent), session_(session), clock_(clock) {
    Listen();
}

ProcedureRecorder::ProcedureRecorder(PanelSession& session, QObject* parent)
    : QObject(parent),
      session_(session),
      ownClock_(std::make_unique<EventLoopStepClock>()),
      clock_(*ownClock_) {
    Listen();
}

ProcedureRecorder::~ProcedureRecorder() = default;

void ProcedureRecorder::Listen() {
    connect(&session_, &PanelSession::keyPressed, this, &ProcedureRecorder::OnKey);
    connect(&session_, &PanelSession::displayChanged, this, &ProcedureRecorder::OnDisplayChanged);
}

QString ProcedureRecorder::WaitForLine(const DisplayReading& shown) {
    // One measured value on the screen turns both rows into patterns, since the test covers the
    // whole reading.
    const bool measured = !DisplayValues(shown).empty();
    QStringList fields;
    for (const QString* row : {&shown.row1, &shown.row2}) {
        const QString name = row == &shown.row1 ? QStringLiteral("row1") : QStringLiteral("row2");
        if (measured)
            fields << name + QStringLiteral(" = pattern") +
                          LuaQuoted(MeasuredRowPattern(*row).toStdString());
        else
            fields << name + QStringLiteral(" = ") + LuaQuoted(ComparedRow(*row));
    }
    // The reading counts columns from 0, the procedure from 1. With no cursor shown the field is
    // left out, so a replay does not look at it.
    if (shown.cursor) fields << QStringLiteral("cursor = %1").arg(*shown.cursor + 1);
    return QStringLiteral("wait_for{") + fields.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void ProcedureRecorder::Start() {
    recording_ = true;
    keys_ = 0;
    pressed_.clear();
    screenDue_ = false;
    lines_ = {QStringLiteral("-- Recorded with Vantiro on %1 from COM%2.")
                  .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                  .arg(session_.Link().ActiveSettings().port),
              QStringLiteral("-- Each key as press; after it, the screen the display settled on."),
              WaitForLine(session_.Reading())};
}

QString ProcedureRecorder::Stop() {
    if (!recording_) return {};
    // Keys whose screen is still due are written now; this has to happen while the pending state
    // still stands.
    if (!pressed_.isEmpty() || screenDue_) WriteSettledScreen();
    recording_ = false;
    // Raising both serials voids timers still on the clock, so they cannot write into a recording
    // started later.
    ++serial_;
    ++keySerial_;
    return lines_.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void ProcedureRecorder::OnKey(char code) {
    if (!recording_) return;
    const std::string legend = LegendOfKeyCode(code);
    // A code without a legend could not be written as a press, so it is neither recorded nor
    // counted.
    if (legend.empty()) return;
    pressed_ << LuaQuoted(legend);
    ++keys_;
    screenDue_ = true;
    // The settling counts from the display's first change after the key;
    // a key that changes nothing is written after the longest wait.
    ++serial_;
    // With a first key at 0 ms and a second at 500 ms, the first key's timer finds a newer serial
    // at 3000 ms and does nothing; the second's, at 3500 ms, writes both keys unless the display
    // settled before.
    const uint64_t key = ++keySerial_;
    clock_.CallAt(clock_.Now() + kLongestSettle, [this, key] {
        if (key == keySerial_ && recording_ && screenDue_) WriteSettledScreen();
    });
}

// Each change starts the settling afresh.
void ProcedureRecorder::OnDisplayChanged() {
    if (!recording_ || !screenDue_) return;
    const uint64_t serial = ++serial_;
    clock_.CallAt(clock_.Now() + kSettle, [this, serial] {
        if (serial == serial_ && recording_ && screenDue_) WriteSettledScreen();
    });
}

void ProcedureRecorder::WriteSettledScreen() {
    if (!pressed_.isEmpty())
        lines_ << QStringLiteral("press(") + pressed_.join(QStringLiteral(", ")) + QLatin1Char(')');
    pressed_.clear();
    lines_ << WaitForLine(session_.Reading());
    // Closes the step: later changes and the key's remaining timer find nothing due until the next
    // key.
    screenDue_ = false;
}

}  // namespace vantiro
