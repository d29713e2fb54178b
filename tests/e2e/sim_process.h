#pragma once

#include <signal.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <functional>

// vantiro-sim started for a test, with its traffic log.
class SimProcess {
public:
    SimProcess(const QString& logPath, const QStringList& arguments) : logPath_(logPath) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(VANTIRO_SIM_PATH), arguments + QStringList{"--log", logPath});
        if (process_.waitForReadyRead(10000))
            device_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SimProcess() {
        Resume();
        process_.terminate();
        process_.waitForFinished(5000);
    }

    QString device() const { return device_; }
    bool running() const { return process_.state() == QProcess::Running; }
    QString Log() const {
        QFile file(logPath_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Lines the simulator received, in order.
    QStringList Received() const {
        QStringList lines;
        for (const QString& line : Log().split(QLatin1Char('\n')))
            if (line.contains(QLatin1String(" rx ")))
                lines << line.section(QLatin1String(" rx "), 1);
        return lines;
    }
    // The first received line that contains text, from `from` on; -1 if none.
    int IndexReceived(const QString& text, int from = 0) const {
        const QStringList lines = Received();
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return -1;
    }
    int CountReceived(const QString& text) const {
        int n = 0;
        for (const QString& line : Received()) n += line.contains(text);
        return n;
    }

    void Pause() { ::kill(static_cast<pid_t>(process_.processId()), SIGSTOP); }
    void Resume() { ::kill(static_cast<pid_t>(process_.processId()), SIGCONT); }

    QProcess& process() { return process_; }

private:
    QString logPath_;
    QString device_;
    QProcess process_;
};

// Waits, serving the event loop, until done() holds or timeoutMs passes.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(20);
    }
    return true;
}
