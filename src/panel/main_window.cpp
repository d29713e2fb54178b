#include "panel/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>

#include "panel/accessibility.h"
#include "panel/artwork.h"
#include "panel/error_box.h"
#include "panel/error_texts.h"
#include "panel/lcd_row.h"
#include "panel/panel_colours.h"
#include "panel/picture_box.h"
#include "panel/port_problem_tip.h"
#include "panel/ui_fonts.h"
#include "panel/window_placement.h"
#include "panel/window_shape.h"

namespace vantiro {
namespace {

// Where the controls lie on the background picture, in window coordinates.
// The version's box: the face's room right of the product name, up to its
// white frame and above the display. The label is not sized by its text,
// which would have the whole font database loaded before the window first
// shows; its text is drawn from the box's top left, as a label sized by it.
constexpr QRect kVersionLabelBox(298, 83, 96, 20);
constexpr QRect kDisplayPanel(68, 124, 290, 63);
// Row 2 and the cursor row share one box, so that the n-th cell of the
// cursor row lies on the n-th character of row 2.
constexpr QRect kRow1(4, 6, 286, 27);
constexpr QRect kRow2(4, 35, 286, 27);

// A demo says so in the version's place and in the title, so that nobody
// takes its simulated readings for an instrument's.
constexpr char kDemoLabel[] = "DEMO - simulated";
constexpr char kDemoTitle[] = "Vantiro - Demo (simulated instrument)";

LcdRow* MakeRow(QWidget* display, const char* name, const QRect& box) {
    auto* row = new LcdRow(display);
    row->setObjectName(QLatin1String(name));
    row->setGeometry(box);
    return row;
}

}  // namespace

MainWindow::MainWindow(PanelSession& session, std::function<void()> click, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      session(session),
      keyClick(std::move(click)) {
    setWindowTitle(session.IsDemo() ? QLatin1String(kDemoTitle) : QLatin1String("Vantiro"));
    setFont(ClassicUiFont());
    // Created bottom to top: each control lies over those made before it.
    BuildBackground();
    BuildKeys();
    BuildTitleButtons();
    BuildVersionLabel();
    BuildDisplay();
    connect(&session, &PanelSession::rowsChanged, this, &MainWindow::ShowRows);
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

void MainWindow::BuildVersionLabel() {
    const bool demo = session.IsDemo();
    auto* versionLabel = new QLabel(
        demo ? QLatin1String(kDemoLabel) : QLatin1String("Version: " VANTIRO_VERSION), this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    QFont font = ClassicUiFont();
    font.setBold(demo);
    versionLabel->setFont(font);
    QPalette palette = versionLabel->palette();
    palette.setColor(QPalette::WindowText, demo ? kDemoRed : kVersionGrey);
    versionLabel->setPalette(palette);
    versionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    versionLabel->setGeometry(kVersionLabelBox);
}

void MainWindow::BuildDisplay() {
    auto* display = new QWidget(this);
    display->setObjectName(QStringLiteral("display"));
    display->setGeometry(kDisplayPanel);
    QPalette palette = display->palette();
    palette.setColor(QPalette::Window, kDisplayGrey);
    display->setPalette(palette);
    display->setAutoFillBackground(true);
    // Empty until the port's error or the mirror writes them.
    rows = {MakeRow(display, "row1", kRow1), MakeRow(display, "row2", kRow2),
            MakeRow(display, "cursorRow", kRow2)};
    BuildDisplayMenu(display);
    MakePanelAccessible(display, session);
    ShowPortProblems(display, session);
}

void MainWindow::ShowRows(const DisplayRows& bytes) {
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setText(QByteArrayView(bytes[i].data(), static_cast<qsizetype>(bytes[i].size())));
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started) return;  // a restore from minimised is no new start
    started = true;
    CentreOnScreen(*this);
    session.Start();
    for (int k = 0; k < static_cast<int>(keys.size()); ++k) DrawKey(k, false);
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

}  // namespace vantiro
