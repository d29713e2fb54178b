// The Debian package unpacked under a temporary root, with no system install,
// and its panel started as a user's desktop would start it, under a private X
// server against the simulator: it finds the instrument through the per-user
// COM1 entry and mirrors it, shows itself with the name, window class and
// icon its desktop entry promises, and keeps its settings per user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "sim_process.h"
#include "tool_run.h"
#include "x_session.h"

namespace {

const QString kDeb = QStringLiteral(VANTIRO_DEB_PATH);
const QString kAppId = QStringLiteral(VANTIRO_APP_ID);

const QString kGreeting = QStringLiteral("\\r\\nBEEP&LCD\\r");
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");

// Generous deadlines: the machine may be busy with other builds and tests.
constexpr int kWindowMs = 60000;
constexpr int kLinkMs = 60000;
constexpr int kWireMs = 30000;

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class PackagedPanel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        ASSERT_TRUE(QFile::exists(kDeb)) << qPrintable(kDeb) << " not built";
        const ToolResult unpack = RunTool("dpkg-deb", {"-x", kDeb, Root()});
        ASSERT_EQ(unpack.exitCode, 0) << ::testing::PrintToString(unpack);
        for (const QString& folder : {Home(), UserDir(), RuntimeDir()})
            ASSERT_TRUE(QDir().mkpath(folder)) << qPrintable(folder);
        ::chmod(QFile::encodeName(RuntimeDir()).constData(), 0700);
    }
    void TearDown() override {
        if (panel && panel->state() != QProcess::NotRunning) {
            panel->kill();
            panel->waitForFinished();
        }
    }

    QString Root() const { return dir.filePath("root"); }
    QString Program() const { return Root() + "/usr/bin/vantiro"; }
    QString Home() const { return dir.filePath("home"); }
    // Apart from HOME, so that only XDG_CONFIG_HOME can lead the panel here.
    QString ConfigHome() const { return dir.filePath("config"); }
    QString UserDir() const { return ConfigHome() + "/vantiro"; }
    QString RuntimeDir() const { return dir.filePath("run"); }

    QProcessEnvironment UserEnvironment() const {
        QProcessEnvironment env = x.Environment();
        env.insert("HOME", Home());
        env.insert("XDG_CONFIG_HOME", ConfigHome());
        env.insert("XDG_RUNTIME_DIR", RuntimeDir());
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        return env;
    }

    QString InstalledDesktopValue(const QString& key) const {
        return DesktopEntryValue(
            ReadText(Root() + "/usr/share/applications/" + kAppId + ".desktop"), key);
    }

    QTemporaryDir dir;
    XSession x;
    std::unique_ptr<QProcess> panel;
};

TEST_F(PackagedPanel, FindsAndMirrorsTheInstrumentAndKeepsItsSettingsPerUser) {
    const ToolResult help = RunTool(Root() + "/usr/bin/vantiro-sim", {"--help"});
    EXPECT_EQ(help.exitCode, 0) << "the packaged simulator: " << ::testing::PrintToString(help);

    SimProcess sim(dir.filePath("sim.log"), {"--baud", "9600", "--link", UserDir() + "/COM1"});
    ASSERT_FALSE(sim.device().isEmpty());

    // Without a display, and before the panel runs: COM1 is the user's entry.
    const ToolResult list = RunTool(Program(), {"--list-ports"}, UserEnvironment());
    EXPECT_EQ(list.exitCode, 0) << ::testing::PrintToString(list);
    const QStringList ports = list.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(ports.size(), 8) << qPrintable(list.out);  // and this machine's consoles
    EXPECT_TRUE(ports[0].startsWith("COM1 ") && ports[0].contains(sim.device()))
        << qPrintable(ports[0]) << " should open " << qPrintable(sim.device());

    panel = std::make_unique<QProcess>();
    panel->setProcessEnvironment(UserEnvironment());
    panel->setProcessChannelMode(QProcess::ForwardedChannels);
    panel->start(Program(), {});
    QString window;
    ASSERT_TRUE(WaitFor([&] { return !(window = x.FindWindow("^Vantiro$")).isEmpty(); }, kWindowMs))
        << "no window titled Vantiro; panel "
        << (panel->state() == QProcess::Running ? "running" : "ended");
    const QRect frame = x.Geometry(window);

    // Grouped with its launcher: the window class the desktop entry names,
    // and an icon of the window's own (_NET_WM_ICON) at the theme's sizes.
    const QString wmClass = x.Run("xprop", {"-id", window, "WM_CLASS"});
    EXPECT_TRUE(wmClass.endsWith(", \"" + InstalledDesktopValue("StartupWMClass") + "\""))
        << qPrintable(wmClass);
    // The whole property: the six sizes take about 350 kB, more than xprop
    // reads unless told.
    const QString icon = x.Run("xprop", {"-len", "4000000", "-id", window, "_NET_WM_ICON"});
    for (int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.contains(QStringLiteral("Icon (%1 x %1)").arg(size))) << size;

    // Found: greeted, then polled.
    ASSERT_TRUE(WaitFor(
        [&] {
            const int greeting = sim.IndexReceived(kGreeting);
            return greeting >= 0 && sim.IndexReceived(kPoll, greeting + 1) >= 0;
        },
        kLinkMs))
        << sim.Log().right(3000).toStdString();
    const int polls = sim.CountReceived(kPoll);
    EXPECT_TRUE(WaitFor([&] { return sim.CountReceived(kPoll) >= polls + 3; }, kWireMs));
    x.Screenshot(frame, QStringLiteral(VANTIRO_ARTIFACTS_DIR "/packaged-panel-en.png"));

    x.Click(frame.topLeft() + QPoint(388 + 7, 19));  // the close cross
    ASSERT_TRUE(panel->waitForFinished(kWindowMs));
    EXPECT_EQ(panel->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(panel->exitCode(), 0);

    QFile config(UserDir() + "/Vantiro.cfg");
    ASSERT_TRUE(config.open(QIODevice::ReadOnly)) << qPrintable(config.fileName());
    EXPECT_EQ(config.size(), 24);
    EXPECT_FALSE(QFile::exists(Root() + "/usr/bin/Vantiro.cfg")) << "kept beside the program";
    EXPECT_FALSE(QFile::exists(Home() + "/.config/vantiro/Vantiro.cfg"))
        << "XDG_CONFIG_HOME not followed";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
