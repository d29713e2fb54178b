// The real program's command line under a private X server: Qt's own
// options and anything else not understood are named on standard error and
// ignored, and the panel starts as usual; Qt's environment still counts.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>

#include "panel_run.h"

namespace {

// Ends the panel as a service manager would and returns what it wrote on
// standard error.
QString EndAndCollectErrors(QProcess& panel) {
    ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
    EXPECT_TRUE(panel.waitForFinished(PanelRun::kWindowMs));
    EXPECT_EQ(panel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(panel.exitCode(), 0);
    return QString::fromLocal8Bit(panel.readAllStandardError());
}

// Each of these would change the start if Qt saw it: no platform plugin
// at all, another X server, another window title, a mirrored layout, a
// count of widgets printed at the end.
TEST(CommandLineE2E, QtsOwnOptionsAreIgnoredAndNamedAndThePanelStartsAsUsual) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    const QStringList arguments{"-platform", "nosuch",        "-display",
                                ":9999",     "-qwindowtitle", "Mirrored",
                                "-reverse",  "-widgetcount",  "stray words"};
    ASSERT_TRUE(run.Start(arguments)) << run.Why();
    EXPECT_EQ(x.Xdotool({"getwindowname", run.window()}), QStringLiteral("Vantiro"));
    const QString errors = EndAndCollectErrors(run.panel());
    EXPECT_EQ(errors.count(QStringLiteral("vantiro: ignored:")), 1) << errors.toStdString();
    EXPECT_TRUE(errors.startsWith(
        QStringLiteral("vantiro: ignored: -platform nosuch -display :9999 -qwindowtitle Mirrored "
                       "-reverse -widgetcount \"stray words\"\n")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Widgets left"))) << errors.toStdString();
}

// The platform chosen by the environment wins over one on the command line:
// offscreen, the panel runs its link but shows nothing on the X server.
TEST(CommandLineE2E, QtsEnvironmentStillChoosesThePlatform) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    QProcessEnvironment offscreen;
    offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    ASSERT_TRUE(run.Start({"-platform", "xcb"}, offscreen, false)) << run.Why();
    EXPECT_EQ(run.PanelWindow(), QString());
    const QString errors = EndAndCollectErrors(run.panel());
    EXPECT_TRUE(errors.startsWith(QStringLiteral("vantiro: ignored: -platform xcb\n")))
        << errors.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
