#pragma once

#include <QTemporaryDir>
#include <functional>
#include <string>

#include "lent_transport.h"
#include "panel/main_window.h"
#include "session/panel_session.h"
#include "settings/config_file.h"

namespace vantiro {
// The main window on a session of its own, in a folder of its own, on a
// port the test keeps. Its settings file is the folder's, never the build
// folder's.
struct PanelUnderTest {
    explicit PanelUnderTest(
        Transport& device, std::function<void()> click = [] {},
        PanelSession::Waking waking = PanelSession::Waking::whenDue)
        : session(folder.path().toStdString(), Lend(device), waking),
          window(session, std::move(click)) {}

    std::string Folder() const { return folder.path().toStdString(); }
    QString ConfigFile() const { return QString::fromStdString(ConfigPath(Folder())); }

    QTemporaryDir folder;
    PanelSession session;
    MainWindow window;
};

}  // namespace vantiro
