// The five buttons in the panel's title strip.
#include "link/framing.h"
#include "panel/main_window.h"
#include "panel/setup_dialog.h"

namespace vantiro {
void MainWindow::SpeedButton1Click() {
    close();
}

void MainWindow::SpeedButton2Click() {
    link.ClosePort();
    LineSettings activeSettings = link.ActiveSettings();
    const int32_t portOpen = link.PortOpen() ? 1 : 0;
    Setup = new SetupDialog(
        savedSettings, activeSettings, portOpen, [this] { link.ClosePort(); }, this);
    Setup->exec();    // the timers, and so the link, go on meanwhile
    Setup = nullptr;  // it frees itself when closed
    // Of the line settings the dialog changes only the port.
    link.SetPort(activeSettings.port);
    link.OpenPort();
}

void MainWindow::SpeedButton3Click() {
    link.QueueCommand(std::string(Command::SwitchToEnglish));
    link.SetLanguage(false);
}

void MainWindow::SpeedButton4Click() {
    link.QueueCommand(std::string(Command::SwitchToChinese));
    link.SetLanguage(true);
}

void MainWindow::SpeedButton5Click() {
    link.QueueCommand(std::string(Command::Set9600));
    savedSettings = {1, 9600, 0, 8, 1, savedSettings.keySound};
    link.OpenPort();
}

}  // namespace vantiro
