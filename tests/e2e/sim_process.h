#pragma once

#include <signal.h>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTime>
#include <functional>

// One line of the simulator's traffic log: "12:04:31.207 rx \r\nLCD\r".
struct SimLogLine {
    QTime time;
    QString direction;  // "rx" received, "tx" sent, "--" a note
    QString text;       // as the log writes it: bytes escaped as \r \n \\ \xHH

    // The bytes an escaped rx or tx text stands for.
    QByteArray Bytes() const {
        QByteArray bytes;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c != QLatin1Char('\\') || i + 1 == text.size()) {
                bytes += static_cast<char>(c.unicode());
                continue;
            }
            const QChar kind = text[++i];
            if (kind == QLatin1Char('r')) {
                bytes += '\r';
            } else if (kind == QLatin1Char('n')) {
                bytes += '\n';
            } else if (kind == QLatin1Char('x')) {
                bytes += static_cast<char>(text.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                bytes += static_cast<char>(kind.unicode());
            }
        }
        return bytes;
    }
};

// Milliseconds from one log line to a later one (the log keeps local time of
// day only).
inline int MsBetween(const SimLogLine& earlier, const SimLogLine& later) {
    const int ms = earlier.time.msecsTo(later.time);
    return ms < 0 ? ms + 24 * 3600 * 1000 : ms;
}

// vantiro-sim started for a test, with its traffic log.
class SimProcess {
public:
    SimProcess(const QString& logPath, const QStringList& arguments) : logPath_(logPath) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(VANTIRO_SIM_PATH), arguments + QStringList{"--log", logPath});
        // The first line is the pty's path, written once the simulator is ready.
        QElapsedTimer clock;
        clock.start();
        while (!process_.canReadLine() && clock.elapsed() < 30000 &&
               process_.state() != QProcess::NotRunning)
            process_.waitForReadyRead(1000);
        if (process_.canReadLine()) device_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~SimProcess() {
        Resume();
        process_.terminate();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(5000);
    }

    QString device() const { return device_; }
    bool running() const { return process_.state() == QProcess::Running; }
    QString Log() const {
        QFile file(logPath_);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Every complete line of the log, in order.
    QList<SimLogLine> Lines() const {
        QList<SimLogLine> lines;
        const QString log = Log();
        const QStringList raw = log.split(QLatin1Char('\n'));
        // The last piece is empty or a line still being written.
        for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
            const QString& line = raw[i];
            const qsizetype first = line.indexOf(QLatin1Char(' '));
            const qsizetype second = line.indexOf(QLatin1Char(' '), first + 1);
            if (first < 0 || second < 0) continue;
            lines.append({QTime::fromString(line.left(first), QStringLiteral("HH:mm:ss.zzz")),
                          line.mid(first + 1, second - first - 1), line.mid(second + 1)});
        }
        return lines;
    }
    // Lines the simulator received, in order.
    QStringList Received() const {
        QStringList lines;
        for (const SimLogLine& line : Lines())
            if (line.direction == QLatin1String("rx")) lines << line.text;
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

// The index of the first line from `from` on with this direction whose text
// contains `text`; -1 if none.
inline int FindLine(const QList<SimLogLine>& lines, const QString& direction, const QString& text,
                    int from = 0) {
    for (int i = std::max(from, 0); i < lines.size(); ++i)
        if (lines[i].direction == direction && lines[i].text.contains(text)) return i;
    return -1;
}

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
