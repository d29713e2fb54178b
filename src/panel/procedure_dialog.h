#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "procedure/procedure_run.h"
#include "session/panel_session.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantiro {
// The run of a procedure from the panel: the file, the values for its
// params (NAME=VALUE, one a line), Run and Stop, the step running (its
// number, its line, what it does and the time since the start) and, at the
// end, the result, each step and the values noted. It does not hold the
// window: the panel goes on drawing while the procedure runs. Closing it
// stops a run.
//
// Every run, however it ends, is filed as a run from the command line is:
// its record appended to the user's audit trail and, when a folder is given,
// its two reports written there with the panel's picture at the end.
//
// Its controls: "procedureFileEdit", "chooseButton", "paramsEdit",
// "reportFolderEdit", "runButton", "stopButton", "progressLabel",
// "resultView".
class ProcedureDialog : public QDialog {
    Q_OBJECT
public:
    ProcedureDialog(PanelSession& session, Language language, QWidget* parent = nullptr);
    ~ProcedureDialog() override;

    bool Running() const { return run_ && run_->Running(); }
    // The run in hand, for whoever follows it; none before the first.
    const ProcedureRun* Run() const { return run_.get(); }

    // Starts the file with these params, as Run does with the dialog's.
    void StartRun(const QString& path, const ProcedureParams& params);

signals:
    void runningChanged(bool running);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void onChooseClicked();
    void onRunClicked();
    void onStopClicked();
    void ShowProgress();
    void ShowResult(const RunResult& result);
    void File(const RunResult& result);
    ProcedureParams Params() const;

    PanelSession& session_;
    Language language_;
    std::unique_ptr<ProcedureRun> run_;
    QLineEdit* fileEdit_;
    QPlainTextEdit* paramsEdit_;
    QLineEdit* reportFolderEdit_;
    // The run's start, its file and params, for its reports and record.
    QDateTime started_;
    QString path_;
    QByteArray text_;
    ProcedureParams params_;
    QPushButton* runButton_;
    QPushButton* stopButton_;
    QLabel* progressLabel_;
    QPlainTextEdit* resultView_;
    QTimer clock_;  // the elapsed time, redrawn while a run goes
};

}  // namespace vantiro
