// The five buttons in the panel's title strip.
#include <QToolButton>

#include "link/framing.h"
#include "panel/artwork.h"
#include "panel/main_window.h"
#include "panel/setup_dialog.h"
#include "panel/window_shape.h"

namespace vantiro {
namespace {

constexpr int kButtonTop = 11;
constexpr QSize kButtonSize(14, 16);
constexpr QSize kPictureSize(10, 10);

}  // namespace

void MainWindow::BuildTitleButtons() {
    struct TitleButton {
        const char* name;
        int left;
        const char* tip;  // English whatever the language of the other texts
        const char* picture;
        void (MainWindow::*onClicked)();
    };
    static constexpr TitleButton kButtons[] = {
        {"closeButton", 388, "Close", "button_close", &MainWindow::onCloseClicked},
        {"configButton", 374, "Config", "button_config", &MainWindow::onConfigClicked},
        {"englishButton", 307, "English", "button_english", &MainWindow::onEnglishClicked},
        {"chineseButton", 321, "Chinese", "button_chinese", &MainWindow::onChineseClicked},
        {"set9600Button", 335, "Set 9600Bps", "button_9600", &MainWindow::onSet9600Clicked},
    };
    for (const TitleButton& entry : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(entry.name));
        // Both drawings: the icon picks the one for the screen it is drawn on.
        QIcon icon;
        for (qreal ratio : {1.0, 2.0})
            icon.addPixmap(WithTransparentColour(ArtPicture(QLatin1String(entry.picture), ratio)));
        button->setIcon(icon);
        button->setIconSize(kPictureSize);
        // Flat over the picture, framed only under the pointer.
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QLatin1String(entry.tip));
        button->setAccessibleName(button->toolTip());  // it has no text of its own
        button->setGeometry(QRect(QPoint(entry.left, kButtonTop), kButtonSize));
        connect(button, &QToolButton::clicked, this, entry.onClicked);
    }
}

void MainWindow::onCloseClicked() {
    close();
}

// The port stays closed while the dialog is open (though the line search may
// open it again meanwhile) and is opened afresh when it has closed, however
// it was closed: with the port chosen by OK, or the one in use before.
void MainWindow::onConfigClicked() {
    link.ClosePort();
    SetupDialog dialog(savedSettings, link.ActiveSettings().port, this);
    dialog.exec();  // the timers, and so the link, go on meanwhile
    // What the dialog put right when it opened stands even after Cancel.
    savedSettings = dialog.Settings();
    link.SetPort(dialog.PortInUse());
    link.OpenPort();
}

void MainWindow::onEnglishClicked() {
    link.QueueCommand(std::string(Command::SwitchToEnglish));
    link.SetLanguage(false);
}

void MainWindow::onChineseClicked() {
    link.QueueCommand(std::string(Command::SwitchToChinese));
    link.SetLanguage(true);
}

void MainWindow::onSet9600Clicked() {
    link.QueueCommand(std::string(Command::Set9600));
    // Stored for the next start only; the link stays on the port in use.
    savedSettings = {1, 9600, 0, 8, 1, savedSettings.keySound};
    link.OpenPort();
}

}  // namespace vantiro
