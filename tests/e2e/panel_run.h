#pragma once

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "sim_process.h"
#include "x_session.h"

// A copy of the program in a directory of its own, its COM1 linked to a
// simulator at 9600 baud, started under a private X server with arguments
// of a test's choosing. Its standard error is kept apart for the test.
class PanelRun {
public:
    static constexpr int kWindowMs = 60000;

    explicit PanelRun(const XSession& x) : x_(x) {
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir_.filePath("vantiro"));
        sim_ = std::make_unique<SimProcess>(
            dir_.filePath("sim.log"),
            QStringList{"--baud", "9600", "--link", dir_.filePath("COM1")});
    }
    ~PanelRun() {
        if (panel_.state() != QProcess::NotRunning) {
            panel_.kill();
            panel_.waitForFinished();
        }
    }

    // Starts the panel and waits for the first poll and, unless it is not
    // to show on this X server, its window.
    bool Start(const QStringList& arguments = {},
               const QProcessEnvironment& extra = QProcessEnvironment(), bool onScreen = true) {
        if (sim_->device().isEmpty()) return false;
        QProcessEnvironment env = x_.Environment();
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        for (const QString& name : extra.keys()) env.insert(name, extra.value(name));
        panel_.setProcessEnvironment(env);
        panel_.setStandardOutputFile(QProcess::nullDevice());
        panel_.start(dir_.filePath("vantiro"), arguments);
        if (onScreen && !WaitFor([&] { return !(window_ = PanelWindow()).isEmpty(); }, kWindowMs))
            return false;
        return WaitFor([&] { return sim_->CountReceived(QStringLiteral("\\r\\nLCD\\r")) >= 1; },
                       kWindowMs);
    }

    QString PanelWindow() const { return x_.PanelWindowOf(panel_.processId()); }

    // For a failure message: how the panel stands and what it said.
    std::string Why() {
        return (panel_.state() == QProcess::Running
                    ? "panel running"
                    : "panel ended, exit code " + std::to_string(panel_.exitCode())) +
               "; its errors: " + panel_.readAllStandardError().toStdString() +
               "; the simulator's log: " + sim_->Log().right(2000).toStdString();
    }

    QString window() const { return window_; }
    SimProcess& sim() { return *sim_; }
    QProcess& panel() { return panel_; }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    const XSession& x_;
    QTemporaryDir dir_;
    std::unique_ptr<SimProcess> sim_;
    QProcess panel_;
    QString window_;
};
