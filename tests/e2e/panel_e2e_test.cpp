// The real program under a private X server, worked with xdotool against the
// simulator: what a user's clicks do on the wire, on screen and on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "sim_process.h"
#include "x_session.h"

namespace {

const QString kArtifacts = QStringLiteral(VANTIRO_ARTIFACTS_DIR);

// A copy of the program in a directory of its own, so its COM1 link and its
// configuration file live there, with a private runtime directory for its
// single-instance lock.
class PanelInstall {
public:
    explicit PanelInstall(const XSession& x) : x_(x) {
        QFile::copy(QStringLiteral(VANTIRO_PATH), exe());
        QDir(dir_.path()).mkdir("run");
        ::chmod(QFile::encodeName(dir_.filePath("run")).constData(), 0700);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QString exe() const { return dir_.filePath("vantiro"); }

    // Starts a copy of the program; the caller owns the process.
    std::unique_ptr<QProcess> Start(const QString& lang = "en_US.UTF-8") const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = x_.Environment();
        env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        env.insert("LANG", lang);
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(exe(), {});
        return process;
    }

private:
    const XSession& x_;
    QTemporaryDir dir_;
};

class PanelE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        sim = std::make_unique<SimProcess>(
            install.path("sim.log"), QStringList{"--baud", "9600", "--link", install.path("COM1")});
        ASSERT_FALSE(sim->device().isEmpty());
    }

    // Starts the panel and waits for its window and a running link.
    void StartPanel(const QString& lang = "en_US.UTF-8") {
        panel = install.Start(lang);
        WaitForWindow();
        ASSERT_EQ(frame.size(), QSize(424, 506));
        ASSERT_TRUE(WaitFor([&] { return sim->CountReceived("\\r\\nLCD\\r") >= 1; }, 20000));
    }

    void WaitForWindow() {
        const bool shown =
            WaitFor([&] { return !(window = x.FindWindow("^Main$")).isEmpty(); }, 30000);
        ASSERT_TRUE(shown) << "panel "
                           << (panel->state() == QProcess::Running ? "running" : "ended")
                           << ", exit code " << panel->exitCode() << ", "
                           << x.Xdotool({"search", "--name", "."}).toStdString();
        frame = x.Geometry(window);
    }

    QPoint At(int x, int y) const { return frame.topLeft() + QPoint(x, y); }
    QPoint KeyCentre(int left, int top) const { return At(left + 32, top + 22); }
    QPoint ButtonCentre(int left) const { return At(left + 7, 19); }

    XSession x;
    PanelInstall install{x};
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<QProcess> panel;
    QString window;
    QRect frame;
};

TEST_F(PanelE2E, KeysReachTheWireCornersAreCutAndClosingSaves) {
    StartPanel();

    x.Click(KeyCentre(60, 232));  // key 7
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived("\\r\\nBEEP&M7&LCD\\r") == 1; }, 5000));
    x.Click(KeyCentre(300, 400));  // ENT
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived("\\r\\nBEEP&M=&LCD\\r") == 1; }, 5000));

    // A press in a cut-away corner goes to what lies behind: no drag. The
    // same press on the bare case drags the window.
    x.Drag(At(1, 1), At(61, 41));
    EXPECT_EQ(x.Geometry(window).topLeft(), frame.topLeft());
    x.Drag(At(8, 250), At(48, 270));
    EXPECT_TRUE(WaitFor(
        [&] { return x.Geometry(window).topLeft() == frame.topLeft() + QPoint(40, 20); }, 3000));
    frame = x.Geometry(window);

    QTest::qWait(1500);  // a few polls, so the mirror shows the instrument
    EXPECT_TRUE(x.Screenshot(frame, kArtifacts + "/panel-en.png"));

    // The Chinese button: the instrument switches its rows, the panel its texts.
    x.Click(ButtonCentre(321));
    EXPECT_TRUE(
        WaitFor([&] { return sim->CountReceived("LANGUAGE1&MENU00&LCD&BEEP") == 1; }, 5000));
    QTest::qWait(1500);
    EXPECT_TRUE(x.Screenshot(frame, kArtifacts + "/panel-zh.png"));

    x.Click(ButtonCentre(388));  // Close
    ASSERT_TRUE(panel->waitForFinished(10000));
    EXPECT_EQ(panel->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(panel->exitCode(), 0);
    QFile config(install.path("Vantiro.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().toHex(' '),
              "01 00 00 00 80 25 00 00 00 00 00 00 08 00 00 00 02 00 00 00 00 00 00 00");
}

TEST_F(PanelE2E, ASecondCopyIsRefusedAndTheFirstRunsOn) {
    StartPanel();
    auto second = install.Start();
    QString box;
    ASSERT_TRUE(WaitFor([&] { return !(box = x.FindWindow("^Vantiro Error$")).isEmpty(); }, 30000));
    x.Xdotool({"windowfocus", "--sync", box});
    x.Xdotool({"key", "Return"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(QFile::exists(install.path("Vantiro.cfg")));  // the refused copy wrote nothing
    EXPECT_EQ(panel->state(), QProcess::Running);

    // Killed, the first copy leaves no guard behind.
    panel->kill();
    panel->waitForFinished();
    auto third = install.Start();
    EXPECT_TRUE(WaitFor([&] { return !x.FindWindow("^Main$").isEmpty(); }, 30000));
    EXPECT_TRUE(x.FindWindow("^Vantiro Error$").isEmpty());
    third->terminate();
    third->waitForFinished();
}

TEST_F(PanelE2E, LanguageButtonsDuringTheSearchWaitForTheLink) {
    sim->Pause();  // the panel searches in vain
    panel = install.Start();
    WaitForWindow();
    QTest::qWait(500);
    x.Click(ButtonCentre(307));  // English
    x.Click(ButtonCentre(321));  // Chinese: replaces the English command
    QTest::qWait(500);
    sim->Resume();
    ASSERT_TRUE(
        WaitFor([&] { return sim->CountReceived("LANGUAGE1&MENU00&LCD&BEEP") == 1; }, 30000));
    EXPECT_EQ(sim->CountReceived("LANGUAGE0&MENU00&LCD&BEEP"), 0);
    // The language sent once after the first greeting follows the switch.
    EXPECT_EQ(sim->CountReceived("\\r\\nLANGUAGE1&MENU00&LCD\\r"), 1);
    EXPECT_EQ(sim->CountReceived("\\r\\nLANGUAGE0&MENU00&LCD\\r"), 0);
}

TEST_F(PanelE2E, ConfigMovesTheLinkToTheChosenPort) {
    SimProcess other(install.path("sim2.log"), {"--baud", "4800", "--link", install.path("COM2")});
    ASSERT_FALSE(other.device().isEmpty());
    StartPanel();
    x.Click(ButtonCentre(374));  // Config
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = x.FindWindow("^Communication Setup$")).isEmpty(); },
                        10000));
    const QPoint origin = x.Geometry(dialog).topLeft();
    x.Click(origin + QPoint(8 + 72 + 30, 8 + 20 + 10));  // opens the port list
    QTest::qWait(300);
    x.Xdotool({"key", "Down", "Return"});  // COM 2
    QTest::qWait(300);
    x.Click(origin + QPoint(136 + 28, 241 + 12));  // OK
    EXPECT_TRUE(WaitFor([&] { return x.FindWindow("^Communication Setup$").isEmpty(); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return other.CountReceived("\\r\\nLCD\\r") >= 1; }, 30000));

    x.Click(ButtonCentre(388));  // Close
    ASSERT_TRUE(panel->waitForFinished(10000));
    QFile config(install.path("Vantiro.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().left(4).toHex(' '), "02 00 00 00");
}

TEST_F(PanelE2E, Set9600MovesTheInstrumentAndIsStoredAtClose) {
    sim.reset();
    sim = std::make_unique<SimProcess>(
        install.path("sim.log"), QStringList{"--baud", "2400", "--link", install.path("COM1")});
    StartPanel();
    x.Click(ButtonCentre(335));  // Set 9600Bps
    ASSERT_TRUE(WaitFor([&] { return sim->CountReceived("BAUDRATE2&MENU62&LCD") == 1; }, 5000));
    // The instrument now answers at 9600 only: repeats run out, the search
    // finds it again and greets it a second time.
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived("\\r\\nBEEP&LCD\\r") == 2; }, 40000));

    x.Click(ButtonCentre(388));  // Close
    ASSERT_TRUE(panel->waitForFinished(10000));
    EXPECT_EQ(panel->exitCode(), 0);
    QFile config(install.path("Vantiro.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().toHex(' '),
              "01 00 00 00 80 25 00 00 00 00 00 00 08 00 00 00 01 00 00 00 00 00 00 00");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
