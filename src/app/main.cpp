// Start-up, the single-instance guard and the event loop. The exit code is 0
// on every path.
#include "app/refusal_message.h"
#include "app/single_instance.h"
#include "app/system_language.h"
#include "app/vantiro_application.h"
#include "vantiro_assets.h"
#include "link/yb_comm_device.h"
#include "panel/error_box.h"
#include "panel/main_window.h"
#include "settings/ui_fonts.h"

namespace {

void Run(VantiroApplication& app) {
    InitVantiroAssets();
    InstallFontSubstitutes();
    TYbCommDevice device;
    TMain Main(device);  // hidden; FormCreate has run
    // The title the desktop shows for the program (WM_CLASS on X11).
    QApplication::setApplicationName(QStringLiteral("Vantiro"));

    SingleInstanceGuard guard;
    if (!guard.Acquire("Vantiro")) {
        ShowErrorBox(RefusalText(IsChineseSystem()));
        return;
    }
    Main.show();
    app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    VantiroApplication app(argc, argv);
    try {
        Run(app);
    } catch (const std::exception& error) {
        ReportException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportException(QString());
    }
    return 0;
}
