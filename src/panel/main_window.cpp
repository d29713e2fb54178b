#include "panel/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QToolTip>
#include <QWindow>

#include "panel/accessibility.h"
#include "panel/artwork.h"
#include "panel/display_menu_texts.h"
#include "panel/display_panel.h"
#include "panel/error_box.h"
#include "panel/error_texts.h"
#include "panel/keypad.h"
#include "panel/picture_box.h"
#include "panel/port_problem_tip.h"
#include "panel/procedure_dialog.h"
#include "panel/procedure_texts.h"
#include "panel/setup_dialog.h"
#include "panel/title_strip.h"
#include "panel/trend_window.h"
#include "panel/ui_fonts.h"
#include "panel/window_placement.h"
#include "panel/window_shape.h"
#include "procedure/procedure_recorder.h"

namespace vantiro {
namespace {

// A demo says so in the title, so that nobody takes its simulated readings
// for an instrument's.
constexpr char kDemoTitle[] = "Vantiro - Demo (simulated instrument)";

// A file the display's menu writes: the dialog's title, the name it
// suggests in the home folder and what it lists.
struct FileChoice {
    const MenuText& title;
    const char* suggested;
    const char* filter;
    // The recording and the trace append, so choosing a file that is there
    // asks nothing.
    bool appends;
};
constexpr FileChoice kPictureFile{kSavePictureText, "vantiro-panel.png", "PNG (*.png)", false};
constexpr FileChoice kRecordingFile{kRecordDisplayText, "vantiro-display.csv", "CSV (*.csv)", true};
constexpr FileChoice kTraceFile{kTraceLineText, "vantiro-trace.txt", "Text (*.txt *.log)", true};
constexpr FileChoice kProcedureFile{kRecordProcedureText, "procedure.lua", "Lua (*.lua)", false};

// Empty when the user cancels.
QString ChooseFile(const FileChoice& choice, Language language, QWidget* parent) {
    return QFileDialog::getSaveFileName(
        parent, Shown(choice.title, language),
        QDir::home().filePath(QLatin1String(choice.suggested)), QLatin1String(choice.filter),
        nullptr, choice.appends ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options());
}

}  // namespace

MainWindow::MainWindow(PanelSession& session, std::function<void()> click, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session(session),
      keyClick(std::move(click)) {
    setWindowTitle(session.IsDemo() ? QLatin1String(kDemoTitle) : QLatin1String("Vantiro"));
    setFont(ClassicUiFont());
    BuildBackground();
    BuildParts();
    connect(&session, &PanelSession::fileFailed, this,
            [this](const QString& text) { ShowErrorBox(text, this); });
}

MainWindow::~MainWindow() = default;

void MainWindow::SystemBeep() {
    QApplication::beep();
}

// The picture is the window: its size, its outline cut where it is pure red,
// and the handle the window is dragged by.
void MainWindow::BuildBackground() {
    // The outline is the 1x picture's at every device pixel ratio, scaled by
    // Qt with the window, so the window has one shape on every screen. The
    // picture shown is drawn for the screen, its red see-through.
    const QImage picture = ArtPicture(QStringLiteral("background"), 1.0);
    // Decoded once where the screen's picture is the 1x one.
    const qreal ratio = qApp->devicePixelRatio();
    const QImage shown = ratio > 1.0 ? ArtPicture(QStringLiteral("background"), ratio) : picture;
    auto* background = new PictureBox(this);
    background->setObjectName(QStringLiteral("background"));
    background->setPixmap(WithSeeThrough(shown, kPureRed));
    background->setGeometry(QRect(QPoint(0, 0), picture.size()));
    background->onPressed = [this](QPoint at) { onBackgroundPressed(at); };
    background->onMoved = [this](QPoint to) { onBackgroundMoved(to); };
    background->onReleased = [this] { onBackgroundReleased(); };
    resize(picture.size());
    setMask(OutlineFromPicture(picture));
    // At a ratio such as 1.5 a device pixel on the outline lies partly in a
    // cut corner; it shows the case's outer edge, not red or a plain grey.
    // On Wayland, where the mask does not cut what shows, the see-through
    // corners do.
    if (OnWayland()) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette palette = background->palette();
        palette.setColor(QPalette::Window, picture.pixel(picture.width() / 2, 0));
        background->setPalette(palette);
        background->setAutoFillBackground(true);
    }
}

// Laid over the background bottom to top: each part lies over those made
// before it.
void MainWindow::BuildParts() {
    keypad = new Keypad(this);
    keypad->HoldWhile([this] { return ProcedureRunning(); });
    connect(keypad, &Keypad::keyClicked, this, &MainWindow::onKeyClicked);
    connect(keypad, &Keypad::keyTyped, this, &MainWindow::onKeyTyped);
    connect(keypad, &Keypad::pressedWhileHeld, this, &MainWindow::SayProcedureRuns);

    titleStrip = new TitleStrip(session.IsDemo(), this);
    connect(titleStrip, &TitleStrip::closeRequested, this, &QWidget::close);
    connect(titleStrip, &TitleStrip::setupRequested, this, &MainWindow::onSetupRequested);
    connect(titleStrip, &TitleStrip::languageChosen, &session, &PanelSession::SwitchLanguage);
    connect(titleStrip, &TitleStrip::set9600Requested, &session, &PanelSession::AskFor9600);

    display = new DisplayPanel(
        [this] {
            return DisplayMenuState{session.UiLanguage(), session.Recording(), session.Tracing(),
                                    procedureRecorder != nullptr};
        },
        this);
    connect(&session, &PanelSession::rowsChanged, display, &DisplayPanel::ShowRows);
    connect(display, &DisplayPanel::copyRequested, this,
            [this] { QGuiApplication::clipboard()->setText(session.Reading().Text()); });
    connect(display, &DisplayPanel::savePictureRequested, this,
            &MainWindow::onSavePictureRequested);
    connect(display, &DisplayPanel::trendRequested, this, &MainWindow::ShowTrend);
    connect(display, &DisplayPanel::startRecordingRequested, this,
            &MainWindow::onStartRecordingRequested);
    connect(display, &DisplayPanel::stopRecordingRequested, &session, &PanelSession::StopRecording);
    connect(display, &DisplayPanel::startTraceRequested, this, &MainWindow::onStartTraceRequested);
    connect(display, &DisplayPanel::stopTraceRequested, &session, &PanelSession::StopTrace);
    connect(display, &DisplayPanel::startProcedureRecordingRequested, this,
            &MainWindow::onStartProcedureRecordingRequested);
    connect(display, &DisplayPanel::stopProcedureRecordingRequested, this,
            &MainWindow::onStopProcedureRecordingRequested);
    connect(display, &DisplayPanel::runProcedureRequested, this,
            &MainWindow::onRunProcedureRequested);
    MakePanelAccessible(display, session);
    ShowPortProblems(display, session);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started) return;  // a restore from minimised is no new start
    started = true;
    CentreOnScreen(*this);
    session.Start();
}

// The session has told standard error of a save that fails; the box names
// the file and the reason to the user who clicked.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!session.Finish() && !unattended)
        ShowErrorBox(QLatin1String(kSaveFailedText) + QLatin1Char('\n') + session.SaveProblem(),
                     this);
    event->accept();
}

void MainWindow::CloseUnattended() {
    unattended = true;
    close();
}

// Where the window system moves the window itself (Wayland, where a client
// cannot place its windows, and window managers that offer it), it follows
// the pointer from the press on; otherwise the window is moved by hand.
void MainWindow::onBackgroundPressed(QPoint at) {
    QWindow* handle = windowHandle();
    dragging = !(handle && handle->startSystemMove());
    dragStart = at;
}

void MainWindow::onBackgroundMoved(QPoint to) {
    // Moving the window by the pointer's offset brings the pointer back to
    // where it took hold, so the window follows it.
    if (dragging) move(pos() + (to - dragStart));
}

void MainWindow::onBackgroundReleased() {
    dragging = false;
}

void MainWindow::onKeyClicked(char code) {
    SoundKeyClick();
    session.PressKey(code);
}

// Typed keys queue, so a quick typist loses nothing.
void MainWindow::onKeyTyped(char code) {
    SoundKeyClick();
    session.TypeKey(code);
}

void MainWindow::SoundKeyClick() {
    // Read at every press, so a change in the setup dialog counts at once.
    if (session.SavedSettings().keySound == 1) keyClick();
}

bool MainWindow::ProcedureRunning() const {
    return procedureDialog && procedureDialog->Running();
}

// Said where the user clicked, and gone by itself.
void MainWindow::SayProcedureRuns(QWidget* where) {
    QToolTip::showText(where->mapToGlobal(QPoint(0, where->height())),
                       Shown(kProcedureRunningText, session.UiLanguage()), where);
}

// The port stays closed while the dialog is open (though the line search may
// open it again meanwhile) and is opened afresh when it has closed, however
// it was closed: with the port chosen by OK, or the one in use before.
void MainWindow::onSetupRequested() {
    // The setup dialog holds the port closed: not under a running procedure.
    if (ProcedureRunning()) {
        SayProcedureRuns(titleStrip->SetupButton());
        return;
    }
    session.HoldPortForSetup();
    SetupDialog dialog(session.SavedSettings(), session.Link().ActiveSettings().port, this,
                       session.AppDir());
    dialog.exec();  // the ticks, and so the link, go on meanwhile
    // What the dialog put right when it opened stands even after Cancel.
    session.FinishSetup(dialog.Settings(), dialog.PortInUse());
}

// One trend window at a time, in the panel's language; it goes when it is
// closed, and with the panel. The points are the session's, so a trend
// opened again shows all of them.
void MainWindow::ShowTrend() {
    if (!trendWindow) {
        trendWindow = new TrendWindow(
            session.Trend(), [this] { return session.UiLanguage(); }, this,
            TrendWindow::SettingsPathIn(QFile::decodeName(session.AppDir().c_str())));
        trendWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(&session, &PanelSession::trendTaken, trendWindow, &TrendWindow::onTrendTaken);
    }
    trendWindow->show();
    trendWindow->raise();
    trendWindow->activateWindow();
}

void MainWindow::onSavePictureRequested() {
    const QString path = ChooseFile(kPictureFile, session.UiLanguage(), this);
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

void MainWindow::onStartRecordingRequested() {
    const QString path = ChooseFile(kRecordingFile, session.UiLanguage(), this);
    if (!path.isEmpty()) session.StartRecording(path);
}

void MainWindow::onStartTraceRequested() {
    const QString path = ChooseFile(kTraceFile, session.UiLanguage(), this);
    if (!path.isEmpty()) session.StartTrace(path);
}

// The file is chosen first, so that nothing recorded waits for a name.
void MainWindow::onStartProcedureRecordingRequested() {
    if (procedureRecorder) return;
    const QString path = ChooseFile(kProcedureFile, session.UiLanguage(), this);
    if (path.isEmpty()) return;
    procedureRecorder = new ProcedureRecorder(session, this);
    procedureRecorder->setProperty("path", path);
    procedureRecorder->Start();
}

void MainWindow::onStopProcedureRecordingRequested() {
    if (!procedureRecorder) return;
    const QString path = procedureRecorder->property("path").toString();
    const QString text = procedureRecorder->Stop();
    delete procedureRecorder;
    procedureRecorder = nullptr;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        ShowErrorBox(FileProblem(kProcedureFailedText, path, file.errorString()), this);
}

// One dialog, kept while the panel lives, so that a run's result stays to
// be read when it is opened again.
void MainWindow::onRunProcedureRequested() {
    if (!procedureDialog) {
        procedureDialog = new ProcedureDialog(session, session.UiLanguage(), this);
        procedureDialog->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    procedureDialog->show();
    procedureDialog->raise();
    procedureDialog->activateWindow();
}

}  // namespace vantiro
