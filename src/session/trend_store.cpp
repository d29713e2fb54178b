/*
 * Turns irregular reports of what the display shows into lines on one shared grid of slots. Show
 * fills the slots since the last report from shown_, writes the current slot, then starts lines
 * for new values and drops those left without any. After each call every line ends at end_.
 */
#include "session/trend_store.h"

#include <algorithm>

namespace vantiro {

TrendStore::TrendStore(qint64 keptSlots)
    : kept_(std::max<qint64>(keptSlots, 1)), clock_(&QDateTime::currentMSecsSinceEpoch) {}

qint64 TrendStore::SlotOf(qint64 ms) {
    // Rounds down below zero too, where plain division would round towards zero: -1 gives slot -1,
    // -501 gives -2.
    return ms >= 0 ? ms / kSlotMs : -((-ms + kSlotMs - 1) / kSlotMs);
}

std::optional<double> TrendStore::ShownValue(const TrendKey& key) const {
    for (const DisplayValue& value : shown_)
        if (KeyOf(value) == key) return value.value;
    return std::nullopt;
}

void TrendStore::Show(const std::vector<DisplayValue>& values, qint64 atMs) {
    if (!started_) {
        started_ = true;
        lastMs_ = atMs;
        end_ = SlotOf(atMs);
    }
    // After the clock is set back, reports rewrite the newest slot until it catches up.
    atMs = std::max(atMs, lastMs_);
    const qint64 slot = SlotOf(atMs);
    const bool watched = atMs - lastMs_ <= kUnwatchedMs;
    lastMs_ = atMs;

    // The slots since the last one told hold what was shown then, or,
    // unwatched, nothing; the slot of now takes what is shown now.
    const bool newSlot = slot >= end_;
    // Must run before shown_ is replaced: last told at 1000 ms (end_ 3) and now at 2600 (slot 5),
    // slots 3 and 4 take the old value.
    if (newSlot)
        for (TrendSeries& series : series_)
            series.Append(watched ? ShownValue(series.Key()) : std::nullopt, slot - end_);
    shown_ = values;
    for (TrendSeries& series : series_) {
        const std::optional<double> now = ShownValue(series.Key());
        if (newSlot)
            series.Append(now);
        else
            series.ReplaceLast(now);
    }
    if (newSlot) end_ = slot + 1;

    for (const DisplayValue& value : shown_) {
        const TrendKey key = KeyOf(value);
        auto same = [&key](const TrendSeries& series) { return series.Key() == key; };
        auto series = std::find_if(series_.begin(), series_.end(), same);
        if (series == series_.end()) {
            // A line starts with its first value, while there is room.
            if (!value.value || series_.size() >= kMostLines) continue;
            // One point at end_ - 1 brings the new line level with the others.
            series_.emplace_back(key, end_ - 1, kept_);
            series_.back().Append(value.value);
            series = series_.end() - 1;
        }
        series->NoteDecimals(value.decimals);
    }
    // Coming last, this makes room for a new line only from the next call.
    std::erase_if(series_, [](const TrendSeries& series) { return !series.HoldsValues(); });
}

void TrendStore::Clear() {
    series_.clear();
    // The next Show sets end_ to its own slot, so the shown_ kept here fills nothing.
    started_ = false;
    end_ = 0;
}

qint64 TrendStore::FirstSlot() const {
    qint64 first = end_;
    for (const TrendSeries& series : series_) first = std::min(first, series.FirstSlot());
    return first;
}

std::size_t TrendStore::MemoryBytes() const {
    std::size_t bytes = sizeof(*this) + series_.capacity() * sizeof(TrendSeries);
    // The vector's capacity already counts the series objects themselves.
    for (const TrendSeries& series : series_) bytes += series.MemoryBytes() - sizeof(series);
    return bytes;
}

QString TrendName(const TrendKey& key) {
    switch (key.quantity) {
        case Quantity::processValue: return QStringLiteral("PV ") + key.unit;
        case Quantity::outputCurrent:
        case Quantity::outputPercent: return QStringLiteral("OUT ") + key.unit;
        case Quantity::other: break;
    }
    return key.name.isEmpty() ? key.unit : key.name + QLatin1Char(' ') + key.unit;
}

}  // namespace vantiro
