// The real program killed with SIGKILL in the middle of the save it makes on
// its way out, as a power cut could catch it: its settings file holds the
// whole record it had or the whole record it was saving, and at most the one
// fresh file of that save is left. The kills are aimed at the changes the
// save makes in the program's directory, from its fresh file's creation on,
// and each is known to have come between that and the rename, when the file
// must still hold the old record and the fresh file be left, or after it.
#include <gtest/gtest.h>
#include <sched.h>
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

#include "directory_watch.h"
#include "sim_process.h"
#include "x_session.h"

namespace {

constexpr int kWindowMs = 60000;
// Eight kills, and more until one has come between the fresh file's
// creation and the rename, where the kills show the most.
constexpr int kKills = 8;
constexpr int kMostKills = 24;
// A kill comes right after the fresh file's creation or one of the next few
// changes: its opening, writing and closing, then its rename.
constexpr int kChangesAfterCreation = 4;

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

    qint64 pid() const { return panel_.processId(); }
    QProcess& panel() { return panel_; }
    QString dir() const { return dir_.path(); }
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

// Whether `name` is a fresh file of the settings file's save.
bool IsFreshFile(const std::string& name) {
    return name.starts_with("Vantiro.cfg.") && name.ends_with(".tmp");
}

// Waits until the save creates its fresh file, then for `changes` more
// changes in the directory, or until the program has ended; false if no
// fresh file came.
bool AwaitSaveStep(DirectoryWatch& watch, int changes, QProcess& panel) {
    QElapsedTimer clock;
    clock.start();
    int after = -1;  // changes since the creation; -1 until it
    while (after < changes) {
        // Read once more after the end: the changes made before it are in.
        const bool ended = panel.state() == QProcess::NotRunning || panel.waitForFinished(0);
        const std::vector<DirectoryWatch::Change> came = watch.Await(ended ? 0 : 100);
        for (const DirectoryWatch::Change& change : came) {
            if (after >= 0)
                ++after;
            else if ((change.what & IN_CREATE) && IsFreshFile(change.name))
                after = 0;
        }
        if (came.empty() && (ended || clock.elapsed() > kWindowMs)) break;
    }
    return after >= 0;
}

// A save's steps take microseconds, less than this test may take to answer
// a change. So that a kill lands at the step it is aimed at, the program's
// main thread gives way to this test while it lives: both run on one CPU and
// the program only when nothing else there wants to, so that each change it
// makes hands the CPU over. Where either is refused the kills land later, as
// their count shows.
class GivingWay {
public:
    explicit GivingWay(qint64 pid) {
        // Process 0 would be this test itself.
        if (pid <= 0 || sched_getaffinity(0, sizeof own_, &own_) != 0) return;
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &own_)) ++cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        sched_setaffinity(0, sizeof one, &one);
        sched_setaffinity(static_cast<pid_t>(pid), sizeof one, &one);
        const sched_param none{};
        sched_setscheduler(static_cast<pid_t>(pid), SCHED_IDLE, &none);
    }
    ~GivingWay() {
        if (CPU_COUNT(&own_) > 0) sched_setaffinity(0, sizeof own_, &own_);
    }
    GivingWay(const GivingWay&) = delete;
    GivingWay& operator=(const GivingWay&) = delete;

private:
    cpu_set_t own_{};
};

TEST(PanelKilledWhileClosing, LeavesTheOldOrTheNewRecord) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";

    // Left alone, the program saves the new record.
    {
        PanelRun run(x);
        ASSERT_NO_FATAL_FAILURE(run.Start());
        run.ClickSet9600AndClose();
        ASSERT_TRUE(run.WaitForExit());
        ASSERT_EQ(run.Config().toHex(' '), kNew.toHex(' '));
        EXPECT_EQ(run.Leftovers(), QStringList());
    }

    int kills = 0, betweenFreshAndRename = 0, afterRename = 0, exitedFirst = 0;
    while (kills < kKills || (betweenFreshAndRename == 0 && kills < kMostKills)) {
        const int kill = ++kills;
        PanelRun run(x);
        ASSERT_NO_FATAL_FAILURE(run.Start());
        DirectoryWatch watch(run.dir().toStdString());
        ASSERT_TRUE(watch.ok());
        const int aim = static_cast<int>(
            QRandomGenerator::global()->bounded(static_cast<quint32>(kChangesAfterCreation + 1)));
        bool saving = false;
        {
            const GivingWay givingWay(run.pid());
            run.ClickSet9600AndClose();
            saving = AwaitSaveStep(watch, aim, run.panel());
            if (!run.Kill()) ++exitedFirst;
        }
        ASSERT_TRUE(saving) << "kill " << kill << ": the program made no fresh file";

        const QByteArray config = run.Config();
        const QStringList leftovers = run.Leftovers();
        ASSERT_TRUE(config == kOld || config == kNew)
            << "kill " << kill << " at change " << aim << " after the fresh file's creation left "
            << config.toHex(' ').data();
        EXPECT_LE(leftovers.size(), 1) << leftovers.join(' ').toStdString();
        // Its fresh file is left only by a kill ahead of the rename, and
        // then the file must not have changed yet.
        if (leftovers.isEmpty()) {
            EXPECT_EQ(config.toHex(' '), kNew.toHex(' ')) << "kill " << kill;
            ++afterRename;
        } else {
            EXPECT_EQ(config.toHex(' '), kOld.toHex(' '))
                << "kill " << kill << " came before the rename, yet the file changed";
            ++betweenFreshAndRename;
        }
    }
    std::printf(
        "%d kills, each at one of the first %d changes in the directory from the save's fresh "
        "file on: %d between its creation and the rename, leaving the old record, %d after the "
        "rename, leaving the new (the program had ended before %d of them)\n",
        kills, kChangesAfterCreation + 1, betweenFreshAndRename, afterRename, exitedFirst);
    EXPECT_GE(betweenFreshAndRename, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
