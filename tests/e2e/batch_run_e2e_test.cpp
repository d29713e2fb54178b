// "vantiro --run ... --params units.csv": one procedure on eight
// simulators at once, one link each, with a unit that fails, one that never
// answers and one pulled out mid-run; each is reported for what happened to
// it, the others pass, and every run is filed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "sim_process.h"

namespace {

// Damping set from the unit's params and read back; a unit whose params
// say "hold" waits that long before leaving the menu.
const char kProcedure[] = R"(press('MENU', 'DOWN')
wait_for{row1 = '12 DAMPING'}
press('ENT')
wait_for{row1 = pattern'^12 DAMPING%s+SET$'}
type(params.damping)
press('ENT')
wait_for{row1 = '12 DAMPING', timeout = 4}
note('damping', read(2, '^([%d.]+) s$'))
note('tag', params.tag)
sleep(tonumber(params.hold))
press('MENU')
wait_for{row1 = pattern'^PV'}
)";

class BatchRig {
public:
    // Simulators at 2400 baud linked as COM1 to COMcount; the silent one
    // never answers.
    explicit BatchRig(int count, int silent = 0) {
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir_.filePath("vantiro"));
        for (int port = 1; port <= count; ++port) {
            QStringList arguments{"--baud", "2400", "--link",
                                  dir_.filePath(QStringLiteral("COM%1").arg(port))};
            if (port == silent)
                arguments << "--silent-at"
                          << "0";
            sims_[port] = std::make_unique<SimProcess>(
                dir_.filePath(QStringLiteral("sim%1.log").arg(port)), arguments);
        }
    }

    QString Write(const QString& name, const QByteArray& text) {
        QFile file(dir_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }

    struct Ran {
        int status = -1;
        QString out;
        QString err;
    };
    Ran Run(const QStringList& arguments) {
        QProcess run;
        Start(run, arguments);
        run.waitForFinished(120000);
        return {run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1,
                QString::fromUtf8(run.readAllStandardOutput()),
                QString::fromUtf8(run.readAllStandardError())};
    }

    void Start(QProcess& run, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.insert("XDG_DATA_HOME", dir_.filePath("data"));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(dir_.path());
        run.start(dir_.filePath("vantiro"), arguments);
    }

    static constexpr int kFailing = 2;
    static constexpr int kSilent = 5;
    static constexpr int kPulled = 7;

    QTemporaryDir dir_;
    std::map<int, std::unique_ptr<SimProcess>> sims_;
};

TEST(BatchRun, EachUnitIsReportedForWhatHappenedToItAndTheOthersPass) {
    BatchRig rig(8, BatchRig::kSilent);
    for (const auto& [port, sim] : rig.sims_) ASSERT_FALSE(sim->device().isEmpty()) << port;
    const QString procedure = rig.Write("damping.lua", kProcedure);
    // A CSV as a spreadsheet writes it: a byte-order mark, CRLF, a quoted
    // comma. The failing unit asks for a damping the instrument refuses; the
    // pulled one holds in the menu long enough to be pulled.
    QByteArray units = "\xEF\xBB\xBFport,damping,tag,hold\r\n";
    for (int port = 1; port <= 8; ++port)
        units += QStringLiteral("COM%1,%2,\"PT-%1, line A\",%3\r\n")
                     .arg(port)
                     .arg(port == BatchRig::kFailing ? 99 : port)
                     .arg(port == BatchRig::kPulled ? 20 : 0)
                     .toUtf8();
    const QString table = rig.Write("units.csv", units);

    QProcess batch;
    rig.Start(batch, {"--run", procedure, "--params", table, "--report", "reports"});
    QString out;
    QElapsedTimer clock;
    clock.start();
    // Pulled once it holds in the menu: its simulator goes, and with it
    // the pseudo-terminal its COM7 leads to.
    const QRegularExpression holding(
        QStringLiteral("COM%1  \\[[ 0-9.]+ s\\] step \\d+, line 10: sleep").arg(BatchRig::kPulled));
    bool pulled = false;
    while (batch.state() != QProcess::NotRunning && clock.elapsed() < 150000) {
        batch.waitForReadyRead(500);
        out += QString::fromUtf8(batch.readAllStandardOutput());
        if (!pulled && out.contains(holding)) {
            rig.sims_[BatchRig::kPulled].reset();
            pulled = true;
        }
    }
    batch.waitForFinished(1000);
    ASSERT_EQ(batch.state(), QProcess::NotRunning);
    out += QString::fromUtf8(batch.readAllStandardOutput());
    const QString err = QString::fromUtf8(batch.readAllStandardError());
    const std::string shown = out.toStdString() + "\n-- stderr:\n" + err.toStdString();
    EXPECT_TRUE(pulled) << shown;
    EXPECT_EQ(batch.exitCode(), 1) << shown;

    // The table at the end: a line a unit.
    const qsizetype tableAt = out.indexOf(QStringLiteral("\nunit  result\n"));
    ASSERT_GE(tableAt, 0) << shown;
    const QString end = out.mid(tableAt);
    for (int port = 1; port <= 8; ++port) {
        SCOPED_TRACE(port);
        const QString line =
            end.section(QStringLiteral("\nCOM%1  ").arg(port), 1).section('\n', 0, 0);
        if (port == BatchRig::kFailing)
            EXPECT_TRUE(line.startsWith("failed at line 7")) << line.toStdString();
        else if (port == BatchRig::kSilent)
            EXPECT_TRUE(line.startsWith("could not run")) << line.toStdString();
        else if (port == BatchRig::kPulled)
            EXPECT_TRUE(line.startsWith("failed at line 11")) << line.toStdString();
        else
            EXPECT_TRUE(line.startsWith(
                QStringLiteral("passed; damping = %1.0; tag = PT-%1, line A").arg(port)))
                << line.toStdString();
    }

    // A report a unit, named by its port and its tag, each telling its result.
    const QDir reports(rig.dir_.filePath("reports"));
    for (int port = 1; port <= 8; ++port) {
        SCOPED_TRACE(port);
        const QStringList found = reports.entryList(
            {QStringLiteral("damping_COM%1_PT-%1--line-A_*.json").arg(port)}, QDir::Files);
        ASSERT_EQ(found.size(), 1) << reports.entryList().join(' ').toStdString();
        QFile file(reports.filePath(found.front()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        const QString outcome = report["result"]["outcome"].toString();
        EXPECT_EQ(outcome, port == BatchRig::kSilent ? "could not run"
                           : port == BatchRig::kFailing || port == BatchRig::kPulled ? "failed"
                                                                                     : "passed");
        EXPECT_EQ(report["port"]["name"].toString(), QStringLiteral("COM%1").arg(port));
    }

    // Each run is on the audit trail, and the trail's chain is whole.
    QProcess verify;
    rig.Start(verify, {"--verify-audit"});
    ASSERT_TRUE(verify.waitForFinished(30000));
    const QString verdict = QString::fromUtf8(verify.readAllStandardOutput());
    EXPECT_EQ(verify.exitCode(), 0) << verdict.toStdString();
    EXPECT_TRUE(verdict.contains("8 records, the chain unbroken")) << verdict.toStdString();
}

// One transmitter's settings read back become the params of the next: the
// clone in two commands, and the two compared equal.
TEST(BatchRun, AUnitsReadBackSetsUpAnotherAndTheTwoCompareEqual) {
    BatchRig rig(2);
    for (const auto& [port, sim] : rig.sims_) ASSERT_FALSE(sim->device().isEmpty()) << port;
    const QString examples = QStringLiteral(VANTIRO_EXAMPLES_DIR);
    const auto shown = [](const BatchRig::Ran& ran) {
        return "status " + std::to_string(ran.status) + "\n" + ran.out.toStdString() +
               ran.err.toStdString();
    };
    // The first unit set up otherwise than the second, which keeps the
    // simulator's own settings.
    const BatchRig::Ran setUp =
        rig.Run({"--run", examples + "/set_up_transmitter.lua", "--port", "COM1", "--set",
                 "unit=bar", "--set", "range_hi=2.5", "--set", "damping=4", "--set", "tag=TT-42"});
    ASSERT_EQ(setUp.status, 0) << shown(setUp);
    const BatchRig::Ran golden = rig.Run(
        {"--run", examples + "/read_settings.lua", "--port", "COM1", "--report", "golden.json"});
    ASSERT_EQ(golden.status, 0) << shown(golden);
    const BatchRig::Ran before = rig.Run(
        {"--run", examples + "/read_settings.lua", "--port", "COM2", "--report", "before.json"});
    ASSERT_EQ(before.status, 0) << shown(before);
    const BatchRig::Ran differ = rig.Run({"--compare", "golden.json", "before.json"});
    EXPECT_EQ(differ.status, 1) << shown(differ);

    const BatchRig::Ran clone = rig.Run({"--run", examples + "/set_up_transmitter.lua", "--params",
                                         "golden.json", "--port", "COM2"});
    ASSERT_EQ(clone.status, 0) << shown(clone);
    const BatchRig::Ran after = rig.Run(
        {"--run", examples + "/read_settings.lua", "--port", "COM2", "--report", "after.json"});
    ASSERT_EQ(after.status, 0) << shown(after);
    const BatchRig::Ran same = rig.Run({"--compare", "golden.json", "after.json"});
    EXPECT_EQ(same.status, 0) << shown(same);
    for (const char* line : {"unit", "damping", "range_lo", "range_hi", "tag"})
        EXPECT_TRUE(
            same.out.contains(QRegularExpression(QStringLiteral("\n%1 .* same\n").arg(line))))
            << shown(same);
    EXPECT_TRUE(same.out.contains(QStringLiteral("TT-42"))) << shown(same);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
