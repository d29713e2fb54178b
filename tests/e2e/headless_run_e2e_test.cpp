// "vantiro --run": a procedure run with no window and no display against
// the simulator on a pseudo-terminal, its output and its exit status.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "sim_process.h"

namespace {

// A copy of the program in a directory of its own, its COM2 linked to a
// simulator at 2400 baud and its COM7 to nothing.
class HeadlessRig {
public:
    HeadlessRig() {
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir_.filePath("vantiro"));
        sim_ = std::make_unique<SimProcess>(
            dir_.filePath("sim.log"),
            QStringList{"--baud", "2400", "--link", dir_.filePath("COM2")});
        // A port that cannot open on any machine: its entry leads nowhere.
        QFile::link(dir_.filePath("no-such-device"), dir_.filePath("COM7"));
    }

    QString Write(const QString& name, const QByteArray& text) {
        QFile file(dir_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }

    struct Ran {
        int status = -1;
        QString out;
        QString err;
        qint64 ms = 0;
    };
    // No display: nothing to show the window on, were one made.
    void Start(QProcess& run, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        // Runs are filed in the user's audit trail: the test's own.
        env.insert("XDG_DATA_HOME", dir_.filePath("data"));
        run.setProcessEnvironment(env);
        run.start(dir_.filePath("vantiro"), arguments);
    }
    Ran Run(const QStringList& arguments) {
        QProcess run;
        QElapsedTimer clock;
        clock.start();
        Start(run, arguments);
        run.waitForFinished(120000);
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1,
                QString::fromUtf8(run.readAllStandardOutput()),
                QString::fromUtf8(run.readAllStandardError()), clock.elapsed()};
    }

    QTemporaryDir dir_;
    std::unique_ptr<SimProcess> sim_;
};

struct Case {
    const char* name;
    const char* procedure;
    QStringList arguments;
    int status;
    const char* out;  // a part of standard output
    const char* err;  // a part of standard error
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HeadlessRun : public testing::TestWithParam<Case> {};

TEST_P(HeadlessRun, EndsWithItsStatus) {
    HeadlessRig rig;
    ASSERT_FALSE(rig.sim_->device().isEmpty());
    const Case& c = GetParam();
    const QString file = rig.Write("procedure.lua", c.procedure);
    const HeadlessRig::Ran ran = rig.Run(QStringList{"--run", file} + c.arguments);
    const std::string shown = "status " + std::to_string(ran.status) +
                              "; out: " + ran.out.toStdString() + "; err: " + ran.err.toStdString();
    EXPECT_EQ(ran.status, c.status) << shown;
    EXPECT_TRUE(ran.out.contains(QString::fromUtf8(c.out))) << shown;
    EXPECT_TRUE(ran.err.contains(QString::fromUtf8(c.err))) << shown;
    // A port that cannot open is given up after seconds, not minutes.
    EXPECT_LT(ran.ms, 60000) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, HeadlessRun,
    testing::Values(
        Case{"Passed",
             "press('MENU', 'DOWN')\n"
             "wait_for{row1 = '12 DAMPING'}\n"
             "note('damping', read(2, '^([%d.]+) s$'))\n"
             "note('who', params.who)\n"
             "press('MENU')\n",
             {"--port", "COM2", "--set", "who=lab 3"},
             0,
             "step 2, line 2: wait_for row1 = \"12 DAMPING\"\n",
             ""},
        Case{"NotedValues",
             "note('unit', 'kPa')\n",
             {"--port", "2"},
             0,
             "passed\nnoted unit = kPa\n",
             ""},
        Case{"Failed",
             "press('MENU')\n"
             "\n"
             "wait_for{row1 = '12 DAMPING', timeout = 2}\n",
             {"--port", "COM2"},
             1,
             "failed at line 3: wait_for row1 = \"12 DAMPING\": not shown within 2 s; the display "
             "showed row 1 \"11 UNIT\", row 2 \"kPa\"",
             ""},
        Case{"DoesNotLoad",
             "press('MENU'\n",
             {"--port", "COM2"},
             2,
             "could not run",
             "could not run procedure.lua: it does not load: procedure.lua:2:"},
        Case{"PortDoesNotOpen",
             "press('MENU')\n",
             {"--port", "COM7"},
             2,
             "",
             "COM7 cannot be opened"},
        Case{"NoSuchFile",
             "",
             {"--port", "COM2", "--run", "missing.lua"},
             2,
             "",
             "could not run: missing.lua"},
        Case{"Demo",
             "press('MENU')\nwait_for{row1 = '11 UNIT'}\n",
             {"--demo"},
             0,
             "(demo: simulated instrument)",
             ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two runs on one port: the port's own lock lets one through, and the other
// cannot open it.
TEST(HeadlessRunLock, TwoOnOnePort) {
    HeadlessRig rig;
    ASSERT_FALSE(rig.sim_->device().isEmpty());
    const QString slow = rig.Write("slow.lua", "press('MENU')\nsleep(15)\npress('MENU')\n");
    QProcess first;
    rig.Start(first, {"--run", slow, "--port", "COM2"});
    ASSERT_TRUE(first.waitForReadyRead(30000));  // its first line: it holds the port
    QElapsedTimer clock;
    clock.start();
    while (!QString::fromUtf8(first.peek(4096)).contains(QStringLiteral("step 1")) &&
           clock.elapsed() < 30000)
        first.waitForReadyRead(500);
    const HeadlessRig::Ran second = rig.Run({"--run", slow, "--port", "COM2"});
    EXPECT_EQ(second.status, 2) << second.out.toStdString() << second.err.toStdString();
    EXPECT_TRUE(second.err.contains(QStringLiteral("COM2 cannot be opened")))
        << second.err.toStdString();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardOutput().toStdString();
}

// The examples in the tree, against the simulator: the walk reads every
// setting, the set-up sets some from params and reads them back, and a
// second walk finds them.
TEST(Examples, SetUpAndWalk) {
    HeadlessRig rig;
    ASSERT_FALSE(rig.sim_->device().isEmpty());
    const QString examples = QStringLiteral(VANTIRO_EXAMPLES_DIR);
    const HeadlessRig::Ran walk = rig.Run({"--run", examples + "/menu_walk.lua", "--port", "COM2"});
    EXPECT_EQ(walk.status, 0) << walk.out.toStdString() << walk.err.toStdString();
    for (const char* setting : {"noted 11 UNIT = kPa\n", "noted 12 DAMPING = 2.0 s\n",
                                "noted 31 TAG = PT-101\n", "noted 63 LANGUAGE = English\n"})
        EXPECT_TRUE(walk.out.contains(QString::fromUtf8(setting))) << walk.out.toStdString();

    const HeadlessRig::Ran setUp =
        rig.Run({"--run", examples + "/set_up_transmitter.lua", "--port", "COM2", "--set",
                 "unit=bar", "--set", "range_lo=0.5", "--set", "range_hi=2.5", "--set", "damping=4",
                 "--set", "tag=TT-42"});
    EXPECT_EQ(setUp.status, 0) << setUp.out.toStdString() << setUp.err.toStdString();
    EXPECT_TRUE(setUp.out.contains(QStringLiteral("noted 22 RANGE HI = 2.5000 bar\n")))
        << setUp.out.toStdString();

    const HeadlessRig::Ran again =
        rig.Run({"--run", examples + "/menu_walk.lua", "--port", "COM2"});
    EXPECT_EQ(again.status, 0) << again.out.toStdString();
    for (const char* setting : {"noted 11 UNIT = bar\n", "noted 12 DAMPING = 4.0 s\n",
                                "noted 21 RANGE LO = 0.5000 bar\n", "noted 31 TAG = TT-42\n"})
        EXPECT_TRUE(again.out.contains(QString::fromUtf8(setting))) << again.out.toStdString();

    // Asked for what the instrument does not take, it fails and says so.
    const HeadlessRig::Ran refused = rig.Run(
        {"--run", examples + "/set_up_transmitter.lua", "--port", "COM2", "--set", "damping=99"});
    EXPECT_EQ(refused.status, 1) << refused.out.toStdString();
    EXPECT_TRUE(refused.out.contains(QStringLiteral("12 DAMPING refused 99")))
        << refused.out.toStdString();
}

// ser2net on 127.0.0.1 offering the simulator's pseudo-terminal by RFC 2217.
class DeviceServer {
public:
    DeviceServer(const QString& device, quint16 port) : port_(port) {
        const QString yaml =
            QStringLiteral(
                "connection: &run#  accepter: telnet(rfc2217),tcp,127.0.0.1,%1#"
                "  connector: serialdev,%2,9600n81,local#  options:#    mdns: false")
                .arg(port)
                .arg(device);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QStringLiteral("ser2net"),
                       {"-n", "-u", "-P", dir_.filePath("pid"), "-Y", yaml});
    }
    ~DeviceServer() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Seen in the system's table of sockets: a probe would take the line.
    bool Listening() const {
        const QString local = QStringLiteral("0100007F:%1").arg(port_, 4, 16, QLatin1Char('0'));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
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

private:
    quint16 port_;
    QTemporaryDir dir_;
    QProcess process_;
};

// SIGTERM stops a run where it is, which says so and ends with status 1.
TEST(HeadlessRunLock, StoppedBySigterm) {
    HeadlessRig rig;
    ASSERT_FALSE(rig.sim_->device().isEmpty());
    const QString slow = rig.Write("slow.lua", "press('MENU')\nsleep(60)\n");
    QProcess run;
    rig.Start(run, {"--run", slow, "--port", "COM2"});
    QElapsedTimer clock;
    clock.start();
    QString out;
    while (!out.contains(QStringLiteral("step 2, line 2: sleep 60")) && clock.elapsed() < 30000) {
        run.waitForReadyRead(500);
        out += QString::fromUtf8(run.readAllStandardOutput());
    }
    ASSERT_TRUE(out.contains(QStringLiteral("sleep 60"))) << out.toStdString();
    run.terminate();
    ASSERT_TRUE(run.waitForFinished(10000));
    out += QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_TRUE(
        out.contains(QStringLiteral("stopped at line 2: stopped by the user at step 2, sleep 60")))
        << out.toStdString();
}

// A procedure run on a port on the network: COM3's entry names the server.
TEST(HeadlessRunOnTheNetwork, ThroughADeviceServer) {
    HeadlessRig rig;
    ASSERT_FALSE(rig.sim_->device().isEmpty());
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    DeviceServer server(rig.sim_->device(), port);
    ASSERT_TRUE(server.Listening());
    rig.Write("COM3", QStringLiteral("rfc2217://127.0.0.1:%1\n").arg(port).toUtf8());
    const QString file =
        rig.Write("procedure.lua",
                  "press('MENU')\nwait_for{row1 = '11 UNIT'}\nnote('unit', read(2, '(%a+)'))\n");
    const HeadlessRig::Ran ran = rig.Run({"--run", file, "--port", "COM3"});
    EXPECT_EQ(ran.status, 0) << ran.out.toStdString() << ran.err.toStdString();
    EXPECT_TRUE(ran.out.contains(QStringLiteral("passed\nnoted unit = kPa\n")))
        << ran.out.toStdString() << ran.err.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
