#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "link/language.h"
#include "session/display_values.h"
#include "session/trend_series.h"

class QPainter;

namespace vantiro {
class TrendStore;
class TrendTextCache;

// Which part of a trend is drawn, and how.
struct TrendView {
    qint64 endMs = 0;  // the time at the right edge
    qint64 spanMs = 60'000;
    // Each line over the whole height, scaled to its own extremes in view,
    // rather than each in a band of its own with its own scale.
    bool normalised = false;
    std::optional<int> crossX;  // the cross-hair, in the drawn area's coordinates
    QStringList hidden;         // the lines not drawn, by their TrendName
};

// Draws the store's lines as the view shows them: time along the bottom,
// each pixel column of a line reduced to the extremes and ends of its
// points, gaps left open. One drawing serves the window, its pictures and
// the benchmark.
class TrendPainter {
public:
    // Room for a time below the lines, centred on its tick.
    static constexpr int kTimeLabelWidth = 90;

    TrendPainter(const TrendStore& store, const TrendView& view, Language language);
    // Texts laid out once for many drawings: a window's, not a picture's,
    // whose texts stay texts.
    void UseTextCache(TrendTextCache& cache) { textCache_ = &cache; }

    void Paint(QPainter& painter, const QRect& area) const { Paint(painter, area, area); }
    // Only what lies in dirty, the rest of the area as it was drawn before:
    // what lies outside is not drawn, so that a few new columns cost little.
    void Paint(QPainter& painter, const QRect& area, const QRegion& dirty) const;

    // Where the lines are drawn within an area, inside the axes' labels.
    static QRect PlotRect(const QRect& area);
    // The time at the left of pixel column x of an area, in milliseconds
    // since the epoch.
    qint64 TimeAt(const QRect& area, int x) const;
    // The pixel column past the lines' right edge, counted from the epoch:
    // a view that ends a column later draws the same, a column further left.
    qint64 EndColumn(const QRect& plot) const;
    // What the lines' scales are: a drawing whose scales differ draws every
    // column anew.
    std::vector<double> Scales(const QRect& area) const;
    // What stays in place as the lines move on: the lines' names, or the
    // word that there are none yet.
    QRegion StillParts(const QRect& area, const QFont& font) const;
    // What the cross-hair reads at x: the time, then each line's name and
    // value there, one a line.
    QString Readout(const QRect& area, int x) const;

    // The colour of the store's line of that index, drawn or not.
    static QColor LineColour(int index);
    // "PV" or "压力", "OUT" or "电流"; an other value's name is its own.
    static QString QuantityName(Quantity quantity, Language language);
    // "PV kPa" or "压力 kPa", "SV degC".
    static QString LineName(const TrendKey& key, Language language);

private:
    // A drawn line: its columns, its band and its scale.
    struct LineLayout {
        int index = 0;  // in the store
        QRect lane;
        std::vector<TrendColumn> reduced;
        std::optional<std::pair<double, double>> extremes;
        double low = 0, high = 1, step = 1;
    };
    std::vector<LineLayout> Layout(const QRect& plot) const;
    qint64 FirstColumn(const QRect& plot) const;
    qint64 TimeOnPlot(const QRect& plot, int x) const;
    int XOf(const QRect& plot, qint64 ms) const;
    QString Title(const LineLayout& layout) const;
    QRect NoValuesRect(const QRect& plot, const QFont& font) const;
    // A line of text's width and height; drawn in a box as aligned there.
    QSizeF TextSize(const QString& text, const QFont& font) const;
    void DrawText(QPainter& painter, const QRect& box, int flags, const QString& text) const;
    // The indexes of the store's lines that are drawn.
    std::vector<int> DrawnLines() const;

    // Runs paint once for each part of the drawn region, clipped to it.
    using EachPart = std::function<void(const std::function<void(const QRect&)>&)>;
    static std::vector<std::pair<size_t, size_t>> ColumnRuns(const QRect& plot,
                                                             const QRegion& drawn);
    void PaintTimeAxis(QPainter& painter, const QRect& plot, const QRegion& drawn,
                       const EachPart& eachPart) const;
    void PaintLines(QPainter& painter, const QRect& plot, const QRegion& drawn,
                    const EachPart& eachPart) const;
    void PaintCrossHair(QPainter& painter, const QRect& area) const;

    const TrendStore& store_;
    TrendView view_;
    Language language_;
    TrendTextCache* textCache_ = nullptr;
};

}  // namespace vantiro
