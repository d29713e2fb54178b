#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fake_instrument.h"
#include "fake_transport.h"
#include "link/framing.h"
#include "session/panel_session.h"
#include "settings/config_file.h"

using namespace vantiro;

namespace {

// A session in a folder of its own, on an in-memory port with an instrument
// at 9600 baud on its far end; the ticks are run by hand, 100 ms at a time.
class PanelSessionTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    FakeTransport* port = nullptr;  // owned by the session
    std::unique_ptr<PanelSession> session;
    std::unique_ptr<FakeInstrument> instrument;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        MakeSession(PanelSession::Waking::byHand);
    }

    void MakeSession(PanelSession::Waking waking) {
        instrument.reset();
        session = std::make_unique<PanelSession>(
            Folder(),
            [this](const std::string&) {
                auto made = std::make_unique<FakeTransport>();
                port = made.get();
                return made;
            },
            waking);
        instrument = std::make_unique<FakeInstrument>(*port);
    }

    std::string Folder() const { return folder.path().toStdString(); }

    // Started as the program starts; the test runs the ticks.
    void StartWith(const SettingsRecord& record) {
        ASSERT_TRUE(SaveConfig(Folder(), record));
        session->Start();
    }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            session->Timer0Timer();
            session->Timer0Timer();
            session->Timer1Timer();
            session->Timer0Timer();
        }
    }

    // Ticks until the instrument's rows show, at most limit ticks.
    bool TickUntilMirrored(int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            Tick();
            if (session->Reading().row1 == QLatin1String("  12.34 kPa         ")) return true;
        }
        return false;
    }
};

TEST_F(PanelSessionTest, StartReadsItsFolderAndOpensThePortFinishWritesThereAndClosesIt) {
    StartWith({3, 9600, 0, 8, 2, 1});
    EXPECT_EQ(port->applied.portNo, 3);
    EXPECT_TRUE(session->Link().PortOpen());
    EXPECT_EQ(session->SavedSettings().keySound, 1u);

    session->AskFor9600();
    EXPECT_TRUE(session->Finish());
    EXPECT_FALSE(port->Active());
    SettingsRecord saved;
    LineSettings active;
    LoadConfig(Folder(), saved, active);
    EXPECT_EQ(saved, (SettingsRecord{1, 9600, 0, 8, 1, 1}));
}

TEST_F(PanelSessionTest, FinishReportsAFileThatCannotBeWritten) {
    StartWith({1, 9600, 0, 8, 2, 0});
    QFile::remove(QString::fromStdString(ConfigPath(Folder())));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(ConfigPath(Folder()))));
    EXPECT_FALSE(session->Finish());
    EXPECT_EQ(session->SaveProblem(),
              QStringLiteral("Cannot save the settings to %1: Is a directory")
                  .arg(QString::fromStdString(ConfigPath(Folder()))));
    ASSERT_TRUE(QDir().rmdir(QString::fromStdString(ConfigPath(Folder()))));
    EXPECT_TRUE(session->Finish());
    EXPECT_TRUE(session->SaveProblem().isEmpty());
}

// Each listener hears of a change once: the cursor's blinking redraws the
// rows but is no change of what the display shows.
TEST_F(PanelSessionTest, TellsOfEachChangeOfTheDisplayOnceAndOfEachBlink) {
    QSignalSpy shown(session.get(), &PanelSession::displayChanged);
    QSignalSpy drawn(session.get(), &PanelSession::rowsChanged);
    instrument->cursor = 4;
    StartWith({1, 9600, 0, 8, 2, 0});
    ASSERT_TRUE(TickUntilMirrored());
    ASSERT_TRUE(session->Reading().cursor.has_value());
    EXPECT_EQ(*session->Reading().cursor, 4);

    const qsizetype shownBefore = shown.size(), drawnBefore = drawn.size();
    Tick(30);  // polls answered with the same rows; the cursor blinks
    EXPECT_EQ(shown.size(), shownBefore);
    // It toggles every fifth tick: a redraw then, not at every tick.
    EXPECT_GE(drawn.size(), drawnBefore + 5);
    EXPECT_LE(drawn.size(), drawnBefore + 7);

    instrument->row1 = "PV 52.702 kPa";
    for (int i = 0; i < 50 && shown.size() == shownBefore; ++i) Tick();
    ASSERT_EQ(shown.size(), shownBefore + 1);
    EXPECT_EQ(shown.last()[0].value<DisplayReading>().row1, QLatin1String("PV 52.702 kPa       "));
    Tick(30);
    EXPECT_EQ(shown.size(), shownBefore + 1);
}

TEST_F(PanelSessionTest, TellsOfTheLinksStateAndWhyThePortIsNotOpen) {
    QSignalSpy changes(session.get(), &PanelSession::linkChanged);
    StartWith({1, 9600, 0, 8, 2, 0});
    ASSERT_TRUE(TickUntilMirrored());
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(session->Status().phase, LinkPhase::running);
    EXPECT_TRUE(session->Status().portOpen);

    port->Unplug();
    port->refusalText = "/dev/ttyUSB0 is not present (unplugged?)";
    Tick(12);
    EXPECT_FALSE(session->Status().portOpen);
    EXPECT_EQ(session->Status().phase, LinkPhase::searching);
    EXPECT_EQ(session->Status().whyNotOpen, "/dev/ttyUSB0 is not present (unplugged?)");
    EXPECT_EQ(changes.last()[0].value<LinkStatus>(), session->Status());
}

TEST_F(PanelSessionTest, KeysButtonsAndTheSetupDialogReachTheLink) {
    StartWith({1, 9600, 0, 8, 2, 0});
    ASSERT_TRUE(TickUntilMirrored());

    session->PressKey('7');
    EXPECT_EQ(session->Link().PendingCommand(), "BEEP&M7&LCD");
    session->SwitchLanguage(Language::chinese);
    EXPECT_EQ(session->UiLanguage(), Language::chinese);
    EXPECT_EQ(session->Link().PendingCommand(), Command::SwitchToChinese);

    session->HoldPortForSetup();
    EXPECT_FALSE(port->Active());
    EXPECT_TRUE(session->Link().PortOpen());  // the link goes on meanwhile
    session->FinishSetup({4, 19200, 2, 7, 1, 1}, 2);
    EXPECT_EQ(session->SavedSettings(), (SettingsRecord{4, 19200, 2, 7, 1, 1}));
    EXPECT_EQ(port->applied.portNo, 2);
    EXPECT_TRUE(port->Active());
}

TEST_F(PanelSessionTest, RecordsEachChangeAndNamesAFileThatCannotBeOpened) {
    StartWith({1, 9600, 0, 8, 2, 0});
    const QString csv = folder.filePath(QStringLiteral("display.csv"));
    ASSERT_TRUE(session->StartRecording(csv));
    ASSERT_TRUE(TickUntilMirrored());
    Tick(20);
    session->StopRecording();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // A header, what the display showed before the instrument was found
    // (the search), the instrument's rows; each line ends in CR LF.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[lines.size() - 2].contains("12.34 kPa"));

    QSignalSpy failed(session.get(), &PanelSession::fileFailed);
    const QString nowhere = folder.filePath(QStringLiteral("missing/display.csv"));
    EXPECT_FALSE(session->StartRecording(nowhere));
    EXPECT_FALSE(session->StartTrace(nowhere));
    // Told once the call is over, never from inside it.
    EXPECT_TRUE(failed.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 2, 5000);
    EXPECT_TRUE(failed[0][0].toString().startsWith(QStringLiteral("Cannot record the display")));
    EXPECT_TRUE(failed[1][0].toString().contains(QStringLiteral("missing")));
}

// Started with the program (--record), before the display shows anything, a
// recording begins with what the start shows: no record of nothing.
TEST_F(PanelSessionTest, ARecordingStartedBeforeTheStartHasNoEmptyRecord) {
    session->MarkAsDemo(QStringLiteral("demo: simulated instrument"));
    const QString csv = folder.filePath(QStringLiteral("display.csv"));
    ASSERT_TRUE(session->StartRecording(csv));
    StartWith({1, 9600, 0, 8, 2, 0});
    ASSERT_TRUE(TickUntilMirrored());
    session->StopRecording();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList records = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(records.size(), 4);
    for (qsizetype i = 1; i + 1 < records.size(); ++i)
        EXPECT_FALSE(records[i].section(',', 1).remove(',').isEmpty())
            << i << ": " << qPrintable(records[i]);
}

// A demo's trace and recording open with its note, each time one starts, so
// that a file never passes for a real instrument's; the rest is as ever.
TEST_F(PanelSessionTest, ADemosTraceAndRecordingSaySoFirst) {
    const QString note = QStringLiteral("demo: simulated instrument");
    EXPECT_FALSE(session->IsDemo());
    session->MarkAsDemo(note);
    EXPECT_TRUE(session->IsDemo());
    StartWith({1, 9600, 0, 8, 2, 0});
    const QString trace = folder.filePath(QStringLiteral("line.txt"));
    const QString csv = folder.filePath(QStringLiteral("display.csv"));
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(session->StartTrace(trace));
        ASSERT_TRUE(session->StartRecording(csv));
        ASSERT_TRUE(TickUntilMirrored());
        session->StopTrace();
        session->StopRecording();
    }
    const auto lines = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n')
                                              : QStringList();
    };
    const QStringList traced = lines(trace);
    const QStringList starts = traced.filter(QStringLiteral(" -- trace of Vantiro"));
    ASSERT_EQ(starts.size(), 2);
    for (const QString& start : starts) {
        const qsizetype at = traced.indexOf(start);
        EXPECT_TRUE(traced.value(at + 1).endsWith(QStringLiteral(" -- ") + note))
            << qPrintable(traced.value(at + 1));
    }
    // The note stands as row 1 of a record whose other fields but the time
    // are empty.
    const auto isNote = [&note](const QString& record) {
        return record.section(',', 1, 1) == note &&
               record.section(',', 2).remove(',').trimmed().isEmpty();
    };
    const QStringList recorded = lines(csv);
    ASSERT_GE(recorded.size(), 4);
    EXPECT_TRUE(recorded[0].startsWith(QStringLiteral("time,row1,row2,cursor")));
    EXPECT_TRUE(isNote(recorded[1])) << qPrintable(recorded[1]);
    EXPECT_FALSE(recorded[2].contains(note)) << "then the display";
    EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(), isNote), 2);
}

// The trend goes on whether or not a window shows it: it keeps its points
// while the instrument is lost, leaves a gap for the search, and draws on
// when the instrument is back.
TEST_F(PanelSessionTest, TheTrendKeepsItsPointsWhileTheInstrumentIsLostAndGoesOnWhenBack) {
    qint64 now = 0;
    session->Trend().SetClock([&now] { return now; });
    const auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            now += 100;  // the supervisor's tick
            Tick();
        }
    };
    const auto tickUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) tick(1);
        return done();
    };
    const auto pvAt = [&](qint64 slot) -> std::optional<double> {
        for (const TrendSeries& series : session->Trend().Series())
            if (series.Key() == TrendKey{Quantity::processValue, QStringLiteral("kPa")})
                return series.At(slot);
        return std::nullopt;
    };
    const auto newest = [&] { return session->Trend().EndSlot() - 1; };

    instrument->row1 = "PV        52.040 kPa";
    instrument->row2 = "OUT 12.432mA   52.0%";
    StartWith({1, 9600, 0, 8, 2, 0});
    ASSERT_TRUE(tickUntil([&] { return pvAt(newest()) == 52.04; }));
    const qint64 firstValue = newest();
    tick(20);
    EXPECT_EQ(pvAt(newest()), 52.04);

    instrument->silent = true;
    ASSERT_TRUE(tickUntil([&] { return session->Status().phase == LinkPhase::searching; }));
    tick(20);
    EXPECT_EQ(pvAt(newest()), std::nullopt) << "the search is no measurement";
    EXPECT_EQ(pvAt(firstValue), 52.04) << "what was drawn stays";

    instrument->silent = false;
    instrument->row1 = "PV        60.000 kPa";
    ASSERT_TRUE(tickUntil([&] { return pvAt(newest()) == 60.0; }));
    EXPECT_EQ(pvAt(firstValue), 52.04);
    ASSERT_EQ(session->Trend().Series().size(), 3u);  // PV, OUT mA, OUT %
    qint64 gaps = 0;
    for (qint64 slot = firstValue; slot < newest(); ++slot) gaps += !pvAt(slot).has_value();
    EXPECT_GT(gaps, 10) << "a gap while the instrument was lost";
}

// What the port learns of its line (a device server's answers) may come
// from inside a tick, while the link reads: it is traced as a line of its
// own once that is over, in the trace's order, and only while tracing.
TEST_F(PanelSessionTest, WhatThePortLearnsOfItsLineIsTracedInItsOwnTurn) {
    StartWith({1, 9600, 0, 8, 2, 0});
    ASSERT_TRUE(port->tell);
    const QString trace = folder.filePath(QStringLiteral("line.txt"));
    const auto traced = [&] {
        QFile file(trace);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n')
                                              : QStringList();
    };
    port->tell("before the trace");
    QCoreApplication::processEvents();
    ASSERT_TRUE(session->StartTrace(trace));
    Tick(3);
    port->tell("the server set 2400 baud, 8 data bits, no parity, 2 stop bits");
    EXPECT_TRUE(traced().filter(QStringLiteral("the server set")).isEmpty())
        << "written while the port was telling";
    QCoreApplication::processEvents();
    Tick(3);
    const QStringList lines = traced();
    EXPECT_EQ(
        lines
            .filter(QStringLiteral(" -- COM1: the server set 2400 baud, 8 data bits, no parity, 2 "
                                   "stop bits"))
            .size(),
        1)
        << qPrintable(lines.join('\n'));
    EXPECT_TRUE(lines.filter(QStringLiteral("before the trace")).isEmpty());
    qint64 last = 0;
    for (const QString& line : lines) {
        if (line.isEmpty()) continue;
        const qint64 ms = line.section(' ', 0, 0, QString::SectionSkipEmpty).toLongLong();
        EXPECT_LE(last, ms) << qPrintable(line);
        last = ms;
    }
}

// The drive runs both ticks by itself once the session has started.
TEST_F(PanelSessionTest, StartedItTicksByItself) {
    MakeSession(PanelSession::Waking::whenDue);
    StartWith({1, 9600, 0, 8, 2, 0});
    QTRY_VERIFY_WITH_TIMEOUT(!instrument->heard.empty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(session->Reading().row1 == QLatin1String("  12.34 kPa         "),
                             20000);
}

// Waking by hand, nothing ticks while the event loop runs, a press included;
// the ticks run by hand reach the instrument.
TEST_F(PanelSessionTest, WakingByHandOnlyTheTestsTicksRun) {
    StartWith({1, 9600, 0, 8, 2, 0});
    session->PressKey('7');
    QTest::qWait(500);
    EXPECT_TRUE(instrument->heard.empty());
    EXPECT_TRUE(session->Link().CommandPending());
    EXPECT_TRUE(TickUntilMirrored());
}

}  // namespace
