#pragma once

#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// A private Wayland compositor (weston) with a runtime directory of its own.
// Headless it has an output but no input devices; on an X display (a
// private Xvfb) it draws into an X window and takes that window's pointer
// as its own, so xdotool works its clients. Its screenshooter, for which it
// runs with --debug, shows what it composes.
class WestonSession {
public:
    // xDisplay empty: headless. scale: the output's device pixels per pixel;
    // the output is 1024 x 768 pixels at every scale.
    explicit WestonSession(const QString& xDisplay = QString(), int scale = 1) {
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.remove("WAYLAND_DISPLAY");
        if (xDisplay.isEmpty())
            env.remove("DISPLAY");
        else
            env.insert("DISPLAY", xDisplay);
        server_.setProcessEnvironment(env);
        server_.setStandardOutputFile(runtime_.filePath("weston.log"));
        server_.setStandardErrorFile(runtime_.filePath("weston.log"), QIODevice::Append);
        const QString backend =
            xDisplay.isEmpty() ? QStringLiteral("headless-backend.so") : "x11-backend.so";
        server_.start(
            QStringLiteral("weston"),
            {"--backend=" + backend, "--use-pixman", "--debug", "--socket=" + kSocket,
             "--width=" + QString::number(1024 * scale), "--height=" + QString::number(768 * scale),
             "--scale=" + QString::number(scale), "--idle-time=0"});
        if (!server_.waitForStarted(30000)) return;
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(runtime_.filePath(kSocket)) && clock.elapsed() < 30000 &&
               server_.state() == QProcess::Running)
            QTest::qWait(50);
        ok_ = QFile::exists(runtime_.filePath(kSocket));
    }
    ~WestonSession() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }

    bool ok() const { return ok_; }
    QString Log() const {
        QFile log(runtime_.filePath("weston.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // What a client needs to reach this compositor, and no X display.
    QProcessEnvironment ClientEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        env.insert("WAYLAND_DISPLAY", kSocket);
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.remove("DISPLAY");
        return env;
    }

    // The whole output as composed; a null image if the screenshooter fails.
    QImage Screenshot() const {
        QTemporaryDir shots;
        QProcess shooter;
        shooter.setProcessEnvironment(ClientEnvironment());
        shooter.setWorkingDirectory(shots.path());
        shooter.start(QStringLiteral("weston-screenshooter"), {});
        if (!shooter.waitForFinished(30000) || shooter.exitCode() != 0) return QImage();
        const QStringList files = QDir(shots.path()).entryList({"*.png"}, QDir::Files);
        return files.isEmpty() ? QImage() : QImage(QDir(shots.path()).filePath(files.first()));
    }

private:
    const QString kSocket = QStringLiteral("vantiro-test");
    QTemporaryDir runtime_;
    QProcess server_;
    bool ok_ = false;
};
