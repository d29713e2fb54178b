// Procedures from the display's menu: recording the user's steps into a
// Lua file, and running one with a dialog that shows its progress.
#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QToolTip>

#include "panel/error_box.h"
#include "panel/main_window.h"
#include "panel/procedure_dialog.h"
#include "panel/procedure_texts.h"
#include "procedure/procedure_recorder.h"

namespace vantiro {

bool MainWindow::ProcedureRunning() const {
    return procedureDialog && procedureDialog->Running();
}

// Said where the user clicked, and gone by itself.
void MainWindow::SayProcedureRuns(QWidget* where) {
    if (!where) where = this;
    QToolTip::showText(where->mapToGlobal(QPoint(0, where->height())),
                       Shown(kProcedureRunningText, session.UiLanguage()), where);
}

// The file is chosen first, so that nothing recorded waits for a name.
void MainWindow::onRecordProcedureClicked() {
    if (procedureRecorder) {
        const QString path = procedureRecorder->property("path").toString();
        const QString text = procedureRecorder->Stop();
        delete procedureRecorder;
        procedureRecorder = nullptr;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
            ShowErrorBox(FileProblem(kProcedureFailedText, path, file.errorString()), this);
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kRecordProcedureText, session.UiLanguage()),
        QDir::home().filePath(QStringLiteral("procedure.lua")), QStringLiteral("Lua (*.lua)"));
    if (path.isEmpty()) return;
    procedureRecorder = new ProcedureRecorder(session, this);
    procedureRecorder->setProperty("path", path);
    procedureRecorder->Start();
}

// One dialog, kept while the panel lives, so that a run's result stays to
// be read when it is opened again.
void MainWindow::onRunProcedureClicked() {
    if (!procedureDialog) {
        procedureDialog = new ProcedureDialog(session, session.UiLanguage(), this);
        procedureDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    procedureDialog->show();
    procedureDialog->raise();
    procedureDialog->activateWindow();
}

}  // namespace vantiro
