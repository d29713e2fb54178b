// Measurement screens told from menu pages by what the instrument shows by
// itself: screens worded as no list of the panel's knows them, in both
// languages (rows as the instrument sends them, GBK for Chinese), and walks
// through the simulator's menus, which give no measurement.
#include "session/measurement_screens.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "case_name.h"
#include "demo/simulated_port.h"
#include "fake_instrument.h"
#include "fake_transport.h"
#include "session/panel_session.h"
#include "settings/config_file.h"
#include "sim/options.h"

using namespace vantiro;

namespace {

struct ScreenCase {
    const char* name;
    const char* row1;  // as sent: ASCII, GBK for Chinese
    const char* row2;
    size_t values;  // how many the screen shows
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

DisplayReading Screen(const char* row1, const char* row2, std::optional<int> cursor = {}) {
    return DisplayReading::FromRows(row1, row2, cursor);
}

// Measurement screens of instruments the panel has never seen.
const ScreenCase kMeasurementScreens[] = {
    {"Temperature", "TEMP      25.3 C", "SV  30.0 C   12.1mA", 3},
    {"CapitalUnits", "PRESS   1.250 BAR", "OUT  12.00 MA", 2},
    {"DegreesSpelt", "T1 -12.5 degC", "T2  +4.0 degC", 2},
    {"Flow", "FLOW   3.50 m3/h", "TOTAL  1200 m3", 2},
    {"SecondaryVariables", "PV 52.0 kPa SV 21 C", "TV 3.5 C  QV 0.2 C", 4},
    {"Marks", "LEVEL  ----- m", "*****mA", 2},
    {"Unlabelled", "    101.3 kPa", "     21.5 C", 2},
    // 温度 25.3 ℃ / 电流 12.0mA
    {"ChineseTemperature", "\xCE\xC2\xB6\xC8 25.3 \xA1\xE6", "\xB5\xE7\xC1\xF7 12.0mA", 2},
    // 流量 3.50 m3/h / 累计 1200 m3
    {"ChineseFlow", "\xC1\xF7\xC1\xBF  3.50 m3/h", "\xC0\xDB\xBC\xC6  1200 m3", 2},
    // 液位 2.35 米
    {"ChineseLevel", "\xD2\xBA\xCE\xBB  2.35 \xC3\xD7", "", 1},
};

class MeasurementScreensTable : public ::testing::TestWithParam<ScreenCase> {};

// The first screen once the link runs, before any key: the instrument's own.
TEST_P(MeasurementScreensTable, AScreenShownByItselfIsAMeasurementFromThenOn) {
    const ScreenCase& c = GetParam();
    MeasurementScreens screens;
    const DisplayReading shown = Screen(c.row1, c.row2);
    const std::vector<DisplayValue> values = screens.Values(shown, true);
    EXPECT_EQ(values.size(), c.values);
    EXPECT_EQ(values, ScreenValues(shown));

    // Reached again by keys, with other numbers, it still is.
    screens.KeyPressed();
    EXPECT_EQ(screens.Values(Screen("MENU", ""), true), std::vector<DisplayValue>{});
    screens.KeyPressed();
    DisplayReading moved = shown;
    moved.row1.replace(QLatin1Char('5'), QLatin1Char('7'));
    EXPECT_EQ(screens.Values(moved, true).size(), c.values);
}

// The same screen reached by a key, numbers holding still: it may be a menu
// page, until the instrument shows it by itself.
TEST_P(MeasurementScreensTable, AScreenReachedByAKeyWaitsForTheInstrument) {
    const ScreenCase& c = GetParam();
    MeasurementScreens screens;
    screens.KeyPressed();
    const DisplayReading shown = Screen(c.row1, c.row2);
    EXPECT_TRUE(screens.Values(shown, true).empty());
    for (int i = 0; i < MeasurementScreens::kQuietTicks - 1; ++i) screens.Tick();
    EXPECT_TRUE(screens.Values(shown, true).empty()) << "too soon after the key";
    screens.Tick();
    EXPECT_EQ(screens.Values(shown, true).size(), c.values) << "a while after the key";
}

INSTANTIATE_TEST_SUITE_P(UnknownWording, MeasurementScreensTable,
                         ::testing::ValuesIn(kMeasurementScreens), CaseName());

TEST(MeasurementScreens, TheKnownLabelsMakeAMeasurementEvenRightAfterAKey) {
    MeasurementScreens screens;
    screens.KeyPressed();
    EXPECT_EQ(screens.Values(Screen("PV  52.040 kPa", "[#####     ]"), true).size(), 1u);
    EXPECT_EQ(screens.Values(Screen("PV  52.040 kPa", "OUT 12.432mA 52.0%"), true).size(), 3u);
}

// The search and the port's error are the panel's texts, not the
// instrument's, and a cursor shows while a parameter is edited.
TEST(MeasurementScreens, NothingButTheInstrumentsOwnScreenWithoutACursorCounts) {
    MeasurementScreens screens;
    const DisplayReading shown = Screen("TEMP 25.3 C", "");
    EXPECT_TRUE(screens.Values(shown, false).empty());
    EXPECT_FALSE(screens.Learnt(ScreenShape(shown)));
    EXPECT_TRUE(screens.Values(Screen("TEMP 25.3 C", "", 3), true).empty());
}

TEST(MeasurementScreens, KeepsTheShapesSeenLatestAndForgetsTheOldest) {
    MeasurementScreens screens;
    const auto shown = [](size_t n) {
        return Screen(("T" + std::to_string(n) + " 1.0 C").c_str(), "");
    };
    for (size_t n = 0; n < MeasurementScreens::kShapesKept; ++n)
        ASSERT_FALSE(screens.Values(shown(n), true).empty());
    screens.KeyPressed();
    EXPECT_FALSE(screens.Values(shown(0), true).empty()) << "seen again, so seen latest";
    for (int i = 0; i < MeasurementScreens::kQuietTicks; ++i) screens.Tick();
    EXPECT_FALSE(screens.Values(shown(MeasurementScreens::kShapesKept), true).empty());
    EXPECT_TRUE(screens.Learnt(ScreenShape(shown(0))));
    EXPECT_FALSE(screens.Learnt(ScreenShape(shown(1)))) << "the oldest goes";
}

// The simulator's instrument behind the demo's port, on a clock the test
// moves, with a session whose ticks the test runs, 100 ms at a time.
class SimulatorWalk : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        sim::Options instrument;
        instrument.baud = 2400;
        session = std::make_unique<PanelSession>(
            folder.path().toStdString(),
            [this, instrument](const std::string&) {
                return std::make_unique<SimulatedPort>(
                    instrument, [this] { return nowMs; }, 7);
            },
            PanelSession::Waking::byHand);
        session->Trend().SetClock([this] { return static_cast<qint64>(nowMs); });
        session->Start();
    }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            for (int step = 0; step < 2; ++step) {
                nowMs += 40;
                session->Timer0Timer();
            }
            nowMs += 20;
            session->Timer1Timer();
        }
    }
    bool TickUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) Tick();
        return done();
    }
    // The lines that hold a value now.
    std::set<QString> Measured() const {
        std::set<QString> lines;
        const TrendStore& trend = session->Trend();
        for (const TrendSeries& series : trend.Series())
            if (series.At(trend.EndSlot() - 1)) lines.insert(TrendName(series.Key()));
        return lines;
    }
    // A key, and time for the instrument to show what it did.
    void Press(char key) {
        session->PressKey(key);
        Tick(10);
    }

    QTemporaryDir folder;
    double nowMs = 0;
    std::unique_ptr<PanelSession> session;
};

TEST_P(SimulatorWalk, TheMenuPagesGiveNoMeasurement) {
    const bool chinese = GetParam();
    const std::set<QString> measurement{QStringLiteral("PV kPa"), QStringLiteral("OUT mA"),
                                        QStringLiteral("OUT %")};
    ASSERT_TRUE(TickUntil([&] { return Measured() == measurement; }))
        << session->Reading().Text().toStdString();
    session->SwitchLanguage(chinese ? Language::chinese : Language::english);
    const QString pv = chinese ? QStringLiteral("压力") : QStringLiteral("PV");
    ASSERT_TRUE(TickUntil([&] { return session->Reading().row1.startsWith(pv); }));
    Tick(10);
    ASSERT_EQ(Measured(), measurement);

    // Every page of the menu, each opened for editing and left, and one
    // page left alone for a minute: none is a measurement.
    std::set<QString> pages;
    const auto expectNone = [&](const char* step) {
        EXPECT_EQ(Measured(), std::set<QString>{})
            << step << ": " << session->Reading().Text().toStdString();
        pages.insert(session->Reading().row1);
    };
    Press('<');  // MENU
    expectNone("menu");
    for (int page = 0; page < 8; ++page) {
        Press('=');  // ENT: the parameter's edit, with its cursor
        expectNone("editing");
        Press('<');  // MENU drops the edit
        expectNone("edit dropped");
        if (page == 1) {
            Tick(600);
            expectNone("left alone");
        }
        Press('>');  // the next page
        expectNone("next page");
    }
    EXPECT_GE(pages.size(), 8u) << "the walk went through the pages";
    for (int page = 0; page < 8; ++page) {
        Press('?');  // back through them
        expectNone("previous page");
    }
    for (const TrendSeries& series : session->Trend().Series())
        EXPECT_NE(series.Key().quantity, Quantity::other) << TrendName(series.Key()).toStdString();

    Press('<');  // back to the measurement
    EXPECT_EQ(Measured(), measurement) << session->Reading().Text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, SimulatorWalk, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Chinese" : "English";
                         });

// An instrument that words its screens as no list of the panel's does: its
// values are trended and recorded, each further one in a column of its own
// from when it first shows; a menu page reached by keys is neither.
class UnknownInstrument : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        session = std::make_unique<PanelSession>(
            folder.path().toStdString(),
            [this](const std::string&) {
                auto made = std::make_unique<FakeTransport>();
                port = made.get();
                return made;
            },
            PanelSession::Waking::byHand);
        instrument = std::make_unique<FakeInstrument>(*port);
        session->Trend().SetClock([this] { return now; });
    }

    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            now += 100;
            session->Timer0Timer();
            session->Timer0Timer();
            session->Timer1Timer();
            session->Timer0Timer();
        }
    }
    bool TickUntil(const std::function<bool()>& done, int limit = 400) {
        for (int i = 0; i < limit && !done(); ++i) Tick();
        return done();
    }
    std::optional<double> Newest(const QString& line) const {
        const TrendStore& trend = session->Trend();
        for (const TrendSeries& series : trend.Series())
            if (TrendName(series.Key()) == line) return series.At(trend.EndSlot() - 1);
        return std::nullopt;
    }
    QByteArray Recorded() const {
        QFile file(folder.filePath(QStringLiteral("display.csv")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    qint64 now = 0;
    FakeTransport* port = nullptr;
    std::unique_ptr<PanelSession> session;
    std::unique_ptr<FakeInstrument> instrument;
};

TEST_F(UnknownInstrument, TrendsAndRecordsItsValuesAndNotItsMenu) {
    instrument->row1 = "TEMP      25.3 C";
    instrument->row2 = "OUT  12.10 MA";
    ASSERT_TRUE(SaveConfig(folder.path().toStdString(), {1, 9600, 0, 8, 2, 0}));
    session->Start();
    ASSERT_TRUE(session->StartRecording(folder.filePath(QStringLiteral("display.csv"))));
    ASSERT_TRUE(TickUntil([&] { return Newest(QStringLiteral("PV C")) == 25.3; }));
    EXPECT_EQ(Newest(QStringLiteral("OUT MA")), 12.1);

    // A second value shows: a line and a column of its own; the others go on.
    instrument->row2 = "SV 30.0 C 12.20 MA";
    ASSERT_TRUE(TickUntil([&] { return Newest(QStringLiteral("SV C")) == 30.0; }));
    EXPECT_EQ(Newest(QStringLiteral("PV C")), 25.3);
    EXPECT_EQ(Newest(QStringLiteral("OUT MA")), 12.2);

    // The menu, by a key: no value, however long it stands.
    session->PressKey('<');
    instrument->row1 = "21 RANGE LO";
    instrument->row2 = "     0.0 C";
    ASSERT_TRUE(TickUntil([&] { return session->Reading().row1.startsWith(QLatin1String("21")); }));
    Tick(2 * MeasurementScreens::kQuietTicks);
    EXPECT_EQ(Newest(QStringLiteral("PV C")), std::nullopt);
    EXPECT_EQ(Newest(QStringLiteral("SV C")), std::nullopt);

    // The instrument goes back to its measurement by itself.
    instrument->row1 = "TEMP      25.4 C";
    instrument->row2 = "SV 30.0 C 12.20 MA";
    ASSERT_TRUE(TickUntil([&] { return Newest(QStringLiteral("PV C")) == 25.4; }));
    session->StopRecording();

    const QList<QByteArray> records = Recorded().split('\n');
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records[0], "time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent,SV C\r");
    const auto valueFields = [](const QByteArray& record) {
        return record.split(',').mid(4).join(',');
    };
    bool first = false, second = false, menu = false, back = false;
    for (const QByteArray& record : records) {
        if (record.contains("OUT  12.10 MA")) {
            first = true;
            EXPECT_EQ(valueFields(record), "25.3,C,12.10,\r") << "before its column, no field";
        } else if (record.contains("SV 30.0 C") && record.contains("25.3")) {
            second = true;
            EXPECT_EQ(valueFields(record), "25.3,C,12.20,,30.0\r");
        } else if (record.contains("RANGE LO")) {
            menu = true;
            EXPECT_EQ(valueFields(record), ",,,,\r");
        } else if (record.contains("25.4")) {
            back = true;
            EXPECT_EQ(valueFields(record), "25.4,C,12.20,,30.0\r");
        }
    }
    EXPECT_TRUE(first && second && menu && back) << Recorded().toStdString();
}

}  // namespace
