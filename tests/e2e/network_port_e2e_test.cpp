// The real program reaching the simulator through a serial device server on
// 127.0.0.1: ser2net in front of the simulator's pseudo-terminal, offering
// it as RFC 2217 (the panel sets the line through it) and as a plain TCP
// socket (the server's line format is fixed). Linux pseudo-terminals drop
// parity and data bits, so through them only the rate (the simulator
// answers only at its own) and the stop bits can be checked.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

#include "sim_process.h"
#include "x_session.h"

namespace {

// A port on 127.0.0.1 that nothing listens on now.
quint16 FreePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// ser2net with one connection, its device the simulator's pseudo-terminal.
class DeviceServer {
public:
    DeviceServer(const QString& accepter, const QString& connector) {
        const QString yaml = QStringLiteral(
                                 "connection: &panel#  accepter: %1#  connector: %2#  options:#"
                                 "    kickolduser: true#    mdns: false")
                                 .arg(accepter, connector);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral("ser2net"),
                       {"-n", "-u", "-P", dir_.filePath("pid"), "-Y", yaml});
    }
    ~DeviceServer() { Kill(); }
    // Whether it listens on 127.0.0.1:port within ms. Seen in the system's
    // table of sockets, not by connecting: ser2net hands its line to the
    // newest client, so a probe would take it from a panel that already
    // called.
    bool Listening(quint16 port, int ms = 10000) const {
        const QString local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0'));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QFile table(QStringLiteral("/proc/net/tcp"));
            if (table.open(QIODevice::ReadOnly))
                for (const QByteArray& line : table.readAll().split('\n')) {
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() > 3 &&
                        QString::fromLatin1(fields[1]).toUpper() == local.toUpper() &&
                        fields[3] == "0A")
                        return true;
                }
            QThread::msleep(10);
        }
        return false;
    }
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
};

// Trace milliseconds of the link's turns after the port came back.
struct RestartTimes {
    qint64 opened = 0;
    qint64 step0 = 0;
    qint64 found = 0;
    qint64 greeting = 0;
    qint64 frame = 0;
};

RestartTimes Times(const QString& trace) {
    RestartTimes times;
    const auto at = [&](const QRegularExpression& pattern, qsizetype from) {
        const QRegularExpressionMatch match = pattern.match(trace, from);
        return match.hasMatch() ? match : QRegularExpressionMatch();
    };
    const auto ms = [](const QRegularExpressionMatch& match) {
        return match.hasMatch() ? match.captured(1).toLongLong() : 0;
    };
    const QRegularExpressionMatch opened =
        at(QRegularExpression(QStringLiteral("\\n +(\\d+) -- COM1 \\([^)]*\\) opened")), 0);
    const qsizetype from = opened.hasMatch() ? opened.capturedStart() : 0;
    times.opened = ms(opened);
    times.step0 = ms(at(QRegularExpression(QStringLiteral("\\n +(\\d+) -- search step 0:")), from));
    times.found = ms(at(QRegularExpression(QStringLiteral("\\n +(\\d+) -- found:")), from));
    times.greeting = ms(at(QRegularExpression(QStringLiteral("\\n +(\\d+) -- greeting")), from));
    times.frame = ms(at(QRegularExpression(QStringLiteral("\\n +(\\d+) rx \\\\x1A0220")),
                        trace.indexOf(QStringLiteral("-- greeting"))));
    return times;
}

class NetworkPortE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (QProcess::execute(QStringLiteral("ser2net"), {"-v"}) != 0)
            GTEST_SKIP() << "ser2net is not installed (scripts/install-deps.sh --test)";
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir_.filePath("vantiro"));
        // A one-copy guard of its own: another copy running on this machine
        // must not refuse this one.
        QDir(dir_.path()).mkdir("run");
        ::chmod(QFile::encodeName(dir_.filePath("run")).constData(), 0700);
        sim_ =
            std::make_unique<SimProcess>(dir_.filePath("sim.log"), QStringList{"--baud", "2400"});
        ASSERT_FALSE(sim_->device().isEmpty());
        port_ = FreePort();
    }
    void TearDown() override {
        if (panel_.state() != QProcess::NotRunning) {
            panel_.kill();
            panel_.waitForFinished();
        }
    }
    void PointCom1At(const QString& address) {
        QFile entry(dir_.filePath("COM1"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(address.toUtf8() + "\n");
    }
    void StartPanel() {
        QProcessEnvironment env = x_.Environment();
        env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel_.setProcessEnvironment(env);
        panel_.setStandardOutputFile(QProcess::nullDevice());
        panel_.setStandardErrorFile(dir_.filePath("errors"));
        panel_.start(dir_.filePath("vantiro"), {"--trace", dir_.filePath("trace")});
    }
    QString Trace() const { return FileText("trace"); }
    QString FileText(const QString& name) const {
        QFile file(dir_.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    std::string Why() const {
        return (panel_.state() == QProcess::Running
                    ? std::string("panel running")
                    : "panel ended, exit code " + std::to_string(panel_.exitCode())) +
               "; its errors: " + FileText("errors").toStdString() +
               "\ntrace: " + Trace().right(3000).toStdString() +
               "\nsimulator: " + sim_->Log().right(1500).toStdString();
    }
    // The display frames the simulator has sent.
    int Frames() const { return sim_->CountReceived(QStringLiteral("\\r\\nLCD\\r")); }

    XSession x_;
    QTemporaryDir dir_;
    std::unique_ptr<SimProcess> sim_;
    quint16 port_ = 0;
    QProcess panel_;
};

TEST_F(NetworkPortE2E, Rfc2217FindsMirrorsTakesKeysAndComesBackAfterARestart) {
    const QString accepter = QStringLiteral("telnet(rfc2217),tcp,127.0.0.1,%1").arg(port_);
    const QString connector = QStringLiteral("serialdev,%1,9600n81,local").arg(sim_->device());
    auto server = std::make_unique<DeviceServer>(accepter, connector);
    ASSERT_TRUE(server->Listening(port_));
    PointCom1At(QStringLiteral("rfc2217://127.0.0.1:%1").arg(port_));
    StartPanel();

    // Found by the search at 2400 baud, which the server set on the line.
    ASSERT_TRUE(WaitFor([&] { return Trace().contains("found: \"UP\" at 2400 baud"); }, 60000))
        << Why();
    ASSERT_TRUE(WaitFor([&] { return Frames() >= 2; }, 20000)) << Why();
    EXPECT_TRUE(Trace().contains(QStringLiteral("COM1 (rfc2217://127.0.0.1:%1").arg(port_)))
        << Why();
    // The server's answers to the step that found the instrument, told as
    // they came, between the step and the "UP" it brought.
    EXPECT_TRUE(Trace().contains(QRegularExpression(QStringLiteral(
        "search step 5: 2400 baud[^\\n]*\\n([^\\n]*\\n)*? +\\d+ -- COM1: the server set 2400 "
        "baud, 8 data bits, no parity, 2 stop bits\\n([^\\n]*\\n)*? +\\d+ -- found: \"UP\""))))
        << Why();
    // The line as the server set it: the rate, and two stop bits.
    const int fd =
        ::open(sim_->device().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        termios line{};
        ASSERT_EQ(tcgetattr(fd, &line), 0);
        EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B2400));
        EXPECT_NE(line.c_cflag & CSTOPB, 0u);
        ::close(fd);
    }

    // A key pressed on the PC's keyboard reaches the instrument.
    QString window;
    ASSERT_TRUE(
        WaitFor([&] { return !(window = x_.PanelWindowOf(panel_.processId())).isEmpty(); }, 30000));
    x_.Xdotool({"windowfocus", "--sync", window});
    x_.Xdotool({"key", "m"});
    EXPECT_TRUE(WaitFor([&] { return sim_->CountReceived(QStringLiteral("BEEP&M<")) >= 1; }, 10000))
        << Why();

    // The server killed and started again: the panel mirrors again by itself.
    server.reset();
    ASSERT_TRUE(WaitFor([&] { return Trace().contains("went away"); }, 10000)) << Why();
    const int lostAt = Trace().lastIndexOf("went away");
    server = std::make_unique<DeviceServer>(accepter, connector);
    ASSERT_TRUE(server->Listening(port_));
    QElapsedTimer back;
    back.start();
    // Mirrored again: the first display frame after the new "UP", the
    // answer to the greeting, which the tick after it shows.
    const QRegularExpression frameAfterUp(
        QStringLiteral("found: \"UP\"[\\s\\S]*\\n +\\d+ rx \\\\x1A0220"));
    ASSERT_TRUE(WaitFor([&] { return Trace().mid(lostAt).contains(frameAfterUp); }, 30000))
        << Why();
    const qint64 mirrored = back.elapsed();
    const RestartTimes times = Times(Trace().mid(lostAt));
    // Figures, and a bound the link's own timing allows with room for a
    // busy machine. By that timing, once the server is back the port is
    // tried again within a second; the search then waits 5 ticks at the
    // rate it found before (2400 baud), steps 0 to 5 take 11 ticks, the
    // greeting follows 5 ticks after step 5 and its answer is mirrored at
    // the tick after it: about 2.2 s after the reopening, 3.2 s at most
    // after the server is back.
    std::printf(
        "mirrored again %lld ms after the device server was back: port open again after "
        "about %lld ms; then search step 0 +%lld ms, \"UP\" +%lld ms, greeting +%lld ms, first "
        "frame +%lld ms\n",
        static_cast<long long>(mirrored),
        static_cast<long long>(mirrored - (times.frame - times.opened)),
        static_cast<long long>(times.step0 - times.opened),
        static_cast<long long>(times.found - times.opened),
        static_cast<long long>(times.greeting - times.opened),
        static_cast<long long>(times.frame - times.opened));
    EXPECT_LT(mirrored, 4500) << Why();
    // The server's answers come between the ticks; the trace keeps its order.
    qint64 last = 0;
    for (const QString& line : Trace().split('\n')) {
        const qint64 ms = line.section(' ', 0, 0, QString::SectionSkipEmpty).toLongLong();
        if (line.isEmpty() || ms == 0) continue;
        EXPECT_LE(last, ms) << line.toStdString();
        last = ms;
    }
    EXPECT_TRUE(FileText("errors").contains(QStringLiteral("127.0.0.1:%1").arg(port_))) << Why();
}

TEST_F(NetworkPortE2E, PlainSocketMirrorsAtTheServersRate) {
    DeviceServer server(QStringLiteral("tcp,127.0.0.1,%1").arg(port_),
                        QStringLiteral("serialdev,%1,2400n82,local").arg(sim_->device()));
    ASSERT_TRUE(server.Listening(port_));
    PointCom1At(QStringLiteral("socket://127.0.0.1:%1").arg(port_));
    StartPanel();
    // The search's first step already reaches the instrument: the line's
    // rate is the server's, whatever the step says.
    ASSERT_TRUE(WaitFor([&] { return Trace().contains("found: \"UP\""); }, 60000)) << Why();
    EXPECT_TRUE(Trace().contains("found: \"UP\" at 9600 baud")) << Why();
    ASSERT_TRUE(WaitFor([&] { return Frames() >= 2; }, 20000)) << Why();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
