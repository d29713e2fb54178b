// Procedures from the window, on the demo's simulated instrument in real
// time: a run from the dialog shows its progress and can be stopped, and is
// filed; while it runs the keys and the setup dialog are held; a recording
// is written as a procedure that runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <memory>

#include "demo/simulated_port.h"
#include "panel/main_window.h"
#include "panel/procedure_dialog.h"
#include "procedure/audit_trail.h"
#include "procedure/procedure_recorder.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

constexpr int kFoundMs = 20000;  // the search finds the instrument well within

// Each test gets a fresh folder, session and window, and its body starts only once the display
// shows a measured value. A failed ASSERT in SetUp keeps the body from running.
class ProcedurePanel : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Options instrument;
        instrument.baud = 9600;  // found at the search's first step
        // The options are captured by value because the session keeps this factory and may call it
        // after SetUp has returned, when the local variable is gone.
        session = std::make_unique<PanelSession>(
            dir.path().toStdString(), [instrument](const std::string&) {
                return std::make_unique<SimulatedPort>(instrument);
            });
        window = std::make_unique<MainWindow>(*session, [] {});
        Find<QToolButton>(window.get(), "englishButton")->click();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return session->Reading().row1.startsWith(QStringLiteral("PV")); }, kFoundMs));
    }

    // Each call replaces the same test.lua. The file is closed, and so flushed, when the function
    // returns, before the caller can use the path. Its base name "test" reappears in the report's
    // file name.
    QString Write(const char* text) {
        QFile file(dir.filePath(QStringLiteral("test.lua")));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    }
    // The menu is requested by emitting the signal, without a real right click. Deferred deletions
    // are then forced through, since a closed menu still awaiting deletion could be found again by
    // name on the next call. An ASSERT here leaves only this helper, not the test that called it.
    void ChooseFromMenu(const char* action) {
        QWidget* display = Find<QWidget>(window.get(), "display");
        emit display->customContextMenuRequested(QPoint(10, 10));
        auto* menu = window->findChild<QMenu*>(QStringLiteral("displayMenu"));
        ASSERT_NE(menu, nullptr);
        auto* entry = menu->findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(entry, nullptr);
        menu->close();
        entry->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns null if the menu, its entry or the dialog is not found, so callers check the result
    // before using it.
    ProcedureDialog* Dialog() {
        ChooseFromMenu("runProcedureAction");
        return window->findChild<ProcedureDialog*>(QStringLiteral("procedureDialog"));
    }

    // The order of these members is the order of dependence: the window is destroyed before the
    // session it refers to, and the session before its folder.
    QTemporaryDir dir;
    std::unique_ptr<PanelSession> session;
    std::unique_ptr<MainWindow> window;
};

TEST_F(ProcedurePanel, RunShowsProgressHoldsTheKeysAndStops) {
    ProcedureDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    Find<QLineEdit>(dialog, "procedureFileEdit")
        ->setText(Write("press('MENU')\nwait_for{row1 = '11 UNIT'}\nsleep(60)\n"));
    Find<QPlainTextEdit>(dialog, "paramsEdit")->setPlainText(QStringLiteral("tag=PT-7"));
    Find<QLineEdit>(dialog, "reportFolderEdit")->setText(dir.filePath(QStringLiteral("reports")));
    Find<QPushButton>(dialog, "runButton")->click();
    auto* progress = Find<QLabel>(dialog, "progressLabel");
    // Reaching step 3 proves that the key press and the wait for "11 UNIT" both succeeded. The
    // sleep of 60 seconds then keeps the run alive during the checks that follow.
    ASSERT_TRUE(QTest::qWaitFor(
        [progress] { return progress->text().startsWith(QStringLiteral("Step 3, line 3: sleep")); },
        10000))
        << progress->text().toStdString();
    EXPECT_TRUE(window->ProcedureRunning());

    // A click on a key sends nothing and says why; so does the setup tool.
    int pressed = 0;
    QObject::connect(session.get(), &PanelSession::keyPressed, [&pressed] { ++pressed; });
    // Both ways to a key are tried, the mouse on the drawn key and the keyboard, as each could get
    // past the hold separately.
    QTest::mousePress(Find<QWidget>(window.get(), "key 7"), Qt::LeftButton);
    QTest::keyClick(window.get(), Qt::Key_8);
    EXPECT_EQ(pressed, 0);
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("A procedure is running")));
    Find<QToolButton>(window.get(), "configButton")->click();  // would be modal
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(session->Status().portOpen);

    // There is no wait after this click: the run must have ended, with its result set, by the time
    // click() returns.
    Find<QPushButton>(dialog, "stopButton")->click();
    EXPECT_FALSE(window->ProcedureRunning());
    ASSERT_NE(dialog->Run(), nullptr);
    EXPECT_EQ(dialog->Run()->Result().outcome, RunOutcome::stopped);
    EXPECT_EQ(progress->text(),
              QStringLiteral("stopped at line 3: stopped by the user at step 3, sleep 60"));
    // A run stopped is filed as any other: its reports, the panel's picture
    // in the one for people, and its record on the user's audit trail.
    const QStringList reports = QDir(dir.filePath(QStringLiteral("reports")))
                                    .entryList({QStringLiteral("test_COM1_PT-7_*.html")});
    // The pattern is built from this run: "test" from test.lua, COM1 from the port and PT-7 from
    // the tag parameter. The count must be checked before front(), which is not valid on an empty
    // list.
    ASSERT_EQ(reports.size(), 1);
    QFile html(dir.filePath(QStringLiteral("reports/") + reports.front()));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("data:image/png;base64,"));
    QFile trail(AuditTrail::DefaultPath());
    ASSERT_TRUE(trail.open(QIODevice::ReadOnly)) << trail.fileName().toStdString();
    // The trail has one record per line. Without trimmed() the final newline would leave an empty
    // last element, and back() would return that and not the newest record.
    const QList<QByteArray> records = trail.readAll().trimmed().split('\n');
    EXPECT_TRUE(records.back().contains("\"result\":\"stopped at line 3"))
        << records.back().toStdString();
    EXPECT_TRUE(VerifyAuditFile(trail.fileName()).intact);
    // The keys are the user's again.
    QTest::mousePress(Find<QWidget>(window.get(), "key 7"), Qt::LeftButton);
    // Exactly one: the two presses made during the run were dropped, not held back and sent
    // afterwards.
    EXPECT_EQ(pressed, 1);
}

TEST_F(ProcedurePanel, ARecordingRunsAgain) {
    ProcedureRecorder recorder(*session);
    recorder.Start();
    QTest::mousePress(Find<QWidget>(window.get(), "key MENU"), Qt::LeftButton);
    // The pauses give the display time to answer each key, as the recorder is expected to write
    // the row a key led to as a wait_for after its press.
    QTest::qWait(2500);
    QTest::keyClick(window.get(), Qt::Key_Down);
    QTest::qWait(2500);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QTest::qWait(3500);
    const QString text = recorder.Stop();
    EXPECT_EQ(recorder.KeysRecorded(), 3) << text.toStdString();
    // The expected text stops before the closing brace, so other conditions may follow row1.
    EXPECT_TRUE(text.contains(QStringLiteral("press(\"MENU\")\nwait_for{row1 = \"11 UNIT\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("press(\"DOWN\")\nwait_for{row1 = \"12 DAMPING\"")))
        << text.toStdString();

    ProcedureDialog* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    // The replay uses the same session, from the state the recording left it in, so it passes only
    // if MENU leads to "11 UNIT" again from there.
    dialog->StartRun(Write(text.toUtf8().constData()), {});
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return !dialog->Running(); }, 30000));
    // Running() turns false after a failed or stopped run too, so the outcome is checked
    // separately.
    EXPECT_EQ(dialog->Run()->Result().outcome, RunOutcome::passed)
        << ResultLine(dialog->Run()->Result()).toStdString() << "\n"
        << text.toStdString();
}

}  // namespace
