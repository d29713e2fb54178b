// The real program ended by a signal, as a logout, a service manager or a
// terminal ends it: it closes and saves as its Close button does, and exits 0;
// a save that fails is told on standard error and in the exit status, and
// waits for no one.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "sim_process.h"
#include "x_session.h"

namespace {

constexpr int kWindowMs = 60000;
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");

struct TerminationCase {
    const char* name;
    int signal;
};

void PrintTo(const TerminationCase& c, std::ostream* os) {
    *os << c.name;
}

// One copy of the program in a directory of its own, linked to a simulator,
// run until it ends one way or another; what it left in Vantiro.cfg.
class PanelRun {
public:
    explicit PanelRun(const XSession& x) : x_(x) {
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir_.filePath("vantiro"));
        QDir(dir_.path()).mkdir("run");
        ::chmod(QFile::encodeName(dir_.filePath("run")).constData(), 0700);
    }

    // Starts the program and waits for its window and a running link.
    void Start() {
        sim_ = std::make_unique<SimProcess>(
            dir_.filePath("sim.log"),
            QStringList{"--baud", "9600", "--link", dir_.filePath("COM1")});
        ASSERT_FALSE(sim_->device().isEmpty());
        QProcessEnvironment env = x_.Environment();
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel_.setProcessEnvironment(env);
        panel_.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        // Permission bits do not stop root: a program started by root is
        // held to them as anyone else is.
        panel_.setChildProcessModifier([] {
            prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
            prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        });
        panel_.start(dir_.filePath("vantiro"), {});
        ASSERT_TRUE(WaitFor([&] { return !PanelWindow().isEmpty(); }, kWindowMs)) << "no window";
        ASSERT_TRUE(WaitFor([&] { return sim_->CountReceived(kPoll) >= 2; }, kWindowMs))
            << "no link";
    }

    void ClickClose() { ClickTitleButton(388); }
    // The T-shaped tool: the setup dialog, modal, in a loop of its own.
    void OpenSetupDialog() {
        ClickTitleButton(374);
        ASSERT_TRUE(
            WaitFor([&] { return !x_.FindWindow("^Communication Setup$").isEmpty(); }, kWindowMs));
    }
    void Signal(int signal) { ::kill(static_cast<pid_t>(panel_.processId()), signal); }
    // The program's folder, where it saves, as one the user may not write to.
    void MakeFolderReadOnly() { ::chmod(QFile::encodeName(dir_.path()).constData(), 0555); }
    QString Folder() const { return dir_.path(); }
    QProcess& panel() { return panel_; }

    // Waits for the end: a normal exit with code 0; the saved file's bytes.
    QByteArray Ended() {
        EXPECT_TRUE(panel_.waitForFinished(kWindowMs));
        EXPECT_EQ(panel_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(panel_.exitCode(), 0);
        QFile config(dir_.filePath("Vantiro.cfg"));
        return config.open(QIODevice::ReadOnly) ? config.readAll().toHex(' ') : QByteArray();
    }

    ~PanelRun() {
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
        if (panel_.state() != QProcess::NotRunning) {
            panel_.kill();
            panel_.waitForFinished();
        }
    }

private:
    QString PanelWindow() const { return x_.PanelWindowOf(panel_.processId()); }
    void ClickTitleButton(int left) {
        const QRect frame = x_.Geometry(PanelWindow());
        x_.Click(frame.topLeft() + QPoint(left + 7, 19));
    }

    const XSession& x_;
    QTemporaryDir dir_;
    std::unique_ptr<SimProcess> sim_;
    QProcess panel_;
};

class Termination : public ::testing::TestWithParam<TerminationCase> {
protected:
    XSession x;
};

TEST_P(Termination, SavesWhatTheCloseButtonSavesAndExitsWithZero) {
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    QByteArray byCloseButton;
    {
        PanelRun run(x);
        ASSERT_NO_FATAL_FAILURE(run.Start());
        run.ClickClose();
        byCloseButton = run.Ended();
    }
    ASSERT_EQ(byCloseButton.size(), 24 * 3 - 1) << byCloseButton.toStdString();

    PanelRun run(x);  // a fresh directory: no file until the program saves one
    ASSERT_NO_FATAL_FAILURE(run.Start());
    run.Signal(GetParam().signal);
    EXPECT_EQ(run.Ended(), byCloseButton);
}

// A dialog open in a loop of its own holds nothing up: the signal ends the
// program all the same, having saved.
TEST_P(Termination, EndsWhileTheSetupDialogIsOpen) {
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    ASSERT_NO_FATAL_FAILURE(run.Start());
    ASSERT_NO_FATAL_FAILURE(run.OpenSetupDialog());
    run.Signal(GetParam().signal);
    EXPECT_EQ(run.Ended().size(), 24 * 3 - 1);
}

// However it stands, the program is gone within a few seconds of the signal;
// what it could not save is named where the one who sent it can read it.
TEST_P(Termination, AFailedSaveIsToldOnStandardErrorAndInTheExitStatus) {
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    ASSERT_NO_FATAL_FAILURE(run.Start());
    run.MakeFolderReadOnly();
    run.Signal(GetParam().signal);
    ASSERT_TRUE(run.panel().waitForFinished(20000)) << "still running 20 s after the signal";
    EXPECT_EQ(run.panel().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.panel().exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(run.panel().readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("vantiro: Cannot save the settings to %1: "
                                               "Permission denied\n")
                                    .arg(QDir(run.Folder()).filePath("Vantiro.cfg"))))
        << errors.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(run.Folder()).filePath("Vantiro.cfg")));
}

INSTANTIATE_TEST_SUITE_P(Signals, Termination,
                         ::testing::Values(TerminationCase{"Sigterm", SIGTERM},
                                           TerminationCase{"Sighup", SIGHUP},
                                           TerminationCase{"Sigint", SIGINT}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
