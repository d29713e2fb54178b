#include "session/trend_series.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vantiro {
namespace {

constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

// The ring grows by doubling from a few minutes' worth up to exactly `kept`
// points, so a value seen briefly costs little and a full day no slack.
constexpr qint64 kFirstReserve = 1024;

int ColumnOf(qint64 slot, double firstSlot, double slotsPerColumn) {
    return static_cast<int>(std::floor((slot - firstSlot) / slotsPerColumn));
}

// The least slot whose column is `column` or later, by the very rule that
// gives a slot its column, so that no rounding puts a slot into two.
qint64 FirstSlotOfColumn(int column, double firstSlot, double slotsPerColumn) {
    auto slot = static_cast<qint64>(std::ceil(firstSlot + slotsPerColumn * column));
    while (ColumnOf(slot - 1, firstSlot, slotsPerColumn) >= column) --slot;
    while (ColumnOf(slot, firstSlot, slotsPerColumn) < column) ++slot;
    return slot;
}

}  // namespace

TrendKey KeyOf(const DisplayValue& value) {
    return {value.quantity, value.unit, value.quantity == Quantity::other ? value.name : QString()};
}

TrendSeries::TrendSeries(TrendKey key, qint64 firstSlot, qint64 kept)
    : key_(std::move(key)), kept_(std::max<qint64>(kept, 1)), first_(firstSlot) {}

std::size_t TrendSeries::IndexOf(qint64 slot) const {
    return (head_ + static_cast<std::size_t>(slot - first_)) % points_.size();
}

std::optional<double> TrendSeries::At(qint64 slot) const {
    if (slot < first_ || slot >= EndSlot()) return std::nullopt;
    const double point = points_[IndexOf(slot)];
    if (std::isnan(point)) return std::nullopt;
    return point;
}

std::vector<TrendColumn> TrendSeries::Columns(double firstSlot, double slotsPerColumn,
                                              int columns) const {
    if (columns <= 0 || !(slotsPerColumn > 0))
        return std::vector<TrendColumn>(static_cast<std::size_t>(std::max(columns, 0)));
    // The first column takes the slots before it, the last those after it.
    std::vector<qint64> bounds(static_cast<std::size_t>(columns) + 1);
    bounds.front() = static_cast<qint64>(std::ceil(firstSlot));
    for (int column = 1; column < columns; ++column)
        bounds[static_cast<std::size_t>(column)] =
            std::max(bounds.front(), FirstSlotOfColumn(column, firstSlot, slotsPerColumn));
    bounds.back() = std::max(bounds.front(),
                             static_cast<qint64>(std::ceil(firstSlot + slotsPerColumn * columns)));
    for (std::size_t i = 1; i < bounds.size(); ++i) bounds[i] = std::max(bounds[i], bounds[i - 1]);
    return Columns(bounds);
}

std::vector<TrendColumn> TrendSeries::Columns(const std::vector<qint64>& bounds) const {
    const int columns = std::max(0, static_cast<int>(bounds.size()) - 1);
    std::vector<TrendColumn> reduced(static_cast<std::size_t>(columns));
    if (columns == 0 || points_.empty()) return reduced;
    const qint64 from = std::max(first_, bounds.front());
    const qint64 to = std::min(EndSlot(), bounds.back());
    // A column at a time, its slots in runs that the ring's end does not
    // cut: a day of slots is a plain loop over memory.
    std::size_t at = from < to ? IndexOf(from) : 0;
    int column = 0;
    for (qint64 slot = from; slot < to;) {
        while (bounds[static_cast<std::size_t>(column) + 1] <= slot) ++column;
        const qint64 columnEnd = std::min(bounds[static_cast<std::size_t>(column) + 1], to);
        TrendColumn& into = reduced[static_cast<std::size_t>(column)];
        while (slot < columnEnd) {
            const auto run = static_cast<std::size_t>(
                std::min<qint64>(columnEnd - slot, static_cast<qint64>(points_.size() - at)));
            const double* point = points_.data() + at;
            for (std::size_t i = 0; i < run; ++i) into.Add(point[i]);
            slot += static_cast<qint64>(run);
            at += run;
            if (at == points_.size()) at = 0;
        }
    }
    return reduced;
}

void TrendSeries::Append(std::optional<double> value, qint64 count) {
    if (count <= 0) return;
    // Slots that would drop out again within this call are skipped.
    if (count > kept_) {
        const qint64 skipped = count - kept_;
        count = kept_;
        for (double& point : points_)
            if (!std::isnan(point)) --valuesHeld_;
        first_ += static_cast<qint64>(points_.size()) + skipped;
        points_.clear();
        head_ = 0;
    }
    const double point = value ? *value : kGap;
    for (qint64 i = 0; i < count; ++i) {
        if (static_cast<qint64>(points_.size()) < kept_) {
            if (points_.size() == points_.capacity())
                points_.reserve(static_cast<std::size_t>(std::min(
                    kept_, std::max(kFirstReserve, 2 * static_cast<qint64>(points_.size())))));
            points_.push_back(point);
        } else {
            double& oldest = points_[head_];
            if (!std::isnan(oldest)) --valuesHeld_;
            oldest = point;
            head_ = (head_ + 1) % points_.size();
            ++first_;
        }
        if (value) ++valuesHeld_;
    }
}

void TrendSeries::ReplaceLast(std::optional<double> value) {
    if (points_.empty()) return;
    double& newest = points_[IndexOf(EndSlot() - 1)];
    if (!std::isnan(newest)) --valuesHeld_;
    newest = value ? *value : kGap;
    if (value) ++valuesHeld_;
}

void TrendSeries::NoteDecimals(int decimals) {
    decimals_ = std::max(decimals_, decimals);
}

std::size_t TrendSeries::MemoryBytes() const {
    return sizeof(*this) + points_.capacity() * sizeof(double) +
           static_cast<std::size_t>(key_.unit.capacity() + key_.name.capacity()) * sizeof(QChar);
}

}  // namespace vantiro
