// The real program under a private X server while its instrument goes away
// and comes back: the simulator is killed (its pty hangs up, its COM1 link is
// left dangling) and started again on the same link, twenty times. Each time
// the panel must open the port again by itself, search, and poll within
// three seconds of the new simulator's start, without a click and without
// leaving a descriptor behind.
//
// Every wait is for an event, with a deadline generous enough for a loaded
// machine; the three seconds are measured on the simulator's own log clock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "sim_process.h"
#include "x_session.h"

namespace {

const QString kPoll = QStringLiteral("\\r\\nLCD\\r");
const QString kGreeting = QStringLiteral("\\r\\nBEEP&LCD\\r");

constexpr int kStartMs = 60000;  // the program's first start, on a loaded machine
constexpr int kEventMs = 30000;
constexpr int kBackWithinMs = 3000;
constexpr int kCycles = 20;

// What the process has open now, one descriptor a line: "5 -> /dev/pts/3".
QStringList OpenDescriptors(qint64 pid) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    QStringList open;
    for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        open << fd.fileName() + " -> " + fd.symLinkTarget();
    return open;
}

class ReplugE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        // A copy of its own, so that COM1 and the settings live beside it,
        // and a private runtime directory for its single-instance lock.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTIRO_PATH), dir.filePath("vantiro")));
        ASSERT_TRUE(QDir(dir.path()).mkdir("run"));
        ::chmod(QFile::encodeName(dir.filePath("run")).constData(), 0700);
    }
    void TearDown() override {
        sim.reset();
        if (panel.state() != QProcess::NotRunning) {
            panel.kill();
            panel.waitForFinished();
        }
    }

    void StartSimulator(int run) {
        sim = std::make_unique<SimProcess>(
            dir.filePath(QStringLiteral("sim-%1.log").arg(run)),
            QStringList{"--baud", "9600", "--link", dir.filePath("COM1")});
        ASSERT_FALSE(sim->device().isEmpty()) << "simulator " << run << " did not start";
    }

    // Killed, not asked to stop: the pty goes at once and the link stays.
    void KillSimulator() {
        sim->process().kill();
        sim->process().waitForFinished(kEventMs);
        sim.reset();
    }

    void StartPanel() {
        QProcessEnvironment env = x.Environment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel.setProcessEnvironment(env);
        panel.setProcessChannelMode(QProcess::SeparateChannels);
        panel.start(dir.filePath("vantiro"), {});
        ASSERT_TRUE(panel.waitForStarted(kEventMs));
    }

    // The first poll after the greeting: a poll that was queued when the old
    // line went away goes out first on the new one, ahead of the search.
    static int PollAfterGreeting(const QList<SimLogLine>& lines) {
        const int greeting = FindLine(lines, "rx", kGreeting);
        return greeting < 0 ? -1 : FindLine(lines, "rx", kPoll, greeting + 1);
    }

    bool WaitForPolling(int deadlineMs) {
        return WaitFor([&] { return PollAfterGreeting(sim->Lines()) >= 0; }, deadlineMs);
    }

    // Lines the panel has written to standard error that hold text.
    int ErrorLinesWith(const QString& text) {
        errors += QString::fromLocal8Bit(panel.readAllStandardError());
        return static_cast<int>(errors.count(text));
    }
    // The port named, and what it is after it in brackets.
    int WentAwayLines() {
        errors += QString::fromLocal8Bit(panel.readAllStandardError());
        return static_cast<int>(
            errors.count(QRegularExpression(QStringLiteral("COM1 (\\([^\\n]*\\) )?went away"))));
    }

    XSession x;
    QTemporaryDir dir;
    QProcess panel;
    std::unique_ptr<SimProcess> sim;
    QString errors;
};

TEST_F(ReplugE2E, TheInstrumentGoneAndBackTwentyTimesIsTakenUpEachTimeWithinThreeSeconds) {
    StartSimulator(0);
    StartPanel();
    ASSERT_TRUE(WaitForPolling(kStartMs)) << sim->Log().right(3000).toStdString();
    const qint64 pid = panel.processId();
    // Let the start-up settle (fonts, the X connection) before counting.
    ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kPoll) >= 3; }, kEventMs));
    const QStringList descriptorsBefore = OpenDescriptors(pid);
    ASSERT_FALSE(descriptorsBefore.isEmpty());

    int slowestMs = 0;
    for (int run = 1; run <= kCycles; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        KillSimulator();
        // The panel notices the hang-up at its next read or write.
        ASSERT_TRUE(WaitFor([&] { return WentAwayLines() >= run; }, kEventMs))
            << errors.toStdString();
        StartSimulator(run);
        // Searched for as something new on the line: greeted, then polled.
        ASSERT_TRUE(WaitForPolling(kEventMs)) << sim->Log().right(3000).toStdString();
        const QList<SimLogLine> lines = sim->Lines();
        const int backMs = MsBetween(lines.first(), lines[PollAfterGreeting(lines)]);
        EXPECT_LE(backMs, kBackWithinMs) << sim->Log().toStdString();
        slowestMs = std::max(slowestMs, backMs);
        ASSERT_EQ(panel.state(), QProcess::Running);
    }

    RecordProperty("slowest_ms", slowestMs);

    ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kPoll) >= 3; }, kEventMs));
    // The port and its lock, once each, as before; and nothing more in all.
    // (Threads of the start-up may have ended meanwhile, with their
    // descriptors: the total may shrink.)
    const QStringList descriptorsAfter = OpenDescriptors(pid);
    const auto portFiles = [](const QStringList& open) {
        return open.filter(QRegularExpression("-> (/dev/(pts|tty)|.*/LCK\\.\\.)")).size();
    };
    const std::string both = "before:\n" + descriptorsBefore.join('\n').toStdString() +
                             "\nafter:\n" + descriptorsAfter.join('\n').toStdString();
    EXPECT_EQ(portFiles(descriptorsBefore), 2) << both;
    EXPECT_EQ(portFiles(descriptorsAfter), 2) << both;
    EXPECT_LE(descriptorsAfter.size(), descriptorsBefore.size()) << both;
    // Each outage told once, not once a tick or once a try.
    EXPECT_EQ(WentAwayLines(), kCycles) << errors.toStdString();
    EXPECT_LE(ErrorLinesWith("cannot open COM1"), kCycles) << errors.toStdString();
    EXPECT_EQ(ErrorLinesWith("COM1 is open"), kCycles) << errors.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
