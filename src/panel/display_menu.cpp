// The display's menu, opened by a right click on the display: copy the rows,
// save a picture of the panel, record the display, trace the line.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMenu>
#include <QPainter>

#include "panel/display_menu_texts.h"
#include "panel/error_box.h"
#include "panel/main_window.h"

namespace vantiro {
namespace {

QString Shown(const MenuText& text, bool chinese) {
    return chinese ? FromGbk(text.chinese) : QString::fromUtf8(text.english);
}

QString Problem(const char* text, const QString& path, const QString& reason) {
    return QString::fromLatin1(text).arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

void MainWindow::BuildDisplayMenu(QWidget* display) {
    display->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(display, &QWidget::customContextMenuRequested, this,
            [this, display](QPoint at) { ShowDisplayMenu(display->mapToGlobal(at)); });
    lineTrace.onWriteFailed = [this](const QString& problem) {
        ListenToLink();
        ReportLater(Problem(kTraceFailedText, lineTrace.Path(), problem));
    };
    // The rules of QT_LOGGING_RULES are known by now.
    ListenToLink();
}

// The menu is built afresh each time, in the language of the panel's texts
// then, and goes when it closes.
void MainWindow::ShowDisplayMenu(QPoint at) {
    const bool chinese = link.ChineseUi();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("displayMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const char* name, const MenuText& text, void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(Shown(text, chinese), this, handler);
        action->setObjectName(QLatin1String(name));
    };
    add("copyDisplayAction", kCopyDisplayText, &MainWindow::onCopyDisplayClicked);
    add("savePictureAction", kSavePictureText, &MainWindow::onSavePictureClicked);
    add("recordAction", Recording() ? kStopRecordingText : kRecordDisplayText,
        &MainWindow::onRecordClicked);
    add("traceAction", Tracing() ? kStopTraceText : kTraceLineText, &MainWindow::onTraceClicked);
    menu->popup(at);
}

void MainWindow::onCopyDisplayClicked() {
    QGuiApplication::clipboard()->setText(ShownReading().Text());
}

void MainWindow::onSavePictureClicked() {
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kSavePictureText, link.ChineseUi()),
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
        ShowErrorBox(Problem(kPictureFailedText, path, writer.errorString()), this);
}

// The recording and the trace append, so choosing a file that is there
// asks nothing.
void MainWindow::onRecordClicked() {
    if (Recording()) {
        StopRecording();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kRecordDisplayText, link.ChineseUi()),
        QDir::home().filePath(QStringLiteral("vantiro-display.csv")), QStringLiteral("CSV (*.csv)"),
        nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) StartRecording(path);
}

void MainWindow::onTraceClicked() {
    if (Tracing()) {
        StopTrace();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(
        this, Shown(kTraceLineText, link.ChineseUi()),
        QDir::home().filePath(QStringLiteral("vantiro-trace.txt")),
        QStringLiteral("Text (*.txt *.log)"), nullptr, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty()) StartTrace(path);
}

bool MainWindow::StartTrace(const QString& path) {
    QString problem;
    if (!lineTrace.Open(path, &problem)) {
        ShowErrorBox(Problem(kTraceFailedText, path, problem), this);
        return false;
    }
    ListenToLink();
    return true;
}

void MainWindow::StopTrace() {
    lineTrace.Close();
    ListenToLink();
}

bool MainWindow::StartRecording(const QString& path) {
    QString problem;
    if (!displayRecorder.Open(path, &problem)) {
        ShowErrorBox(Problem(kRecordFailedText, path, problem), this);
        return false;
    }
    // What the display shows now is the recording's first record.
    RecordDisplay();
    return Recording();
}

void MainWindow::StopRecording() {
    displayRecorder.Close();
}

bool MainWindow::Tracing() const {
    return lineTrace.Writing();
}

bool MainWindow::Recording() const {
    return displayRecorder.Recording();
}

// An untraced link has no observer, so it pays nothing for the trace.
void MainWindow::ListenToLink() {
    link.SetObserver(lineTrace.Listening() ? &lineTrace : nullptr);
}

// Called after every supervisor tick, when the display has been brought up
// to date; a record is written only when what it shows has changed.
void MainWindow::RecordDisplay() {
    if (!Recording()) return;
    const QString path = displayRecorder.Path();
    QString problem;
    if (!displayRecorder.Record(ShownReading(), QDateTime::currentDateTime(), &problem))
        ReportLater(Problem(kRecordFailedText, path, problem));
}

DisplayReading MainWindow::ShownReading() const {
    // The instrument's cursor shows only while its rows are mirrored.
    const uint32_t column = link.CursorColumn();
    const bool shown = link.PortOpen() && link.Supervisor().linkPhase() == LinkPhase::running &&
                       column < kNoCursor;
    return DisplayReading::FromRows(
        rowsDisplay.rows[0]->text(), rowsDisplay.rows[1]->text(),
        shown ? std::optional<int>(static_cast<int>(column)) : std::nullopt);
}

// A failure found inside a tick is shown once the tick is over: a modal box
// opened there would hold that timer, and with it the link, until closed.
void MainWindow::ReportLater(const QString& text) {
    QMetaObject::invokeMethod(
        this, [this, text] { ShowErrorBox(text, this); }, Qt::QueuedConnection);
}

}  // namespace vantiro
