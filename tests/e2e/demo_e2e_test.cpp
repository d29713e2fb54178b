// The demo of an installed copy, started with the command of its desktop
// entry's action, under a private X server: it finds the simulated
// instrument, mirrors it and takes a key, says it is a demo, and leaves the
// user's settings folder, whose COM1 entry leads to a line with an
// instrument (the simulator) on it, untouched and unopened.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>

#include "sim/transmitter_menu.h"
#include "sim_process.h"
#include "tool_run.h"
#include "x_session.h"

namespace {

// Generous deadlines: the machine may be busy with other builds and tests.
constexpr int kWindowMs = 60000;
constexpr int kLinkMs = 60000;
constexpr int kScreenMs = 30000;

// Where the MENU key and the close cross lie on the panel.
constexpr QPoint kMenuKey(300 + 32, 232 + 22);
constexpr QPoint kCloseButton(388 + 7, 19);

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything under a folder as the file system tells it, without following
// links: kind, size, times to the nanosecond, inode, and what a file holds
// or a link points at. A file read, written, replaced or made shows.
std::map<std::string, std::string> Snapshot(const QString& root) {
    std::map<std::string, std::string> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        std::string entry = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                            std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                            "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISLNK(st.st_mode))
            entry += " -> " + QFile::symLinkTarget(path).toStdString();
        else if (S_ISREG(st.st_mode))
            entry += " " + ReadAll(path).toHex().toStdString();
        entries[QDir(root).relativeFilePath(path).toStdString()] = entry;
    }
    return entries;
}

// The fields of one CSV record (RFC 4180; no record here spans lines).
QStringList CsvFields(const QString& record) {
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < record.size(); ++i) {
        const QChar c = record[i];
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < record.size() && record[i + 1] == QLatin1Char('"'))
                fields.last() += record[++i];
            else
                quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

class DemoE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        // An installed copy: bin/ beside share/vantiro.
        ASSERT_TRUE(QDir().mkpath(Root() + "/bin"));
        ASSERT_TRUE(QDir().mkpath(Root() + "/share/vantiro"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTIRO_PATH), Program()));
        for (const QString& folder : {Home(), UserDir(), RuntimeDir(), TempDir()})
            ASSERT_TRUE(QDir().mkpath(folder)) << qPrintable(folder);
        ::chmod(QFile::encodeName(RuntimeDir()).constData(), 0700);
        // The user's own settings: COM1 at 19200 baud, even parity, 7 data
        // bits, 1 stop bit, key click on; COM1 leads to a line with a
        // simulator on it at the demo's rate, which the demo must not touch.
        QFile config(UserDir() + "/Vantiro.cfg");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        const uint32_t record[] = {1, 19200, 2, 7, 1, 1};
        config.write(reinterpret_cast<const char*>(record), sizeof record);
        config.close();
        sim = std::make_unique<SimProcess>(
            dir.filePath("sim.log"), QStringList{"--baud", "2400", "--link", UserDir() + "/COM1"});
        ASSERT_FALSE(sim->device().isEmpty());
    }
    void TearDown() override {
        if (panel && panel->state() != QProcess::NotRunning) {
            panel->kill();
            panel->waitForFinished();
        }
    }

    QString Root() const { return dir.filePath("root"); }
    QString Program() const { return Root() + "/bin/vantiro"; }
    QString Home() const { return dir.filePath("home"); }
    QString ConfigHome() const { return dir.filePath("config"); }
    QString UserDir() const { return ConfigHome() + "/vantiro"; }
    QString RuntimeDir() const { return dir.filePath("run"); }
    QString TempDir() const { return dir.filePath("tmp"); }
    QString Trace() const { return dir.filePath("trace.txt"); }
    QString Recording() const { return dir.filePath("display.csv"); }

    void StartDemo() {
        QProcessEnvironment env = x.Environment();
        env.insert("HOME", Home());
        env.insert("XDG_CONFIG_HOME", ConfigHome());
        env.insert("XDG_RUNTIME_DIR", RuntimeDir());
        env.insert("TMPDIR", TempDir());
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel = std::make_unique<QProcess>();
        panel->setProcessEnvironment(env);
        panel->setProcessChannelMode(QProcess::ForwardedChannels);
        panel->start(Program(),
                     DemoArguments() + QStringList{"--trace", Trace(), "--record", Recording()});
    }

    // The arguments of the desktop entry's demo action.
    static QStringList DemoArguments() {
        const QString exec = DesktopEntryValue(QString::fromUtf8(ReadAll(VANTIRO_DESKTOP_ENTRY)),
                                               "Exec", "Desktop Action demo");
        return exec.split(' ', Qt::SkipEmptyParts).mid(1);
    }

    // The records of the recording after its header, each as its fields.
    QList<QStringList> Records() const {
        QList<QStringList> records;
        const QStringList lines = QString::fromUtf8(ReadAll(Recording())).split("\r\n");
        for (qsizetype i = 1; i + 1 < lines.size(); ++i) records << CsvFields(lines[i]);
        return records;
    }
    // Rows 1 and 2 of each record that shows the measurement, in order.
    QStringList Measurements() const {
        static const QRegularExpression row1(QStringLiteral("^PV +\\d+\\.\\d+ kPa *$"));
        static const QRegularExpression row2(QStringLiteral("^OUT +\\d+\\.\\d+mA +\\d+\\.\\d%$"));
        QStringList shown;
        for (const QStringList& record : Records())
            if (record.size() > 2 && row1.match(record[1]).hasMatch() &&
                row2.match(record[2]).hasMatch())
                shown << record[1] + "|" + record[2];
        return shown;
    }
    bool Shows(const std::string& row1, const std::string& row2) const {
        for (const QStringList& record : Records())
            if (record.size() > 2 && record[1] == QString::fromStdString(row1) &&
                record[2] == QString::fromStdString(row2))
                return true;
        return false;
    }
    // A second copy shows its refusal box instead of the panel.
    bool RefusedByAnotherCopy() const {
        return !x.Xdotool({"search", "--onlyvisible", "--pid", QString::number(panel->processId()),
                           "--name", "^Vantiro Error$"})
                    .isEmpty();
    }
    std::string Why() const {
        return "recording:\n" + ReadAll(Recording()).right(1500).toStdString() + "\ntrace:\n" +
               ReadAll(Trace()).right(3000).toStdString();
    }

    XSession x;
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<QProcess> panel;
};

TEST_F(DemoE2E, MirrorsTheSimulatedInstrumentTakesAKeyAndLeavesTheUsersSettingsAlone) {
    const auto userFolder = Snapshot(ConfigHome());
    ASSERT_EQ(userFolder.size(), 3u) << "vantiro, its Vantiro.cfg and COM1";
    ASSERT_EQ(DemoArguments(), QStringList{"--demo"}) << VANTIRO_DESKTOP_ENTRY;
    StartDemo();
    QString window;
    ASSERT_TRUE(WaitFor([&] { return !(window = x.PanelWindowOf(panel->processId())).isEmpty(); },
                        kWindowMs))
        << "no panel window; panel " << (panel->state() == QProcess::Running ? "running" : "ended")
        << (RefusedByAnotherCopy() ? ", refused: another copy holds the one-copy guard" : "");
    EXPECT_EQ(x.Xdotool({"getwindowname", window}), "Vantiro - Demo (simulated instrument)");

    // Found at the sixth step of the search, and mirrored: a reading that moves.
    ASSERT_TRUE(WaitFor([&] { return Measurements().size() >= 2; }, kLinkMs)) << Why();
    const QString trace = QString::fromUtf8(ReadAll(Trace()));
    EXPECT_TRUE(trace.contains(" -- demo: simulated instrument")) << Why();
    EXPECT_TRUE(trace.contains("-- search step 5: 2400 baud, no parity\n")) << Why();
    EXPECT_TRUE(trace.contains("-- found: \"UP\" at 2400 baud, no parity\n")) << Why();
    // The first opening is at the defaults, not at the user's settings.
    const qsizetype opened = trace.indexOf(" opened: ");
    EXPECT_EQ(trace.mid(opened, trace.indexOf('\n', opened) - opened),
              " opened: 9600 baud, no parity, 8 data bits, 2 stop bits")
        << Why();
    const QStringList first = Records().value(0);
    EXPECT_TRUE(first.value(1).startsWith("demo: simulated instrument")) << Why();

    // MENU opens the instrument's menu at its first page.
    sim::TransmitterMenu model;
    model.PressKey('<');
    const sim::Screen menu = model.Render(50);
    EXPECT_FALSE(Shows(menu.row1, menu.row2));
    x.Click(x.Geometry(window).topLeft() + kMenuKey);
    EXPECT_TRUE(WaitFor([&] { return Shows(menu.row1, menu.row2); }, kScreenMs))
        << "expected \"" << menu.row1 << "\" / \"" << menu.row2 << "\"\n"
        << Why();

    // Closed as a user closes it: it ends well and has saved nothing of the
    // user's, nor touched the line behind the user's COM1.
    x.Click(x.Geometry(window).topLeft() + kCloseButton);
    ASSERT_TRUE(panel->waitForFinished(kWindowMs));
    EXPECT_EQ(panel->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(panel->exitCode(), 0);
    EXPECT_EQ(Snapshot(ConfigHome()), userFolder);
    EXPECT_TRUE(sim->Received().isEmpty()) << sim->Log().toStdString();
    EXPECT_TRUE(Snapshot(TempDir()).empty()) << "the demo's own folder goes with it";
    EXPECT_FALSE(QFile::exists(Root() + "/bin/Vantiro.cfg"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
