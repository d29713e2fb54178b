// The real program killed with SIGKILL at random instants between a click on
// its Close button and its exit, as a power cut could catch it in the middle
// of its save: its settings file holds the whole record it had or the whole
// record it was saving, and at most the one fresh file of that save is left.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <initializer_list>

#include "sim_process.h"
#include "x_session.h"

namespace {

constexpr int kWindowMs = 60000;
constexpr int kKills = 8;

QByteArray Record(std::initializer_list<quint32> fields) {
    QByteArray bytes;
    for (quint32 field : fields) {
        const quint32 little = qToLittleEndian(field);
        bytes.append(reinterpret_cast<const char*>(&little), 4);
    }
    return bytes;
}

// What the file holds before the run, and what the 96 button makes of it:
// COM1, 9600 baud, no parity, 8 data bits, one stop bit, the key click kept.
const QByteArray kOld = Record({2, 4800, 1, 7, 2, 1});
const QByteArray kNew = Record({1, 9600, 0, 8, 1, 1});

// One copy of the program in a directory of its own, with kOld in its file.
class PanelRun {
public:
    explicit PanelRun(const XSession& x) : x_(x) {
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir_.filePath("vantiro"));
        QFile config(dir_.filePath("Vantiro.cfg"));
        if (config.open(QIODevice::WriteOnly)) config.write(kOld);
    }
    ~PanelRun() {
        clicks_.waitForFinished(kWindowMs);
        if (panel_.state() != QProcess::NotRunning) {
            panel_.kill();
            panel_.waitForFinished();
        }
    }

    // Starts the program and waits for its window. No instrument is needed:
    // the settings are read before the port is opened, and saved however
    // the port fared.
    void Start() {
        QProcessEnvironment env = x_.Environment();
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel_.setProcessEnvironment(env);
        panel_.setStandardErrorFile(QProcess::nullDevice());  // it says the port cannot open
        panel_.start(dir_.filePath("vantiro"), {});
        ASSERT_TRUE(WaitFor([&] { return !PanelWindow().isEmpty(); }, kWindowMs)) << "no window";
    }

    // The 96 button, then the Close button, in one go; returns at once, so
    // that the kill can come while the clicks are still on their way.
    void ClickSet9600AndClose() {
        const QPoint origin = x_.Geometry(PanelWindow()).topLeft();
        const QPoint set9600 = origin + QPoint(335 + 7, 19);
        const QPoint close = origin + QPoint(388 + 7, 19);
        clicks_.setProcessEnvironment(x_.Environment());
        clicks_.start(
            QStringLiteral("xdotool"),
            {"mousemove", QString::number(set9600.x()), QString::number(set9600.y()), "click", "1",
             "mousemove", QString::number(close.x()), QString::number(close.y()), "click", "1"});
        clicks_.waitForStarted();
    }

    bool WaitForExit() { return panel_.waitForFinished(kWindowMs); }
    // True when the program was still running to be killed.
    bool Kill() {
        const bool running = panel_.state() == QProcess::Running;
        if (running) ::kill(static_cast<pid_t>(panel_.processId()), SIGKILL);
        panel_.waitForFinished(kWindowMs);
        clicks_.waitForFinished(kWindowMs);
        return running && panel_.exitStatus() == QProcess::CrashExit;
    }

    QByteArray Config() const {
        QFile config(dir_.filePath("Vantiro.cfg"));
        return config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    }
    // Entries beside the program and its file: fresh files of killed saves.
    QStringList Leftovers() const {
        QStringList names =
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        names.removeAll("vantiro");
        names.removeAll("Vantiro.cfg");
        return names;
    }

private:
    QString PanelWindow() const { return x_.PanelWindowOf(panel_.processId()); }

    const XSession& x_;
    QTemporaryDir dir_;
    QProcess panel_;
    QProcess clicks_;
};

TEST(PanelKilledWhileClosing, LeavesTheOldOrTheNewRecord) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";

    // Left alone, the program saves the new record; how long it takes from
    // the clicks to its exit bounds the instants the kills fall in.
    qint64 closingMs = 0;
    {
        PanelRun run(x);
        ASSERT_NO_FATAL_FAILURE(run.Start());
        QElapsedTimer clock;
        clock.start();
        run.ClickSet9600AndClose();
        ASSERT_TRUE(run.WaitForExit());
        closingMs = clock.elapsed();
        ASSERT_EQ(run.Config().toHex(' '), kNew.toHex(' '));
        EXPECT_EQ(run.Leftovers(), QStringList());
    }

    int oldLeft = 0, newLeft = 0, exitedFirst = 0;
    for (int kill = 1; kill <= kKills; ++kill) {
        PanelRun run(x);
        ASSERT_NO_FATAL_FAILURE(run.Start());
        run.ClickSet9600AndClose();
        const int delayMs = static_cast<int>(QRandomGenerator::global()->bounded(closingMs + 1));
        QTest::qSleep(delayMs);
        if (!run.Kill()) ++exitedFirst;

        const QByteArray config = run.Config();
        ASSERT_TRUE(config == kOld || config == kNew)
            << "kill " << kill << " after " << delayMs << " ms left " << config.toHex(' ').data();
        (config == kOld ? oldLeft : newLeft)++;
        EXPECT_LE(run.Leftovers().size(), 1) << run.Leftovers().join(' ').toStdString();
    }
    std::printf(
        "%d kills within %lld ms of the clicks: the old record %d times, the new %d times, "
        "anything else 0 times; %d runs had ended before their kill\n",
        kKills, static_cast<long long>(closingMs), oldLeft, newLeft, exitedFirst);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
