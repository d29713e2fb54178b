#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <string_view>

#include "demo/demo_choices.h"
#include "session/panel_session.h"

namespace vantiro {
// What "--demo" runs the panel with instead of the user's ports and
// settings: the simulator's instrument behind every port number, and a
// folder of the run's own for the settings file, made at the start and
// removed at the end. So a demo starts from the default settings, and the
// user's Vantiro.cfg and COMn entries are neither read nor written, nor is
// any port opened; what the demo's close saves goes with its folder, as
// nothing in it is worth keeping (the line format is found by the search,
// and the port chosen leads to the same simulated instrument).
class DemoRun {
public:
    // choices as after "--demo="; each one not taken is named on standard
    // error and the rest stand. Throws std::runtime_error when the folder
    // cannot be made.
    explicit DemoRun(std::string_view choices);

    std::string SettingsDir() const;
    // The simulated port, whatever the port number or folder.
    TransportFactory Ports() const;
    // What the session writes first into every trace and recording.
    static QString Note();

private:
    DemoChoices choices_;
    QTemporaryDir folder_;
};

}  // namespace vantiro
