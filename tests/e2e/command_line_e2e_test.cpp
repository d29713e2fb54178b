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

// A start from a terminal over ssh, su or a cron job has no runtime
// directory; nothing of Qt's own is said about it. A trace or recording file
// that cannot be written is named where the user who typed the command
// reads, and the panel starts all the same.
TEST(CommandLineE2E, FilesThatCannotBeWrittenAreNamedAndNoRuntimeDirectoryIsMissed) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    QProcessEnvironment noRuntime;
    noRuntime.insert("XDG_RUNTIME_DIR", "");
    const QString trace = run.path("no/such/folder/trace.txt");
    const QString record = run.path("no/such/folder/display.csv");
    ASSERT_TRUE(run.Start({"--trace", trace, "--record", record}, noRuntime)) << run.Why();
    const QString errors = EndAndCollectErrors(run.panel());
    EXPECT_TRUE(errors.contains(QStringLiteral("vantiro: Cannot write the line trace to ") + trace))
        << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("vantiro: Cannot record the display into ") + record))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << errors.toStdString();
}

// Without a display there is nothing to show: one line says so, and the
// status is not the 0 of a run that ended normally.
TEST(CommandLineE2E, WithoutADisplayItSaysSoInOneLineAndEndsWithOne) {
    const struct {
        const char* display;  // nullptr: not set
        const char* why;
    } cases[] = {
        {nullptr, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {":4711", "could not connect to display :4711"},
    };
    for (const auto& c : cases) {
        QProcess panel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        if (c.display) env.insert("DISPLAY", c.display);
        panel.setProcessEnvironment(env);
        panel.start(QStringLiteral(VANTIRO_PATH), {});
        ASSERT_TRUE(panel.waitForFinished(PanelRun::kWindowMs));
        EXPECT_EQ(panel.exitStatus(), QProcess::NormalExit) << "not an abort";
        EXPECT_EQ(panel.exitCode(), 1);
        EXPECT_EQ(QString::fromLocal8Bit(panel.readAllStandardError()),
                  QStringLiteral("vantiro: cannot open a display (%1); run it on a desktop, or set "
                                 "DISPLAY or WAYLAND_DISPLAY to one\n")
                      .arg(QLatin1String(c.why)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
