#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "session/display_values.h"
#include "session/trend_series.h"

namespace vantiro {
// The values the display has shown, for a trend of the last day: two points
// a second for each value, on a grid of 500 ms slots shared by all values.
// A slot holds what the display showed at its end; a value holds from the
// time it is shown until the display shows something else, and a screen
// that is no measurement, or one without the value, leaves a gap.
//
// It is told what the display shows at every supervisor tick, so that it
// knows the display was watched; a time it was not (the program stopped,
// the machine asleep) is a gap, not the last value drawn on.
class TrendStore {
public:
    // Milliseconds since the epoch.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kSlotMs = 500;
    static constexpr qint64 kDaySlots = 24 * 60 * 60 * 1000 / kSlotMs;
    // Told nothing for longer than this, the store takes the time between as
    // unwatched.
    static constexpr qint64 kUnwatchedMs = 10'000;
    // A screen names its values by the words before them, and an instrument
    // that shows a clock or a counter there names a new value every minute
    // or every reading; each line holds up to a day of points. Lines beyond
    // these start only when one has dropped out of the day.
    static constexpr std::size_t kMostLines = 24;

    explicit TrendStore(qint64 keptSlots = kDaySlots);

    void SetClock(Clock clock) { clock_ = std::move(clock); }
    qint64 Now() const { return clock_(); }

    // The values the display shows now, by the clock: those of a
    // measurement screen (MeasurementScreens), none for any other.
    void Take(const std::vector<DisplayValue>& values) { Show(values, Now()); }
    // The values the display shows at atMs, from then on. Times before the
    // last one told count as that one.
    void Show(const std::vector<DisplayValue>& values, qint64 atMs);
    // Forgets every point; what the display shows goes on from the next call.
    void Clear();

    // In the order they were first shown. A line whose last value has
    // dropped out of the day goes with it.
    const std::vector<TrendSeries>& Series() const { return series_; }
    qint64 KeptSlots() const { return kept_; }
    // The slots held: [FirstSlot, EndSlot); equal when none are.
    qint64 FirstSlot() const;
    qint64 EndSlot() const { return end_; }

    static qint64 SlotOf(qint64 ms);
    static qint64 SlotTime(qint64 slot) { return slot * kSlotMs; }

    // What the store holds on the heap and in itself.
    std::size_t MemoryBytes() const;

private:
    std::optional<double> ShownValue(const TrendKey& key) const;

    qint64 kept_;
    Clock clock_;
    std::vector<TrendSeries> series_;
    std::vector<DisplayValue> shown_;  // what holds from lastMs_ on
    bool started_ = false;
    qint64 end_ = 0;
    qint64 lastMs_ = 0;
};

// "PV kPa", "OUT mA", "OUT %", "TEMP degC": a line's name in English, as
// files name it; an other value without a name goes by its unit.
QString TrendName(const TrendKey& key);

}  // namespace vantiro
