// The main window of a copy that a test has placed, shown and closed as a
// user would, on a port in memory. It says where it kept its
// settings and the port it read from them.
#include <QApplication>
#include <cstdio>

#include "fake_transport.h"
#include "lent_transport.h"
#include "panel/main_window.h"
#include "panel/ui_fonts.h"
#include "platform/app_dir.h"
#include "vantiro_assets.h"

using namespace vantiro;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitVantiroAssets();
    InstallFontSubstitutes();
    FakeTransport device;
    PanelSession session(AppDir(), Lend(device));
    MainWindow window(session, [] {});
    window.show();
    window.close();
    std::printf("%s\n%u\n", session.AppDir().c_str(), session.SavedSettings().port);
    return 0;
}
