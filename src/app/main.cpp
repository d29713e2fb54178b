// Start-up, the single-instance guard and the event loop. The exit code is 0
// on every path.
#include "panel/error_box.h"
#include "panel/guarded_application.h"
#include "panel/main_window.h"
#include "panel/ui_fonts.h"
#include "platform/single_instance.h"
#include "platform/system_language.h"
#include "serial/serial_comm_device.h"
#include "vantiro_assets.h"

namespace vantiro {
namespace {

void Run(GuardedApplication& app) {
    InitVantiroAssets();
    InstallFontSubstitutes();
    SerialCommDevice device;
    MainWindow mainWindow(device);  // hidden, shaped, its timers running
    // The title the desktop shows for the program (WM_CLASS on X11).
    QApplication::setApplicationName(QStringLiteral("Vantiro"));

    SingleInstanceGuard guard;
    if (!guard.Acquire("Vantiro")) {
        ShowErrorBox(RefusalText(IsChineseSystem()));
        return;
    }
    mainWindow.show();
    app.exec();
}

}  // namespace

}  // namespace vantiro

int main(int argc, char** argv) {
    using namespace vantiro;
    GuardedApplication app(argc, argv);
    try {
        Run(app);
    } catch (const std::exception& error) {
        ReportException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportException(QString());
    }
    return 0;
}
