// The real program under a private X server, worked with xdotool against the
// simulator: what a user's clicks do on the wire, on screen and on disk.
//
// Every wait is for an event, with a deadline generous enough for a loaded
// machine. Messages are counted with "at least": an answer that comes late
// makes the program send its message again, as the protocol wants.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "sim_process.h"
#include "x_session.h"

namespace {

const QString kArtifacts = QStringLiteral(VANTIRO_ARTIFACTS_DIR);

// Message texts as the simulator's log shows them.
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");
const QString kGreeting = QStringLiteral("\\r\\nBEEP&LCD\\r");
const QString kEnglishAtStart = QStringLiteral("\\r\\nLANGUAGE0&MENU00&LCD\\r");
const QString kChineseAtStart = QStringLiteral("\\r\\nLANGUAGE1&MENU00&LCD\\r");
const QString kEnglishButton = QStringLiteral("LANGUAGE0&MENU00&LCD&BEEP");
const QString kChineseButton = QStringLiteral("LANGUAGE1&MENU00&LCD&BEEP");

const QString kEnglishLocale = QStringLiteral("en_US.UTF-8");
const QString kChineseLocale = QStringLiteral("zh_CN.UTF-8");

// Generous deadlines: the machine may be busy with other builds and tests.
constexpr int kWindowMs = 60000;
constexpr int kLinkMs = 60000;
constexpr int kWireMs = 30000;
constexpr int kScreenMs = 30000;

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

    // Starts a copy of the program (or another program) on a system of
    // this locale; the caller owns the process.
    std::unique_ptr<QProcess> Start(
        const QString& locale = kEnglishLocale, const QString& program = QString(),
        const QStringList& arguments = {},
        QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) const {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = x_.Environment();
        env.insert("XDG_RUNTIME_DIR", dir_.filePath("run"));
        env.insert("LANG", locale);
        env.insert("LC_ALL", locale);
        env.remove("LC_MESSAGES");
        env.remove("LANGUAGE");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(channels);
        process->start(program.isEmpty() ? exe() : program, arguments);
        return process;
    }

private:
    const XSession& x_;
    QTemporaryDir dir_;
};

// Pixels that differ between two pictures of one area.
int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull() || a.size() != b.size()) return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// True when the picture holds more than one colour: some text is drawn.
bool ShowsSomething(const QImage& image) {
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return true;
    return false;
}

// Two message boxes say the same: same size, same icon and text. The row of
// buttons at the bottom is left out: its look follows the keyboard focus.
bool SameMessage(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size() || a.height() <= 40) return false;
    const QRect message(0, 0, a.width(), a.height() - 40);
    return a.copy(message) == b.copy(message);
}

class PanelE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        StartSimulator("9600");
    }
    void TearDown() override {
        if (panel && panel->state() != QProcess::NotRunning) {
            panel->kill();
            panel->waitForFinished();
        }
    }

    void StartSimulator(const QString& baud) {
        sim.reset();
        sim = std::make_unique<SimProcess>(
            install.path("sim.log"), QStringList{"--baud", baud, "--link", install.path("COM1")});
        ASSERT_FALSE(sim->device().isEmpty());
    }

    // Starts the panel and waits for its window and a running link.
    void StartPanel(const QString& locale = kEnglishLocale) {
        panel = install.Start(locale);
        WaitForWindow();
        ASSERT_EQ(frame.size(), QSize(424, 506));
        ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kPoll) >= 1; }, kLinkMs))
            << sim->Log().right(3000).toStdString();
    }

    void WaitForWindow() {
        const bool shown = WaitFor(
            [&] { return !(window = x.PanelWindowOf(panel->processId())).isEmpty(); }, kWindowMs);
        ASSERT_TRUE(shown) << "panel "
                           << (panel->state() == QProcess::Running ? "running" : "ended")
                           << ", exit code " << panel->exitCode() << ", X server "
                           << (x.running() ? "running" : "gone") << ", windows "
                           << x.Xdotool({"search", "--name", "."}).toStdString();
        frame = x.Geometry(window);
    }

    // Waits until the panel has sent `more` further polls: each went out on
    // a quiet line, so the answers before the last one have been mirrored.
    bool WaitForPolls(int more) {
        const int polls = sim->CountReceived(kPoll);
        return WaitFor([&] { return sim->CountReceived(kPoll) >= polls + more; }, kWireMs);
    }

    bool WaitForWireText(const QString& text) {
        return WaitFor([&] { return sim->CountReceived(text) >= 1; }, kWireMs);
    }

    // The error box of a process as it shows once drawn, after which
    // Return dismisses it; a null image if none comes.
    QImage GrabAndDismissBox(QProcess& process) {
        QString box;
        const QStringList search{"search", "--onlyvisible",
                                 "--pid",  QString::number(process.processId()),
                                 "--name", "^Vantiro Error$"};
        if (!WaitFor([&] { return !(box = x.Xdotool(search)).isEmpty(); }, kWindowMs))
            return QImage();
        box = box.section(QLatin1Char('\n'), 0, 0);
        x.Xdotool({"windowfocus", "--sync", box});
        QImage shown;
        QImage previous;
        WaitFor(
            [&] {
                previous = shown;
                shown = x.Grab(x.Geometry(box));
                return ShowsSomething(shown) && shown == previous;
            },
            kScreenMs);
        x.Xdotool({"windowfocus", "--sync", box});
        x.Xdotool({"key", "Return"});
        EXPECT_TRUE(process.waitForFinished(kWindowMs));
        return shown;
    }

    // The refusal box in one language ("zh" or "en") as the program's own
    // code draws it on this system.
    QImage RefusalBox(const QString& locale, const QString& language) {
        auto helper = install.Start(locale, QStringLiteral(REFUSAL_BOX_PATH), {language});
        return GrabAndDismissBox(*helper);
    }

    QPoint At(int x, int y) const { return frame.topLeft() + QPoint(x, y); }
    QPoint KeyCentre(int left, int top) const { return At(left + 32, top + 22); }
    QPoint ButtonCentre(int left) const { return At(left + 7, 19); }
    // Display row 1, where the search text stands.
    QRect Row1() const { return QRect(At(68 + 4, 124 + 6), QSize(286, 27)); }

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
    EXPECT_TRUE(WaitForWireText("\\r\\nBEEP&M7&LCD\\r"));
    x.Click(KeyCentre(300, 400));  // ENT
    EXPECT_TRUE(WaitForWireText("\\r\\nBEEP&M=&LCD\\r"));

    // A press in a cut-away corner goes to what lies behind: no drag. The
    // same press on the bare case drags the window. The panel takes the two
    // in order, so once the second drag shows, the first has had its effect:
    // the window has moved by the second one only.
    x.Drag(At(1, 1), At(61, 41));
    x.Drag(At(8, 250), At(48, 270));
    const QPoint dragged = frame.topLeft() + QPoint(40, 20);
    EXPECT_TRUE(
        WaitFor([&] { return x.Geometry(window).topLeft() != frame.topLeft(); }, kScreenMs));
    EXPECT_EQ(x.Geometry(window).topLeft(), dragged);
    frame = x.Geometry(window);

    EXPECT_TRUE(WaitForPolls(3));  // the mirror shows the instrument
    EXPECT_TRUE(x.Screenshot(frame, kArtifacts + "/panel-en.png"));

    // The Chinese button: the instrument switches its rows, the panel its texts.
    x.Click(ButtonCentre(321));
    EXPECT_TRUE(WaitForWireText(kChineseButton));
    EXPECT_TRUE(WaitForPolls(3));
    EXPECT_TRUE(x.Screenshot(frame, kArtifacts + "/panel-zh.png"));

    x.Click(ButtonCentre(388));  // Close
    ASSERT_TRUE(panel->waitForFinished(kWindowMs));
    EXPECT_EQ(panel->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(panel->exitCode(), 0);
    QFile config(install.path("Vantiro.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().toHex(' '),
              "01 00 00 00 80 25 00 00 00 00 00 00 08 00 00 00 02 00 00 00 00 00 00 00");
}

// The refused copy says on standard error which copy runs, and brings that
// copy's window to the front (here above a window that covered it).
TEST_F(PanelE2E, ASecondCopyIsRefusedAndTheFirstRunsOn) {
    StartPanel();
    auto cover = install.Start(kEnglishLocale, QStringLiteral(REFUSAL_BOX_PATH), {"en"});
    QString coverWindow;
    ASSERT_TRUE(WaitFor([&] { return !(coverWindow = x.FindWindow("^Vantiro Error$")).isEmpty(); },
                        kWindowMs));
    ASSERT_TRUE(x.Above(coverWindow, window));
    auto second = install.Start(kEnglishLocale, QString(), {}, QProcess::ForwardedOutputChannel);
    EXPECT_TRUE(WaitFor([&] { return x.Above(window, coverWindow); }, kWindowMs))
        << "the running copy's window stayed below";
    cover->kill();
    cover->waitForFinished();
    const QImage refusal = GrabAndDismissBox(*second);
    ASSERT_FALSE(refusal.isNull()) << "no refusal shown";
    EXPECT_EQ(second->exitCode(), 0);
    const QString pid = QString::number(panel->processId());
    EXPECT_EQ(QString::fromLocal8Bit(second->readAllStandardError()),
              QStringLiteral("vantiro: another copy runs for this user (process %1 on display %2), "
                             "and only one may: close its window (or end it: kill %1), then start "
                             "again\n")
                  .arg(pid, x.display()));
    EXPECT_TRUE(SameMessage(refusal, RefusalBox(kEnglishLocale, "en")))
        << "not the English refusal";
    EXPECT_FALSE(QFile::exists(install.path("Vantiro.cfg")));  // the refused copy wrote nothing
    EXPECT_EQ(panel->state(), QProcess::Running);

    // Killed, the first copy leaves no guard behind: a new copy shows its
    // window, which a refused copy never does.
    panel->kill();
    panel->waitForFinished();
    auto third = install.Start();
    EXPECT_TRUE(WaitFor([&] { return !x.PanelWindowOf(third->processId()).isEmpty(); }, kWindowMs));
    EXPECT_TRUE(x.FindWindow("^Vantiro Error$").isEmpty());
    EXPECT_EQ(third->state(), QProcess::Running)
        << "X server " << x.display().toStdString() << (x.running() ? " running" : " gone");
    third->terminate();
    third->waitForFinished();
}

// On a Chinese system the panel tells the instrument to speak Chinese, and a
// second copy refuses in Chinese.
TEST_F(PanelE2E, OnAChineseSystemTheLanguageAndTheRefusalAreChinese) {
    StartPanel(kChineseLocale);
    EXPECT_TRUE(WaitFor([&] { return sim->IndexReceived(kChineseAtStart) >= 0; }, kWireMs));
    EXPECT_EQ(sim->CountReceived(kEnglishAtStart), 0);
    EXPECT_LT(sim->IndexReceived(kGreeting), sim->IndexReceived(kChineseAtStart));
    EXPECT_LT(sim->IndexReceived(kChineseAtStart), sim->IndexReceived(kPoll));

    auto second = install.Start(kChineseLocale);
    const QImage refusal = GrabAndDismissBox(*second);
    ASSERT_FALSE(refusal.isNull()) << "no refusal shown";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(panel->state(), QProcess::Running);
    // Held against the box in either language: the two differ.
    const QImage chinese = RefusalBox(kChineseLocale, "zh");
    EXPECT_TRUE(SameMessage(refusal, chinese)) << "not the Chinese refusal";
    EXPECT_FALSE(SameMessage(chinese, RefusalBox(kChineseLocale, "en")));
}

TEST_F(PanelE2E, LanguageButtonsDuringTheSearchWaitForTheLink) {
    sim->Pause();  // the panel searches in vain
    panel = install.Start();
    WaitForWindow();
    // The search text stands in row 1 once the search has begun.
    QImage english;
    ASSERT_TRUE(WaitFor([&] { return ShowsSomething(english = x.Grab(Row1())); }, kScreenMs));
    x.Click(ButtonCentre(307));  // English
    x.Click(ButtonCentre(321));  // Chinese: replaces the English command
    // Row 1 turns Chinese at the next tick: both clicks have been taken.
    ASSERT_TRUE(WaitFor([&] { return DifferingPixels(x.Grab(Row1()), english) > 0; }, kScreenMs));
    sim->Resume();
    ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kChineseButton) >= 1; }, kLinkMs));
    EXPECT_EQ(sim->CountReceived(kEnglishButton), 0);
    // The language sent once after the first greeting follows the switch.
    EXPECT_EQ(sim->CountReceived(kChineseAtStart), 1);
    EXPECT_EQ(sim->CountReceived(kEnglishAtStart), 0);
}

TEST_F(PanelE2E, ConfigMovesTheLinkToTheChosenPort) {
    SimProcess other(install.path("sim2.log"), {"--baud", "4800", "--link", install.path("COM2")});
    ASSERT_FALSE(other.device().isEmpty());
    StartPanel();
    x.Click(ButtonCentre(374));  // Config
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = x.FindWindow("^Communication Setup$")).isEmpty(); },
                        kWindowMs));
    const QPoint origin = x.Geometry(dialog).topLeft();
    const QStringList before = x.WindowsOf(panel->processId());
    x.Click(origin + QPoint(8 + 72 + 30, 8 + 20 + 10));  // opens the port list
    // The list is a window of its own; keys reach it once it is there, and
    // the choice is made once it has gone.
    QString list;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const QString& shown : x.WindowsOf(panel->processId()))
                if (!before.contains(shown)) list = shown;
            return !list.isEmpty();
        },
        kScreenMs));
    x.Xdotool({"key", "Down", "Return"});  // COM 2
    ASSERT_TRUE(
        WaitFor([&] { return !x.WindowsOf(panel->processId()).contains(list); }, kScreenMs));
    x.Click(origin + QPoint(136 + 28, 241 + 12));  // OK
    EXPECT_TRUE(
        WaitFor([&] { return x.FindWindow("^Communication Setup$").isEmpty(); }, kWindowMs));
    EXPECT_TRUE(WaitFor([&] { return other.CountReceived(kPoll) >= 1; }, kLinkMs));

    x.Click(ButtonCentre(388));  // Close
    ASSERT_TRUE(panel->waitForFinished(kWindowMs));
    QFile config(install.path("Vantiro.cfg"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_EQ(config.readAll().left(4).toHex(' '), "02 00 00 00");
}

TEST_F(PanelE2E, Set9600MovesTheInstrumentAndIsStoredAtClose) {
    StartSimulator("2400");
    StartPanel();
    x.Click(ButtonCentre(335));  // Set 9600Bps
    ASSERT_TRUE(WaitForWireText("BAUDRATE2&MENU62&LCD"));
    // The instrument now answers at 9600 only: repeats run out, the search
    // finds it again and greets it a second time.
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived(kGreeting) >= 2; }, kLinkMs));
    EXPECT_GT(sim->IndexReceived(kGreeting, sim->IndexReceived("BAUDRATE2&MENU62&LCD")), 0);

    x.Click(ButtonCentre(388));  // Close
    ASSERT_TRUE(panel->waitForFinished(kWindowMs));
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
