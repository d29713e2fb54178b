/*
 * Decides whether each trend line is drawn: by the user's choice, held in two name lists read once
 * at construction and rewritten on each choice, or else by the line's quantity.
 */
#include "panel/trend_line_choice.h"

#include <QSettings>

#include "session/trend_store.h"

namespace vantiro {
namespace {

const QString kDrawnKey = QStringLiteral("lines/drawn");
const QString kHiddenKey = QStringLiteral("lines/hidden");

}  // namespace

TrendLineChoice::TrendLineChoice(QString path) : path_(std::move(path)) {
    if (path_.isEmpty()) return;
    const QSettings file(path_, QSettings::IniFormat);
    drawn_ = file.value(kDrawnKey).toStringList();
    hidden_ = file.value(kHiddenKey).toStringList();
}

bool TrendLineChoice::Drawn(const TrendKey& key) const {
    const QString name = TrendName(key);
    // A name that the file holds in both lists counts as drawn.
    if (drawn_.contains(name)) return true;
    if (hidden_.contains(name)) return false;
    return key.quantity != Quantity::other;
}

void TrendLineChoice::Choose(const TrendKey& key, bool drawn) {
    const QString name = TrendName(key);
    // Out of both lists first: an old tick left in drawn_ would outvote a new untick in Drawn.
    drawn_.removeAll(name);
    hidden_.removeAll(name);
    (drawn ? drawn_ : hidden_) << name;
    if (path_.isEmpty()) return;
    QSettings file(path_, QSettings::IniFormat);
    file.setValue(kDrawnKey, drawn_);
    file.setValue(kHiddenKey, hidden_);
    file.sync();
}

// Asks Drawn instead of returning hidden_, so lines hidden only by default are listed too.
QStringList TrendLineChoice::Hidden(const std::vector<TrendSeries>& lines) const {
    QStringList hidden;
    for (const TrendSeries& line : lines)
        if (!Drawn(line.Key())) hidden << TrendName(line.Key());
    return hidden;
}

}  // namespace vantiro
