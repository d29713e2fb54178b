#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

// A private X server (Xvfb) and the xdotool and ImageMagick calls the tests
// make against it.
class XSession {
public:
    // Xvfb picks a free display itself and writes its number to the given
    // descriptor once it accepts connections. It does not reset when its
    // last client leaves: a test that kills its only program and starts
    // another must find the server as it was, not in the middle of a reset.
    explicit XSession(QSize screen = QSize(1024, 768)) {
        server_.setStandardErrorFile(QProcess::nullDevice());  // its warnings must not fill a pipe
        const QString size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
        server_.start(QStringLiteral("Xvfb"),
                      {"-displayfd", "1", "-screen", "0", size, "-nolisten", "tcp", "-noreset"});
        if (!server_.waitForStarted(30000)) return;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(30000))
            number += server_.readAllStandardOutput();
        if (number.trimmed().isEmpty()) return;
        display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~XSession() {
        server_.terminate();
        server_.waitForFinished(5000);
    }

    bool ok() const { return !display_.isEmpty(); }
    bool running() const { return server_.state() == QProcess::Running; }
    QString display() const { return display_; }

    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        return env;
    }

    // Runs xdotool (or another X client) and returns its standard output.
    QByteArray RunRaw(const QString& program, const QStringList& arguments,
                      int* exitCode = nullptr) const {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(program, arguments);
        const bool finished = process.waitForFinished(60000);
        if (exitCode) *exitCode = finished ? process.exitCode() : -1;
        return process.readAllStandardOutput();
    }
    QString Run(const QString& program, const QStringList& arguments,
                int* exitCode = nullptr) const {
        return QString::fromUtf8(RunRaw(program, arguments, exitCode)).trimmed();
    }
    QString Xdotool(const QStringList& arguments, int* exitCode = nullptr) const {
        return Run(QStringLiteral("xdotool"), arguments, exitCode);
    }

    // The first visible window whose name matches, or "".
    QString FindWindow(const QString& name) const {
        return Xdotool({"search", "--onlyvisible", "--name", name})
            .section(QLatin1Char('\n'), 0, 0);
    }
    // The visible windows of a process.
    QStringList WindowsOf(qint64 pid) const {
        return Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A process's panel window: its visible window of the panel's size. The
    // caption is shown nowhere, so the tests do not go by it.
    QString PanelWindowOf(qint64 pid) const {
        for (const QString& shown : WindowsOf(pid))
            if (Geometry(shown).size() == QSize(424, 506)) return shown;
        return QString();
    }

    // Whether window `upper` stands above window `lower` among the root's
    // children (no window manager reparents them here); xwininfo lists them
    // from the top down.
    bool Above(const QString& upper, const QString& lower) const {
        const QString tree = Run(QStringLiteral("xwininfo"), {"-root", "-children"});
        const auto at = [&](const QString& window) {
            const QString hex = QStringLiteral("0x") + QString::number(window.toULongLong(), 16);
            return tree.indexOf(QRegularExpression(QStringLiteral("\\s") + hex + "\\s"));
        };
        const qsizetype upperAt = at(upper);
        const qsizetype lowerAt = at(lower);
        return upperAt >= 0 && lowerAt >= 0 && upperAt < lowerAt;
    }

    QRect Geometry(const QString& window) const {
        const QString shell = Xdotool({"getwindowgeometry", "--shell", window});
        QRect r;
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            const int value = line.section(QLatin1Char('='), 1).toInt();
            if (line.startsWith("X=")) r.moveLeft(value);
            if (line.startsWith("Y=")) r.moveTop(value);
            if (line.startsWith("WIDTH=")) r.setWidth(value);
            if (line.startsWith("HEIGHT=")) r.setHeight(value);
        }
        return r;
    }

    void Click(QPoint at) const {
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // Presses at `from`, moves to `to`, releases there.
    void Drag(QPoint from, QPoint to) const {
        Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown",
                 "1", "mousemove", QString::number(to.x()), QString::number(to.y()), "mouseup",
                 "1"});
    }

    // What the screen shows in area; a null image if it cannot be read.
    QImage Grab(const QRect& area) const {
        return QImage::fromData(
            RunRaw(QStringLiteral("import"), {"-window", "root", "-crop", Crop(area), "png:-"}),
            "PNG");
    }

    bool Screenshot(const QRect& area, const QString& path) const {
        QDir().mkpath(QFileInfo(path).path());
        int code = -1;
        Run(QStringLiteral("import"), {"-window", "root", "-crop", Crop(area), path}, &code);
        return code == 0;
    }

private:
    static QString Crop(const QRect& area) {
        return QStringLiteral("%1x%2+%3+%4")
            .arg(area.width())
            .arg(area.height())
            .arg(area.x())
            .arg(area.y());
    }

    QString display_;
    QProcess server_;
};
