#pragma once

#include <QString>
#include <QtGlobal>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "session/display_values.h"

namespace vantiro {
// What a trend's line is of: a quantity in one unit. The process value in
// kPa and in psi are two lines, so that no line mixes scales. Other values
// are told apart by their names as well; the process value and the output
// are not, so that their lines go on whichever language labels them.
struct TrendKey {
    Quantity quantity;
    QString unit;
    QString name = {};  // an other value's, empty for the rest

    friend bool operator==(const TrendKey&, const TrendKey&) = default;
};

// The line a value is drawn on.
TrendKey KeyOf(const DisplayValue& value);

// The slots of one pixel column of a drawn line: the extremes and the ends
// of the values in it, and whether it begins or ends in a gap.
struct TrendColumn {
    int slotCount = 0;  // none: the column lies between two slots
    int values = 0;     // slots that hold a value; the rest are gaps
    bool startsWithGap = false;
    bool endsWithGap = false;
    double first = 0, last = 0, min = 0, max = 0;

    void Add(double value) {  // NaN for a gap; inline, for the loop over a day of slots
        const bool gap = std::isnan(value);
        if (slotCount++ == 0) startsWithGap = gap;
        endsWithGap = gap;
        if (gap) return;
        if (values++ == 0) {
            first = min = max = value;
        } else if (value < min) {
            min = value;
        } else if (value > max) {
            max = value;
        }
        last = value;
    }
};

// One value's points on the trend's grid of slots, one a slot, the last
// `kept` slots of them in a ring that grows as points come. A gap is kept as
// NaN: eight bytes a point, 1.4 MB for a day at two points a second.
class TrendSeries {
public:
    TrendSeries(TrendKey key, qint64 firstSlot, qint64 kept);

    const TrendKey& Key() const { return key_; }
    // The most decimals the display showed the value with.
    int Decimals() const { return decimals_; }
    qint64 FirstSlot() const { return first_; }
    qint64 EndSlot() const { return first_ + static_cast<qint64>(points_.size()); }
    // Whether any kept slot holds a value rather than a gap.
    bool HoldsValues() const { return valuesHeld_ > 0; }
    // None for a gap and for a slot not kept.
    std::optional<double> At(qint64 slot) const;

    // The slots from firstSlot on, slotsPerColumn to a column (fractions of
    // either allowed), reduced to `columns` columns: slot s falls into column
    // floor((s - firstSlot) / slotsPerColumn).
    std::vector<TrendColumn> Columns(double firstSlot, double slotsPerColumn, int columns) const;
    // The slots [bounds[i], bounds[i + 1]) into column i: bounds.size() - 1
    // columns, bounds ascending.
    std::vector<TrendColumn> Columns(const std::vector<qint64>& bounds) const;

    // The next `count` slots all take value (none: gaps); the oldest drop out
    // once `kept` are held.
    void Append(std::optional<double> value, qint64 count = 1);
    // The newest slot takes value instead of what it held.
    void ReplaceLast(std::optional<double> value);
    void NoteDecimals(int decimals);

    // What the series holds on the heap and in itself.
    std::size_t MemoryBytes() const;

private:
    std::size_t IndexOf(qint64 slot) const;

    TrendKey key_;
    qint64 kept_;
    qint64 first_;
    std::size_t head_ = 0;  // where the oldest point lies once the ring is full
    std::vector<double> points_;
    qint64 valuesHeld_ = 0;
    int decimals_ = 0;
};

}  // namespace vantiro
