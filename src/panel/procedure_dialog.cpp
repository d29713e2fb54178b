/*
 * Runs one procedure file at a time against the session, shows how it goes and files the outcome.
 * StartRun reads the file, makes a ProcedureRun and connects its signals; steps, printed lines and
 * a timer then feed the view, until the finished signal leads to ShowResult and from there to
 * File. The text, path, parameters and start time are kept from the start to the filing, so the
 * record tells what was run even if the file or the edits have changed since. runningChanged tells
 * others when a run begins and ends.
 */
#include "panel/procedure_dialog.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>

#include "panel/procedure_texts.h"
#include "procedure/audit_trail.h"
#include "procedure/run_filing.h"

namespace vantiro {
namespace {

// One decimal: 1500 ms reads "1.5".
QString SecondsText(StepClock::Time time) {
    return QString::number(std::chrono::duration<double>(time).count(), 'f', 1);
}

}  // namespace

ProcedureDialog::ProcedureDialog(PanelSession& session, Language language, QWidget* parent)
    : QDialog(parent), session_(session), language_(language) {
    setObjectName(QStringLiteral("procedureDialog"));
    // The menu's text serves as the title without its ellipsis, which is the single character
    // U+2026; three full stops would stay.
    setWindowTitle(Shown(kRunProcedureText, language).remove(QChar(0x2026)));
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("procedureFileEdit"));
    auto* chooseButton = new QPushButton(Shown(kChooseText, language), this);
    chooseButton->setObjectName(QStringLiteral("chooseButton"));
    paramsEdit_ = new QPlainTextEdit(this);
    paramsEdit_->setObjectName(QStringLiteral("paramsEdit"));
    paramsEdit_->setAccessibleName(Shown(kParamsText, language));
    paramsEdit_->setMaximumHeight(90);
    reportFolderEdit_ = new QLineEdit(this);
    reportFolderEdit_->setObjectName(QStringLiteral("reportFolderEdit"));
    reportFolderEdit_->setAccessibleName(Shown(kReportFolderText, language));
    runButton_ = new QPushButton(Shown(kRunText, language), this);
    runButton_->setObjectName(QStringLiteral("runButton"));
    stopButton_ = new QPushButton(Shown(kStopText, language), this);
    stopButton_->setObjectName(QStringLiteral("stopButton"));
    // Run and Stop are enabled in turn: StartRun and ShowResult swap them, and both must change
    // together.
    stopButton_->setEnabled(false);
    progressLabel_ = new QLabel(this);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    progressLabel_->setWordWrap(true);
    resultView_ = new QPlainTextEdit(this);
    resultView_->setObjectName(QStringLiteral("resultView"));
    resultView_->setReadOnly(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(Shown(kProcedureFileText, language), this));
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(chooseButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(runButton_);
    buttons->addWidget(stopButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(new QLabel(Shown(kParamsText, language), this));
    layout->addWidget(paramsEdit_);
    layout->addWidget(new QLabel(Shown(kReportFolderText, language), this));
    layout->addWidget(reportFolderEdit_);
    layout->addLayout(buttons);
    layout->addWidget(progressLabel_);
    layout->addWidget(resultView_, 1);
    resize(520, 420);

    connect(chooseButton, &QPushButton::clicked, this, &ProcedureDialog::onChooseClicked);
    connect(runButton_, &QPushButton::clicked, this, &ProcedureDialog::onRunClicked);
    connect(stopButton_, &QPushButton::clicked, this, &ProcedureDialog::onStopClicked);
    // Five times a second, so that the elapsed time moves on during a long step. The timer runs
    // only from StartRun to ShowResult.
    clock_.setInterval(200);
    connect(&clock_, &QTimer::timeout, this, &ProcedureDialog::ShowProgress);
}

ProcedureDialog::~ProcedureDialog() = default;

void ProcedureDialog::onChooseClicked() {
    const QString path = QFileDialog::getOpenFileName(
        this, Shown(kRunProcedureText, language_),
        fileEdit_->text().isEmpty() ? QDir::homePath() : fileEdit_->text(),
        QStringLiteral("Lua (*.lua);;* (*)"));
    // A cancelled choice gives an empty path and leaves the typed one alone.
    if (!path.isEmpty()) fileEdit_->setText(QDir::toNativeSeparators(path));
}

// Reads one parameter a line, split at the first equals sign: "mode = a=b" gives the name "mode"
// and the value " a=b". The name is trimmed but the value keeps its spaces, and a repeated name is
// added again, in the order typed.
ProcedureParams ProcedureDialog::Params() const {
    ProcedureParams params;
    for (const QString& line : paramsEdit_->toPlainText().split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines with no equals sign (-1) and lines that begin with one (0), so blank lines
        // do no harm.
        if (equals <= 0) continue;
        params.emplace_back(line.left(equals).trimmed().toStdString(),
                            line.mid(equals + 1).toStdString());
    }
    return params;
}

void ProcedureDialog::onRunClicked() {
    StartRun(fileEdit_->text(), Params());
}

// Does nothing while a run is going, so the kept text and parameters cannot change under it. A
// file that will not open is told in the progress line; the run is then not begun and
// runningChanged is not sent.
void ProcedureDialog::StartRun(const QString& path, const ProcedureParams& params) {
    if (Running()) return;
    resultView_->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        progressLabel_->setText(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // The run and the later filing both use this one reading of the file.
    text_ = file.readAll();
    path_ = path;
    params_ = params;
    started_ = QDateTime::currentDateTime();
    // Replaces the run before, whose connections go with it. The new one is connected before
    // Start, so that no signal sent from there on is missed.
    run_ = std::make_unique<ProcedureRun>(session_);
    connect(run_.get(), &ProcedureRun::stepStarted, this, [this] { ShowProgress(); });
    connect(run_.get(), &ProcedureRun::printed, this,
            [this](const QString& text) { resultView_->appendPlainText(text); });
    connect(run_.get(), &ProcedureRun::finished, this, &ProcedureDialog::ShowResult);
    runButton_->setEnabled(false);
    stopButton_->setEnabled(true);
    clock_.start();
    run_->Start(text_.toStdString(), QFileInfo(path).fileName().toStdString(), params);
    ShowProgress();
    emit runningChanged(true);
}

// Only asks the run to stop; the buttons and the timer change when its finished signal arrives.
void ProcedureDialog::onStopClicked() {
    if (Running()) run_->Stop();
}

void ProcedureDialog::ShowProgress() {
    if (!Running()) return;
    const StepRecord* step = run_->CurrentStep();
    // Between steps the last one recorded stays in view; before the first there is only the
    // elapsed time to show.
    if (!step && !run_->Result().steps.empty()) step = &run_->Result().steps.back();
    const QString elapsed = SecondsText(run_->Elapsed());
    // Each arg fills the lowest marker left, so every translation must number them as step, line,
    // call, elapsed. The call and the time go in together, so a percent sign in the call is left
    // alone.
    progressLabel_->setText(step ? Shown(kProgressText, language_)
                                       .arg(step->number)
                                       .arg(step->line)
                                       .arg(step->call, elapsed)
                                 : elapsed + QStringLiteral(" s"));
}

// Ends the run on screen, whether it passed or not. The steps are listed after what the procedure
// printed, each timed from the run's start: one begun 2.5 s in starts with "2.5 s", and a failed
// one ends in "!".
void ProcedureDialog::ShowResult(const RunResult& result) {
    clock_.stop();
    runButton_->setEnabled(true);
    stopButton_->setEnabled(false);
    progressLabel_->setText(ResultLine(result));
    for (const StepRecord& step : result.steps)
        resultView_->appendPlainText(
            QStringLiteral("%1 s  step %2, line %3: %4%5")
                .arg(SecondsText(step.started - result.started))
                .arg(step.number)
                .arg(step.line)
                .arg(step.call, step.passed ? QString() : QStringLiteral("  !")));
    for (const auto& [name, value] : result.notes)
        resultView_->appendPlainText(QStringLiteral("%1 = %2").arg(name, value));
    // Filing comes before the signal, so whoever hears that the run is over finds it already
    // attempted.
    File(result);
    emit runningChanged(false);
}

// Gathers the context and hands it to FileRun. Unlike the kept text and parameters, the report
// folder is read only now, so a change made during the run counts. With no folder no picture is
// taken, but the audit trail is still passed on.
void ProcedureDialog::File(const RunResult& result) {
    RunContext context = RunContextOf(session_, started_, path_, text_, params_);
    QString folder = reportFolderEdit_->text().trimmed();
    if (!folder.isEmpty()) {
        // Gives the folder a closing separator: "runs" becomes "runs/".
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QDir::separator()))
            folder += QLatin1Char('/');
        // Grabs the window the dialog belongs to, not the dialog, as it looks after the run. The
        // buffer writes straight into the context, so this has to come before FileRun.
        if (QWidget* panel = parentWidget()) {
            QBuffer png(&context.panelPng);
            png.open(QIODevice::WriteOnly);
            panel->window()->grab().save(&png, "PNG");
        }
    }
    AuditTrail trail(AuditTrail::DefaultPath());
    const Filed filed = FileRun(context, result, folder, &trail);
    if (!filed.reports.html.isEmpty())
        resultView_->appendPlainText(QDir::toNativeSeparators(filed.reports.html));
    for (const QString& problem : filed.problems) {
        resultView_->appendPlainText(problem);
        // Told on standard error as well, so that a problem outlasts the dialog's text, which the
        // next run clears.
        std::fprintf(stderr, "vantiro: %s\n", problem.toLocal8Bit().constData());
    }
}

// Stops the run first, so that closing the dialog does not leave a procedure going with no Stop
// button in view.
void ProcedureDialog::closeEvent(QCloseEvent* event) {
    if (Running()) run_->Stop();
    QDialog::closeEvent(event);
}

}  // namespace vantiro
