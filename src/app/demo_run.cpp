/*
 * Parses the demo choices, makes a temporary folder for the settings, and hands out a factory that
 * builds simulated ports.
 */
#include "app/demo_run.h"

#include <QDir>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "demo/simulated_port.h"
#include "link/printable_bytes.h"

namespace vantiro {

DemoRun::DemoRun(std::string_view choices)
    : choices_(ParseDemoChoices(choices)),
      folder_(QDir::tempPath() + QStringLiteral("/vantiro-demo-XXXXXX")) {
    for (const std::string& ignored : choices_.ignored)
        std::fprintf(stderr, "vantiro: --demo ignores %s\n", PrintableBytes(ignored).c_str());
    // QTemporaryDir reports failure through isValid rather than by throwing, so it is checked
    // here.
    if (!folder_.isValid())
        throw std::runtime_error("The demo cannot make a folder for its settings in " +
                                 QDir::toNativeSeparators(QDir::tempPath()).toStdString() + ": " +
                                 folder_.errorString().toStdString());
}

std::string DemoRun::SettingsDir() const {
    return QDir::toNativeSeparators(folder_.path()).toStdString();
}

TransportFactory DemoRun::Ports() const {
    // The lambda captures the instrument itself, not this, so the factory does not refer back to
    // the DemoRun. Each call builds a new port.
    return [instrument = choices_.instrument](const std::string&) {
        return std::make_unique<SimulatedPort>(instrument);
    };
}

QString DemoRun::Note() {
    return QStringLiteral("demo: simulated instrument, no port opened (vantiro --demo)");
}

}  // namespace vantiro
