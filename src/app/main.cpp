// Start-up, the single-instance guard and the event loop. The exit code is 0
// on a normal run; 1 without a display, for an option without its value, and
// when the settings could not be saved at the end. "--help", "--version" and
// "--list-ports" print and end; anything not understood is named on standard
// error and ignored.
#include <QFile>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/demo_run.h"
#include "app/display_start.h"
#include "app/headless_run.h"
#include "app/list_ports.h"
#include "app/network_port_option.h"
#include "app/raise_requests.h"
#include "app/records_commands.h"
#include "app/second_copy.h"
#include "panel/error_box.h"
#include "panel/guarded_application.h"
#include "panel/main_window.h"
#ifndef _WIN32
#include "panel/termination_signals.h"
#endif
#include "panel/ui_fonts.h"
#include "platform/app_dir.h"
#include "platform/single_instance.h"
#include "platform/starters_console.h"
#include "platform/system_language.h"
#include "serial/com_port_transport.h"
#include "serial/native_serial_transport.h"
#include "session/panel_session.h"
#include "vantiro_assets.h"

namespace vantiro {
namespace {

// A refused copy's box closes by itself after this long: the copy may have
// been started by a script, or in a login where nobody looks.
constexpr int kRefusalShownMs = 30000;

// The display this copy shows on, for a refused copy to name.
std::string DisplayName() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) return "display " + qgetenv("DISPLAY").toStdString();
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QByteArray name = qgetenv("WAYLAND_DISPLAY");
        return "Wayland display " +
               (name.isEmpty() ? std::string("wayland-0") : name.toStdString());
    }
    return "the " + platform.toStdString() + " platform";
}

#ifndef _WIN32
QString RaiseSocketPath() {
    const std::string dir = PrivateRuntimeDirectory();
    return dir.empty() ? QString() : QFile::decodeName((dir + "/Vantiro.raise").c_str());
}
#endif

// The exit status: 1 when the settings could not be saved at the end.
int Run(const CommandLine& commandLine) {
    // Before anything of the panel is built: a second copy builds nothing but
    // its box, which names no copy (its text is the program's own), so
    // standard error says which copy runs and what to do.
    SingleInstanceGuard guard;
    if (!guard.Acquire("Vantiro", RunningCopyRecord(QCoreApplication::applicationPid(),
                                                    commandLine.demo.has_value(), DisplayName()))) {
        std::fputs(SecondCopyLine(guard.HolderRecord()).c_str(), stderr);
#ifndef _WIN32
        if (const QString socket = RaiseSocketPath(); !socket.isEmpty()) AskToRaise(socket);
#endif
        ShowErrorBox(RefusalText(IsChineseSystem() ? Language::chinese : Language::english),
                     nullptr, kRefusalShownMs);
        return 0;
    }
    InitVantiroAssets();
    InstallFontSubstitutes();
    // A demo runs on a simulated instrument, with a settings folder of its own.
    std::optional<DemoRun> demo;
    if (commandLine.demo) demo.emplace(*commandLine.demo);
    const TransportFactory ports = [](const std::string& portDir) {
        // Port n is the serial port it opens, or the port on the network
        // that its COMn entry names: decided at each opening.
        return std::make_unique<ComPortTransport>(portDir,
                                                  std::make_unique<NativeSerialTransport>(portDir),
                                                  std::make_unique<NetworkTransport>());
    };
    PanelSession session(demo ? demo->SettingsDir() : AppDir(), demo ? demo->Ports() : ports);
    if (demo) session.MarkAsDemo(DemoRun::Note());
    MainWindow mainWindow(session);  // hidden, shaped
#ifndef _WIN32
    std::optional<RaiseRequests> raiseRequests;
    if (const QString socket = RaiseSocketPath(); !socket.isEmpty())
        raiseRequests.emplace(socket, mainWindow);
#endif
    // Every way out closes the window as its Close button does, and so
    // closes the port and saves: a signal from a logout, a service manager
    // or a terminal, taken in the event loop, and the desktop session's end.
    // Those two end the program whatever box or dialog is open, and nobody
    // is there to click one about a failed save: standard error and the exit
    // status tell it.
    const auto endUnattended = [&mainWindow] {
        mainWindow.CloseUnattended();
        QApplication::exit();
    };
#ifndef _WIN32
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &mainWindow,
                     endUnattended);
#endif
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &mainWindow, endUnattended);
    // Before the window shows, so that the trace holds the port's first
    // opening. A file that cannot be opened is named, and the panel starts.
    if (commandLine.traceFile)
        session.StartTrace(QFile::decodeName(commandLine.traceFile->c_str()));
    if (commandLine.recordFile)
        session.StartRecording(QFile::decodeName(commandLine.recordFile->c_str()));
    mainWindow.show();
    if (commandLine.trend) mainWindow.ShowTrend();
    QApplication::exec();
    return session.SaveProblem().isEmpty() ? 0 : 1;
}

}  // namespace

}  // namespace vantiro

int main(int argc, char** argv) {
    using namespace vantiro;
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    // A trace to standard error goes to the starter's console too, beside the
    // window; started from the desktop, Windows gives it none, and it goes
    // nowhere, as the help says.
    const bool traceToConsole = commandLine.traceFile && *commandLine.traceFile == "-";
    if (commandLine.help || commandLine.version || commandLine.listPorts ||
        commandLine.networkPort || commandLine.run || commandLine.verifyAudit ||
        !commandLine.compare.empty() || !commandLine.refused.empty() || traceToConsole)
        UseStartersConsole();
    std::fputs(IgnoredLine(commandLine.ignored).c_str(), stderr);
    if (!commandLine.refused.empty()) {
        std::fputs(commandLine.refused.c_str(), stderr);
        return 1;
    }
    if (commandLine.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::puts("vantiro " VANTIRO_VERSION);
        return 0;
    }
    if (commandLine.listPorts) {
        std::fputs(PortList(AppDir()).c_str(), stdout);
        return 0;
    }
    if (commandLine.networkPort) {
        std::string out;
        std::string errors;
        const int status = SetNetworkPort(*commandLine.networkPort, AppDir(), out, errors);
        std::fputs(out.c_str(), stdout);
        std::fputs(errors.c_str(), stderr);
        return status;
    }
    if (commandLine.verifyAudit) return VerifyAuditCommand(*commandLine.verifyAudit);
    if (!commandLine.compare.empty())
        return CompareReportsCommand(commandLine.compare.at(0), commandLine.compare.at(1));
    if (commandLine.run) return RunHeadless(commandLine, argv[0]);
    // Qt sees the program's name only: its own options ("-platform",
    // "-reverse", ...) are ignored like any other argument, so none can
    // mirror the panel or stop the start. Its environment variables still
    // apply.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
#ifndef _WIN32
    // Qt keeps per-user files in the runtime directory and warns on every
    // start that lacks one (a terminal over ssh, su, a cron job): it is given
    // the user's private one that the one-copy guard uses.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        if (const std::string runtime = PrivateRuntimeDirectory(); !runtime.empty())
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    // On X11 Qt hands its drawings over in memory shared with the server and,
    // before drawing again where it drew last, waits for the server to have
    // read them: a round trip that wakes the program and Qt's X thread with
    // every reply the display shows. The panel redraws a few character cells
    // at a time, which cost less sent over the connection with the request.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
#endif
    std::optional<DisplayStart> displayStart(std::in_place);
    GuardedApplication app(qtArgc, qtArgv);
    displayStart.reset();
    try {
        return Run(commandLine);
    } catch (const std::exception& error) {
        ReportException(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportException(QString());
    }
    return 0;
}
