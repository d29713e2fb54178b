// The five buttons in the panel's title strip.
#include <QToolButton>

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
    // The setup dialog holds the port closed: not under a running procedure.
    if (ProcedureRunning()) {
        SayProcedureRuns(findChild<QWidget*>(QStringLiteral("configButton")));
        return;
    }
    session.HoldPortForSetup();
    SetupDialog dialog(session.SavedSettings(), session.Link().ActiveSettings().port, this,
                       session.AppDir());
    dialog.exec();  // the ticks, and so the link, go on meanwhile
    // What the dialog put right when it opened stands even after Cancel.
    session.FinishSetup(dialog.Settings(), dialog.PortInUse());
}

void MainWindow::onEnglishClicked() {
    session.SwitchLanguage(Language::english);
}

void MainWindow::onChineseClicked() {
    session.SwitchLanguage(Language::chinese);
}

void MainWindow::onSet9600Clicked() {
    session.AskFor9600();
}

}  // namespace vantiro
