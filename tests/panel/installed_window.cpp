// The main window of a copy that a test has placed, shown and closed as a
// user would, on a serial component in memory. It says where it kept its
// settings and the port it read from them.
#include <QApplication>
#include <cstdio>

#include "fake_transport.h"
#include "panel/main_window.h"
#include "panel/ui_fonts.h"
#include "vantiro_assets.h"

using namespace vantiro;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitVantiroAssets();
    InstallFontSubstitutes();
    FakeTransport device;
    MainWindow window(device, [] {});
    window.show();
    window.close();
    std::printf("%s\n%u\n", window.AppDir().c_str(), window.SavedSettings().port);
    return 0;
}
