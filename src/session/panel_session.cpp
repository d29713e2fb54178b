#include "session/panel_session.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <utility>

#include "link/framing.h"
#include "platform/system_language.h"
#include "session/due_tick_drive.h"
#include "session/file_problem_texts.h"
#include "session/steady_drive_clock.h"
#include "settings/config_file.h"

namespace vantiro {

void PanelSession::RowsDisplay::SetRowText(DisplayRow row, const std::string& text) {
    std::string& kept = bytes[static_cast<int>(row)];
    // The mirror writes every row on every tick, mostly with what it held.
    if (kept == text) return;
    kept = text;
    changed = true;
}

PanelSession::PanelSession(std::string appDir, const TransportFactory& makeTransport,
                           QObject* parent)
    : PanelSession(std::move(appDir), makeTransport, nullptr, Waking::whenDue, parent) {}

PanelSession::PanelSession(std::string appDir, const TransportFactory& makeTransport, Waking waking,
                           QObject* parent)
    : PanelSession(std::move(appDir), makeTransport, nullptr, waking, parent) {}

PanelSession::PanelSession(std::string appDir, const TransportFactory& makeTransport,
                           DriveClock& clock, Waking waking, QObject* parent)
    : PanelSession(std::move(appDir), makeTransport, &clock, waking, parent) {}

PanelSession::PanelSession(std::string appDir, const TransportFactory& makeTransport,
                           DriveClock* clock, Waking waking, QObject* parent)
    : QObject(parent),
      appDir_(std::move(appDir)),
      ownClock_(clock ? nullptr : std::make_unique<SteadyDriveClock>()),
      clock_(clock ? *clock : *ownClock_),
      born_(clock_.Now()),
      transport_(makeTransport(appDir_)),
      gate_(*transport_),
      // A tick is traced at its own instant, however late the drive runs it.
      trace_([this] {
          return std::chrono::duration_cast<std::chrono::milliseconds>(drive_->Instant() - born_)
              .count();
      }),
      link_(gate_, rows_),
      reading_(DisplayReading::FromRows({}, {}, std::nullopt)),
      waking_(waking) {
    const TickDrive::Ticks ticks{[this] { RunTimer0(); }, [this] { RunTimer1(); }};
    if (waking != Waking::whenDue)
        drive_ = std::make_unique<EveryTickDrive>(clock_, gate_, ticks);
    else
        drive_ = std::make_unique<DueTickDrive>(clock_, gate_, ticks, link_,
                                                [this] { return ChangesToTell(); });
    link_.SetLanguage(IsChineseSystem() ? Language::chinese : Language::english);
    trace_.onWriteFailed = [this](const QString& reason) {
        ListenToLink();
        Problem(kTraceFailedText, trace_.Path(), reason);
    };
    // The rules of QT_LOGGING_RULES are known by now.
    ListenToLink();
    // What the port learns of its line comes between the ticks, or from
    // inside one while it reads: it is traced afterwards, in its own turn.
    transport_->SetNoteHandler([this](const std::string& note) {
        if (!trace_.Listening()) return;
        QMetaObject::invokeMethod(
            this, [this, note] { TracePortNote(note); }, Qt::QueuedConnection);
    });
}

PanelSession::~PanelSession() {
    transport_->SetNoteHandler({});
}

void PanelSession::Start(std::optional<uint32_t> port) {
    if (started_) return;
    started_ = true;
    LoadConfig(port);
    TellChanges();
    if (waking_ != Waking::byHand) drive_->Start();
}

void PanelSession::LoadConfig(std::optional<uint32_t> port) {
    LineSettings activeSettings;  // filled from savedSettings, brought into range
    std::string damage;
    vantiro::LoadConfig(appDir_, savedSettings_, activeSettings, &damage);
    if (!damage.empty()) std::fprintf(stderr, "vantiro: %s\n", damage.c_str());
    if (port) activeSettings.port = *port;
    link_.SetActiveSettings(activeSettings);
    link_.OpenPort();
}

bool PanelSession::Finish() {
    BetweenTicks([this] {
        if (link_.PortOpen()) link_.ClosePort();
    });
    std::string why;
    if (SaveConfig(appDir_, savedSettings_, &why)) {
        saveProblem_.clear();
        return true;
    }
    saveProblem_ =
        QString::fromLatin1(kSettingsFailedText)
            .arg(QDir::toNativeSeparators(QFile::decodeName(ConfigPath(appDir_).c_str())),
                 QString::fromLocal8Bit(why.c_str()));
    std::fprintf(stderr, "vantiro: %s\n", saveProblem_.toLocal8Bit().constData());
    return false;
}

void PanelSession::PressKey(char code) {
    BetweenTicks([&] {
        link_.QueueCommand(KeyCommand(code));
        keysWaiting_ = true;
    });
    emit keyPressed(code);
}

bool PanelSession::TypeKey(char code) {
    const bool taken = BetweenTicks([&] {
        const bool queued = link_.TypeKey(KeyCommand(code));
        keysWaiting_ = keysWaiting_ || queued;
        return queued;
    });
    if (taken) emit keyPressed(code);
    return taken;
}

void PanelSession::SwitchLanguage(Language language) {
    BetweenTicks([&] {
        link_.QueueCommand(std::string(language == Language::chinese ? Command::SwitchToChinese
                                                                     : Command::SwitchToEnglish));
        link_.SetLanguage(language);
    });
}

void PanelSession::AskFor9600() {
    BetweenTicks([this] {
        link_.QueueCommand(std::string(Command::Set9600));
        // Stored for the next start only; the link stays on the port in use.
        savedSettings_ = {1, 9600, 0, 8, 1, savedSettings_.keySound};
        link_.OpenPort();
    });
}

void PanelSession::HoldPortForSetup() {
    BetweenTicks([this] { link_.ClosePort(); });
}

void PanelSession::FinishSetup(const SettingsRecord& settings, uint32_t portInUse) {
    BetweenTicks([&] {
        savedSettings_ = settings;
        link_.SetPort(portInUse);
        link_.OpenPort();
    });
}

bool PanelSession::StartTrace(const QString& path) {
    QString reason;
    const bool open = trace_.Open(path, &reason);
    if (!open) Problem(kTraceFailedText, path, reason);
    if (open && IsDemo()) trace_.Note(demoNote_);
    ListenToLink();
    return open;
}

void PanelSession::StopTrace() {
    trace_.Close();
    ListenToLink();
}

bool PanelSession::StartRecording(const QString& path) {
    QString reason;
    if (!recorder_.Open(path, &reason)) {
        Problem(kRecordFailedText, path, reason);
        return false;
    }
    // A demo's recording says so first, in the place of a row 1. What the
    // display shows now is the first record after that; before the start it
    // shows nothing yet, and the start's first rows are the first record.
    const QDateTime now = QDateTime::currentDateTime();
    if ((IsDemo() && !recorder_.Record({demoNote_, QString(), std::nullopt}, now, &reason)) ||
        (started_ && !recorder_.Record(reading_, values_, now, &reason))) {
        Problem(kRecordFailedText, path, reason);
        return false;
    }
    return true;
}

void PanelSession::StopRecording() {
    recorder_.Close();
}

// By hand, a tick reads whatever the port holds when it runs.
void PanelSession::Timer0Timer() {
    gate_.Admit();
    RunTimer0();
}

void PanelSession::Timer1Timer() {
    RunTimer1();
}

void PanelSession::RunTimer0() {
    link_.Timer0Timer();
}

// The display is written at the supervisor's tick, so that is when it changes.
void PanelSession::RunTimer1() {
    link_.Timer1Timer();
    TellChanges();
}

void PanelSession::TellChanges() {
    // What shows while keys wait to go, and for a while after, may be their doing.
    if (keysWaiting_)
        screens_.KeyPressed();
    else
        screens_.Tick();
    const bool rowsMoved = std::exchange(rows_.changed, false);
    if (rowsMoved) emit rowsChanged(rows_.bytes);
    // The cursor shows only while the link is running, so what is shown can
    // change with the phase even when no row's bytes do. The rows are read
    // afresh only when one of the two may have changed: most ticks change
    // neither.
    if (rowsMoved || ShownCursor() != reading_.cursor) TellReading(ShownReading());
    // Every tick, so that it knows how long each value stood.
    trend_.Take(values_);
    emit trendTaken();
    if (LinkStatus status = CurrentStatus(); status != status_) {
        status_ = std::move(status);
        emit linkChanged(status_);
    }
    if (keysWaiting_ && !link_.CommandPending() && link_.TypedKeysWaiting() == 0) {
        keysWaiting_ = false;
        emit keysSent();
    }
}

// What the reply scanner, a press or a refused opening changed between
// supervisor ticks is told at the next one.
bool PanelSession::ChangesToTell() const {
    return rows_.changed || ShownCursor() != reading_.cursor || CurrentStatus() != status_;
}

DisplayReading PanelSession::ShownReading() const {
    const auto bytes = [this](int row) {
        const std::string& text = rows_.bytes[row];
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    };
    return DisplayReading::FromRows(bytes(0), bytes(1), ShownCursor());
}

std::optional<int> PanelSession::ShownCursor() const {
    const uint32_t column = link_.CursorColumn();
    if (link_.PortOpen() && link_.Supervisor().linkPhase() == LinkPhase::running &&
        column < kNoCursor)
        return static_cast<int>(column);
    return std::nullopt;
}

void PanelSession::TellReading(DisplayReading now) {
    if (now == reading_) return;
    reading_ = std::move(now);
    // Only the running link mirrors the instrument; otherwise the panel's
    // own texts show.
    const bool mirrored = link_.PortOpen() && link_.Supervisor().linkPhase() == LinkPhase::running;
    values_ = screens_.Values(reading_, mirrored);
    if (recorder_.Recording()) {
        const QString path = recorder_.Path();
        QString reason;
        if (!recorder_.Record(reading_, values_, QDateTime::currentDateTime(), &reason))
            Problem(kRecordFailedText, path, reason);
    }
    emit displayChanged(reading_);
}

std::string PanelSession::PortDescription() const {
    return transport_ ? transport_->Description() : std::string();
}

LinkStatus PanelSession::CurrentStatus() const {
    const PortProblem& problem = link_.PortNotOpenProblem();
    return {link_.Supervisor().linkPhase(), link_.PortOpen(), problem.text, problem.kind,
            problem.subject};
}

// Stamped after the ticks whose instants have passed, so that the trace
// stays in the order of its instants.
void PanelSession::TracePortNote(const std::string& note) {
    if (!trace_.Listening()) return;
    BetweenTicks([&] {
        trace_.Note(
            QStringLiteral("COM%1: %2")
                .arg(QString::number(transport_->PortNo()), QString::fromLocal8Bit(note.c_str())));
    });
}

void PanelSession::ListenToLink() {
    listener_.SetTracing(trace_.Listening());
    link_.SetObserver(&listener_);
}

// Named where the user who started the program reads, and to whatever shows
// the panel once the tick that found it is over: a modal box opened inside
// a tick would hold the link until it is closed.
void PanelSession::Problem(const char* text, const QString& path, const QString& reason) {
    const QString line = QString::fromLatin1(text).arg(QDir::toNativeSeparators(path), reason);
    std::fprintf(stderr, "vantiro: %s\n", line.toLocal8Bit().constData());
    QMetaObject::invokeMethod(
        this, [this, line] { emit fileFailed(line); }, Qt::QueuedConnection);
}

}  // namespace vantiro
