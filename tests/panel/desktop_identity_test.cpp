// What the desktop shows of the program: the main window's title, the icon on
// every window, and the names by which a taskbar groups the running program
// with its launcher.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>

#include "fake_transport.h"
#include "panel/guarded_application.h"
#include "panel/main_window.h"
#include "panel/picture_file.h"
#include "panel/setup_dialog.h"
#include "panel_under_test.h"

using namespace vantiro;

namespace {

// The icon a window shows, at one size of the theme, as pixels.
QImage IconAt(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ProgramPicture(int size) {
    return PictureFromResource(QStringLiteral(":/icons/vantiro_%1.pixels").arg(size))
        .convertToFormat(QImage::Format_ARGB32);
}

const int kSizes[] = {16, 32, 48, 64, 128, 256};

// Every size drawn, shown as drawn: a window manager takes the sizes the
// icon offers (_NET_WM_ICON) and picks one.
void ExpectProgramIcon(const QIcon& icon, const char* window) {
    ASSERT_FALSE(icon.isNull()) << window;
    QList<QSize> offered = icon.availableSizes();
    for (int size : kSizes) {
        EXPECT_TRUE(offered.contains(QSize(size, size))) << window << " lacks " << size;
        const QImage picture = ProgramPicture(size);
        ASSERT_FALSE(picture.isNull()) << size;
        EXPECT_TRUE(IconAt(icon, size) == picture) << window << " at " << size;
    }
}

TEST(DesktopIdentity, TheMainWindowIsTitledWithTheProgramsName) {
    FakeTransport device;
    PanelUnderTest panel(device);
    EXPECT_EQ(panel.window.windowTitle(), "Vantiro");
}

TEST(DesktopIdentity, EveryWindowCarriesTheProgramsIcon) {
    FakeTransport device;
    PanelUnderTest panel(device);
    const MainWindow& mainWindow = panel.window;
    SetupDialog dialog(SettingsRecord{1, 9600, 0, 8, 2, 0}, 1);
    QMessageBox box(QMessageBox::Critical, "Vantiro Error", "text", QMessageBox::Ok);
    ExpectProgramIcon(QApplication::windowIcon(), "application");
    ExpectProgramIcon(mainWindow.windowIcon(), "main window");
    ExpectProgramIcon(dialog.windowIcon(), "setup dialog");
    ExpectProgramIcon(box.windowIcon(), "message box");
}

// The desktop entry's StartupWMClass must name the X11 window class, which Qt
// takes from the application name; Wayland matches the desktop file's name.
TEST(DesktopIdentity, WindowClassAndDesktopFileNameAreThoseOfTheDesktopEntry) {
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral(VANTIRO_WM_CLASS));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral(VANTIRO_APP_ID));
}

}  // namespace
