// The trend's store: what each slot holds, the gaps, a day's capacity and
// its memory, and the reduction to pixel columns that keeps their extremes.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <optional>
#include <vector>

#include "session/trend_store.h"

using namespace vantiro;

namespace {

constexpr qint64 kSlot = TrendStore::kSlotMs;

DisplayValue Pv(double value, const char* unit = "kPa") {
    return {Quantity::processValue, QLatin1String(unit), value, 3};
}
DisplayValue Current(double value) {
    return {Quantity::outputCurrent, QStringLiteral("mA"), value, 3};
}
const std::vector<DisplayValue> kMenu;  // no measurement

// The points of the store's one line of key, slot by slot, from its first.
std::vector<std::optional<double>> Points(const TrendStore& store, Quantity quantity,
                                          const char* unit = "kPa") {
    std::vector<std::optional<double>> points;
    for (const TrendSeries& series : store.Series()) {
        if (series.Key() != TrendKey{quantity, QLatin1String(unit)}) continue;
        for (qint64 slot = store.FirstSlot(); slot < store.EndSlot(); ++slot)
            points.push_back(series.At(slot));
    }
    return points;
}

using Line = std::vector<std::optional<double>>;
constexpr std::nullopt_t gap = std::nullopt;

TEST(TrendStore, AValueHoldsUntilTheDisplayChangesAndASlotKeepsWhatShowedAtItsEnd) {
    TrendStore store;
    store.Show({Pv(1)}, 0);
    store.Show({Pv(9)}, 100);  // the same slot: only its last counts
    store.Show({Pv(2)}, 400);
    store.Show({Pv(3)}, 2 * kSlot + 10);
    store.Show({Pv(3)}, 4 * kSlot);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{2, 2, 3, 3, 3}));
    EXPECT_EQ(store.EndSlot(), 5);
}

TEST(TrendStore, AScreenWithoutTheValueLeavesAGapInItsLineOnly) {
    TrendStore store;
    store.Show({Pv(1), Current(4)}, 0);
    store.Show({Pv(2)}, kSlot);    // the bar graph instead of the current
    store.Show(kMenu, 2 * kSlot);  // a menu
    store.Show({Pv(3), Current(5)}, 4 * kSlot);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{1, 2, gap, gap, 3}));
    EXPECT_EQ(Points(store, Quantity::outputCurrent, "mA"), (Line{4, gap, gap, gap, 5}));
}

TEST(TrendStore, AMarkIsAGapAndALineBeginsWithItsFirstValue) {
    TrendStore store;
    DisplayValue dashes = Pv(0);
    dashes.value.reset();
    store.Show({dashes}, 0);
    EXPECT_TRUE(store.Series().empty());
    store.Show({Pv(1)}, kSlot);
    store.Show({dashes}, 2 * kSlot);
    store.Show({Pv(2)}, 3 * kSlot);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{1, gap, 2}));
}

TEST(TrendStore, EachUnitIsALineOfItsOwn) {
    TrendStore store;
    store.Show({Pv(52.04)}, 0);
    store.Show({Pv(7.548, "psi")}, kSlot);
    ASSERT_EQ(store.Series().size(), 2u);
    EXPECT_EQ(TrendName(store.Series()[0].Key()), QStringLiteral("PV kPa"));
    EXPECT_EQ(TrendName(store.Series()[1].Key()), QStringLiteral("PV psi"));
    EXPECT_EQ(Points(store, Quantity::processValue, "psi"), (Line{gap, 7.548}));
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{52.04, gap}));
}

// Told nothing for a while, the store cannot know what was shown: the
// program was not running, or the machine slept.
TEST(TrendStore, ATimeNobodyWatchedIsAGap) {
    TrendStore store;
    store.Show({Pv(1)}, 0);
    for (qint64 t = 100; t <= TrendStore::kUnwatchedMs; t += 100) store.Show({Pv(1)}, t);
    const qint64 watched = store.EndSlot();
    store.Show({Pv(1)}, TrendStore::kUnwatchedMs + 60'000);
    const Line points = Points(store, Quantity::processValue);
    ASSERT_EQ(points.size(), static_cast<size_t>(store.EndSlot()));
    for (qint64 slot = 0; slot < store.EndSlot(); ++slot)
        EXPECT_EQ(points[slot].has_value(), slot < watched || slot == store.EndSlot() - 1) << slot;
}

TEST(TrendStore, AClockThatGoesBackCountsAsTheLastTime) {
    TrendStore store;
    store.Show({Pv(1)}, 10 * kSlot);
    store.Show({Pv(2)}, 3 * kSlot);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{2}));
    EXPECT_EQ(store.FirstSlot(), 10);
}

TEST(TrendStore, ClearForgetsEveryPointAndWhatIsShownGoesOn) {
    TrendStore store;
    store.Show({Pv(1)}, 0);
    store.Show({Pv(1)}, 5 * kSlot);
    store.Clear();
    EXPECT_TRUE(store.Series().empty());
    EXPECT_EQ(store.FirstSlot(), store.EndSlot());
    store.Show({Pv(2)}, 8 * kSlot);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{2}));
    EXPECT_EQ(store.FirstSlot(), 8);
}

TEST(TrendStore, TakesWhatTheDisplayShowsByItsClock) {
    TrendStore store;
    qint64 now = 1'000'000;
    store.SetClock([&now] { return now; });
    store.Take(DisplayValues({QStringLiteral("PV        52.040 kPa"),
                              QStringLiteral("OUT 12.432mA   52.0%"), std::nullopt}));
    now += 3 * kSlot;
    store.Take(DisplayValues(
        {QStringLiteral("PV        52.050 kPa"), QStringLiteral("[#####     ]"), std::nullopt}));
    ASSERT_EQ(store.Series().size(), 3u);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{52.04, 52.04, 52.04, 52.05}));
    EXPECT_EQ(Points(store, Quantity::outputPercent, "%"), (Line{52, 52, 52, gap}));
    EXPECT_EQ(store.Series()[0].Decimals(), 3);
    EXPECT_EQ(store.SlotTime(store.FirstSlot()), 1'000'000);
}

// A day at two points a second for three values, and half a day more: the
// oldest points drop out, the memory stays within its bound, and a line
// whose values have all dropped out goes.
TEST(TrendStore, HoldsADayOfEachValueWithinItsMemoryBound) {
    TrendStore store;
    const qint64 day = TrendStore::kDaySlots;
    ASSERT_EQ(day, 172'800);
    store.Show({Pv(1, "psi")}, 0);
    for (qint64 slot = 1; slot < day + day / 2; ++slot) {
        const double v = static_cast<double>(slot);
        store.Show(
            {Pv(v), Current(v / 10), {Quantity::outputPercent, QStringLiteral("%"), v / 100, 1}},
            slot * kSlot);
    }
    ASSERT_EQ(store.Series().size(), 3u) << "the line in psi dropped out with its value";
    EXPECT_EQ(store.EndSlot() - store.FirstSlot(), day);
    for (const TrendSeries& series : store.Series()) {
        EXPECT_EQ(series.FirstSlot(), day / 2);
        EXPECT_EQ(series.EndSlot(), day + day / 2);
    }
    EXPECT_EQ(store.Series()[0].At(day / 2), static_cast<double>(day / 2));
    EXPECT_EQ(store.Series()[0].At(day / 2 - 1), std::nullopt) << "dropped out";
    EXPECT_EQ(store.Series()[0].At(day + day / 2 - 1), static_cast<double>(day + day / 2 - 1));

    // Eight bytes a point and little more: far within 10 MB a value-day.
    const std::size_t perValueDay = store.MemoryBytes() / store.Series().size();
    EXPECT_LE(perValueDay, 10u * 1000 * 1000);
    EXPECT_LE(perValueDay, static_cast<std::size_t>(day) * sizeof(double) + 4096);
}

// A screen that names a value by a clock or a counter before it names a new
// one at every reading: the lines stop at their bound, each holding up to a
// day, and the process value goes on.
TEST(TrendStore, AValueNamedAnewAtEveryReadingStopsAtTheBoundOfLines) {
    TrendStore store;
    for (qint64 slot = 0; slot < 1000; ++slot)
        store.Show(
            {Pv(static_cast<double>(slot)),
             {Quantity::other, QStringLiteral("C"), 25.0, 1, QStringLiteral("N=%1").arg(slot)}},
            slot * kSlot);
    ASSERT_EQ(store.Series().size(), TrendStore::kMostLines);
    EXPECT_EQ(Points(store, Quantity::processValue).back(), 999.0);
}

TEST(TrendStore, AStepLongerThanWhatIsKeptKeepsItsEnd) {
    TrendStore store(10);
    store.Show({Pv(1)}, 0);
    store.Show({Pv(2)}, 18 * kSlot);
    EXPECT_EQ(Points(store, Quantity::processValue), (Line{1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(store.FirstSlot(), 9);
}

// The reduction for drawing: every slot in exactly one column, each
// column's extremes and ends those of its slots, in a ring that has wrapped.
struct Reduction {
    double firstSlot;
    double slotsPerColumn;
    int columns;
};

class TrendColumns : public ::testing::TestWithParam<Reduction> {};

TEST_P(TrendColumns, KeepEveryColumnsExtremes) {
    const Reduction r = GetParam();
    TrendSeries series({Quantity::processValue, QStringLiteral("kPa")}, 0, 1000);
    QRandomGenerator random(7);
    std::vector<double> written;
    for (int i = 0; i < 2500; ++i) {  // wrapped twice and a half
        const bool isGap = random.bounded(10) == 0;
        const double value = std::round(random.bounded(1000.0)) - 500;
        series.Append(isGap ? std::nullopt : std::optional(value));
        written.push_back(isGap ? std::nan("") : value);
    }
    ASSERT_EQ(series.FirstSlot(), 1500);

    std::vector<TrendColumn> expected(static_cast<size_t>(r.columns));
    for (qint64 slot = series.FirstSlot(); slot < series.EndSlot(); ++slot) {
        const double column = std::floor((slot - r.firstSlot) / r.slotsPerColumn);
        if (column < 0 || column >= r.columns) continue;
        expected[static_cast<size_t>(column)].Add(written[static_cast<size_t>(slot)]);
    }
    const std::vector<TrendColumn> reduced =
        series.Columns(r.firstSlot, r.slotsPerColumn, r.columns);
    ASSERT_EQ(reduced.size(), expected.size());
    int slotsSeen = 0;
    for (size_t c = 0; c < reduced.size(); ++c) {
        const TrendColumn& got = reduced[c];
        const TrendColumn& want = expected[c];
        slotsSeen += got.slotCount;
        ASSERT_EQ(got.slotCount, want.slotCount) << c;
        ASSERT_EQ(got.values, want.values) << c;
        EXPECT_EQ(got.startsWithGap, want.startsWithGap) << c;
        EXPECT_EQ(got.endsWithGap, want.endsWithGap) << c;
        if (got.values == 0) continue;
        EXPECT_EQ(got.min, want.min) << c;
        EXPECT_EQ(got.max, want.max) << c;
        EXPECT_EQ(got.first, want.first) << c;
        EXPECT_EQ(got.last, want.last) << c;
    }
    const double from = std::max(1500.0, std::ceil(r.firstSlot));
    const double to = std::min(2500.0, std::ceil(r.firstSlot + r.slotsPerColumn * r.columns));
    EXPECT_EQ(slotsSeen, std::max(0.0, to - from));
}

INSTANTIATE_TEST_SUITE_P(Views, TrendColumns,
                         ::testing::Values(Reduction{1500, 1, 1000},       // a slot a column
                                           Reduction{1500, 7.3, 137},      // many a column
                                           Reduction{1400.5, 0.37, 1200},  // zoomed in
                                           Reduction{1000, 3, 1200},       // before the first
                                           Reduction{2400, 2.5, 100},      // past the last
                                           Reduction{1500, 1000, 1}));     // all in one

TEST(TrendColumns, AColumnOfGapsHasNoValueAndAnEmptyViewNoSlot) {
    TrendSeries series({Quantity::processValue, QStringLiteral("kPa")}, 0, 100);
    series.Append(std::nullopt, 10);
    series.Append(5.0);
    const std::vector<TrendColumn> columns = series.Columns(0, 5, 3);
    EXPECT_EQ(columns[0].slotCount, 5);
    EXPECT_EQ(columns[0].values, 0);
    EXPECT_EQ(columns[2].values, 1);
    EXPECT_TRUE(columns[2].startsWithGap == false && columns[2].min == 5.0);
    EXPECT_EQ(series.Columns(20, 5, 3)[0].slotCount, 0);
}

}  // namespace
