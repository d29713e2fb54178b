#include "panel/main_window.h"

#include <QCloseEvent>
#include <QScreen>

#include "panel/error_box.h"
#include "panel/error_texts.h"
#include "panel/ui_fonts.h"
#include "panel/window_shape.h"
#include "platform/executable_dir.h"
#include "platform/system_language.h"
#include "settings/config_file.h"

namespace vantiro {
MainWindow::MainWindow(CommDevice& device, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), link(device, rowsDisplay) {
    setWindowTitle(QStringLiteral("Main"));
    setFont(ClassicUiFont());
    BuildControls();
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildControls() {
    const QImage background(QStringLiteral(":/assets/background.png"));
    Image = new PictureBox(this);
    Image->setPixmap(QPixmap::fromImage(background));
    Image->setGeometry(0, 0, background.width(), background.height());
    Image->onMouseDown = [this](int x, int y) { ImageMouseDown(x, y); };
    Image->onMouseMove = [this](int x, int y) { ImageMouseMove(x, y); };
    Image->onMouseUp = [this] { ImageMouseUp(); };

    for (int i = 0; i < 32; ++i)
        ImageList[i] = QImage(QStringLiteral(":/assets/key_%1.png").arg(i, 2, 10, QLatin1Char('0')))
                           .convertToFormat(QImage::Format_RGB32);
    for (int k = 0; k < 16; ++k) {
        auto* key = new PictureBox(this);
        key->setGeometry(kKeys[k].left, kKeys[k].top, 65, 45);
        key->setCursor(Qt::PointingHandCursor);
        key->onMouseDown = [this, k](int, int) { KeyMouseDown(k); };
        key->onMouseUp = [this, k] { KeyMouseUp(k); };
        keyImages[k] = key;
    }

    struct ButtonSpec {
        QToolButton** button;
        int left;
        const char* tip;
        const char* picture;
        void (MainWindow::*click)();
    };
    const ButtonSpec buttons[] = {
        {&SpeedButton1, 388, "Close", "button_close", &MainWindow::SpeedButton1Click},
        {&SpeedButton2, 374, "Config", "button_config", &MainWindow::SpeedButton2Click},
        {&SpeedButton3, 307, "English", "button_english", &MainWindow::SpeedButton3Click},
        {&SpeedButton4, 321, "Chinese", "button_chinese", &MainWindow::SpeedButton4Click},
        {&SpeedButton5, 335, "Set 9600Bps", "button_9600", &MainWindow::SpeedButton5Click},
    };
    for (const ButtonSpec& entry : buttons) {
        auto* button = new QToolButton(this);
        const QImage picture(QStringLiteral(":/assets/%1.png").arg(QLatin1String(entry.picture)));
        button->setIcon(QIcon(WithTransparentColour(picture)));
        button->setIconSize(QSize(10, 10));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QLatin1String(entry.tip));
        button->setGeometry(entry.left, 11, 14, 16);
        connect(button, &QToolButton::clicked, this, entry.click);
        *entry.button = button;
    }

    Label1 = new QLabel(QStringLiteral("Version: " VANTIRO_VERSION), this);
    Label1->setFont(ClassicUiFont());
    Label1->setStyleSheet(QStringLiteral("color: rgb(128, 128, 128); background: transparent;"));
    Label1->move(298, 83);
    Label1->adjustSize();

    Panel1 = new QWidget(this);
    Panel1->setGeometry(68, 124, 290, 63);
    Panel1->setAutoFillBackground(true);
    Label_1 = new LcdRow(Panel1);
    Label_1->setGeometry(4, 6, 286, 27);
    Label_2 = new LcdRow(Panel1);
    Label_2->setGeometry(4, 35, 286, 27);
    Label_3 = new LcdRow(Panel1);  // the cursor row, drawn over row 2
    Label_3->setGeometry(4, 35, 286, 27);
    rowsDisplay.rows = {Label_1, Label_2, Label_3};

    Timer0.setTimerType(Qt::PreciseTimer);
    Timer0.setInterval(40);
    connect(&Timer0, &QTimer::timeout, this, [this] { link.Timer0Timer(); });
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, [this] { link.Timer1Timer(); });
}

void MainWindow::FormCreate() {
    const QPixmap& background = Image->pixmap();
    resize(background.size());
    setMask(OutlineFromPicture(background.toImage()));
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(100, 100, 100));
    Panel1->setPalette(palette);
    Label_1->setText({});
    Label_2->setText({});
    Label_3->setText({});
    link.SetLanguage(IsChineseSystem());
    Timer0.start();
    Timer1.start();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;  // shown once per run; a restore from minimised is no new start
    shown_ = true;
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

void MainWindow::FormShow() {
    keyBitmap = QImage();
    appDir = ExecutableDir();
    LoadConfig();
    for (int k = 0; k < 16; ++k) DrawKey(k, 2 * k + 1);
}

void MainWindow::LoadConfig() {
    LineSettings activeSettings{1, 9600, 0, 8, 2};
    vantiro::LoadConfig(appDir, savedSettings, activeSettings);
    link.SetActiveSettings(activeSettings);
    link.OpenPort();
}

void MainWindow::SaveConfig() {
    if (!vantiro::SaveConfig(appDir, savedSettings))
        ShowErrorBox(QLatin1String(kSaveFailedText), this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void MainWindow::FormClose() {
    if (link.PortOpen()) link.ClosePort();
    SaveConfig();
}

void MainWindow::ImageMouseDown(int x, int y) {
    dragging = 505;
    dragX = x;
    dragY = y;
}

void MainWindow::ImageMouseMove(int x, int y) {
    if (dragging != 505) return;
    move(this->x() + (x - dragX), this->y() + (y - dragY));
}

void MainWindow::ImageMouseUp() {
    dragging = 0;
}

void MainWindow::DrawKey(int k, int image) {
    keyBitmap = ImageList[image];
    // The key's rounded corners show the face behind it.
    keyImages[k]->setPixmap(WithTransparentColour(keyBitmap));
}

}  // namespace vantiro
