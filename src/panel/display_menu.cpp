// The display's menu, opened by a right click on the display: copy the rows,
// save a picture of the panel, show the trend of its values, record the
// display, trace the line.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>

#include "panel/display_menu_texts.h"
#include "panel/error_box.h"
#include "panel/main_window.h"
#include "panel/procedure_texts.h"
#include "panel/trend_window.h"

namespace vantiro {

void MainWindow::BuildDisplayMenu(QWidget* display) {
    display->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(display, &QWidget::customContextMenuRequested, this,
            [this, display](QPoint at) { ShowDisplayMenu(display->mapToGlobal(at)); });
}

// The menu is built afresh each time, in the language of the panel's texts
// then, and goes when it closes.
void MainWindow::ShowDisplayMenu(QPoint at) {
    const Language language = session.UiLanguage();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("displayMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const char* name, const MenuText& text, void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(Shown(text, language), this, handler);
        action->setObjectName(QLatin1String(name));
    };
    add("copyDisplayAction", kCopyDisplayText, &MainWindow::onCopyDisplayClicked);
    add("savePictureAction", kSavePictureText, &MainWindow::onSavePictureClicked);
    add("trendAction", kTrendText, &MainWindow::ShowTrend);
    add("recordAction", session.Recording() ? kStopRecordingText : kRecordDisplayText,
        &MainWindow::onRecordClicked);
    add("traceAction", session.Tracing() ? kStopTraceText : kTraceLineText,
        &MainWindow::onTraceClicked);
    menu->addSeparator();
    add("recordProcedureAction",
        procedureRecorder ? kStopRecordingProcedureText : kRecordProcedureText,
        &MainWindow::onRecordProcedureClicked);
    add("runProcedureAction", kRunProcedureText, &MainWindow::onRunProcedureClicked);
    menu->popup(at);
}

// One trend window at a time, in the panel's language; it goes when it is
// closed, and with the panel. The points are the session's, so a trend
// opened again shows all of them.
void MainWindow::ShowTrend() {
    if (!trendWindow) {
        trendWindow = new TrendWindow(
            session.Trend(), [this] { return session.UiLanguage() == Language::chinese; }, this,
            TrendWindow::SettingsPathIn(QFile::decodeName(session.AppDir().c_str())));
        trendWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(&session, &PanelSession::trendTaken, trendWindow, &TrendWindow::onTrendTaken);
    }
    trendWindow->show();
    trendWindow->raise();
    trendWindow->activateWindow();
}

void MainWindow::onCopyDisplayClicked() {
    QGuiApplication::clipboard()->setText(session.Reading().Text());
}

void MainWindow::onSavePictureClicked() {
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kSavePictureText, session.UiLanguage()),
        QDir::home().filePath(QStringLiteral("vantiro-panel.png")), QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) return;
    QImage picture = grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Where the outline cuts the window away, the picture is transparent too.
    if (!mask().isEmpty()) {
        QPainter painter(&picture);
        painter.setClipRegion(QRegion(rect()).subtracted(mask()));
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(rect(), Qt::transparent);
    }
    QImageWriter writer(path, "png");
    if (!writer.write(picture))
        ShowErrorBox(FileProblem(kPictureFailedText, path, writer.errorString()), this);
}

// The recording and the trace append, so choosing a file that is there
// asks nothing.
void MainWindow::onRecordClicked() {
    if (session.Recording()) {
        session.StopRecording();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kRecordDisplayText, session.UiLanguage()),
        QDir::home().filePath(QStringLiteral("vantiro-display.csv")), QStringLiteral("CSV (*.csv)"),
        nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) session.StartRecording(path);
}

void MainWindow::onTraceClicked() {
    if (session.Tracing()) {
        session.StopTrace();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kTraceLineText, session.UiLanguage()),
        QDir::home().filePath(QStringLiteral("vantiro-trace.txt")),
        QStringLiteral("Text (*.txt *.log)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) session.StartTrace(path);
}

}  // namespace vantiro
