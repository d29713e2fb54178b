#include "panel/trend_painter.h"

#include <QDateTime>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <tuple>
#include <vector>

#include "panel/trend_texts.h"
#include "session/trend_store.h"

namespace vantiro {
namespace {

// Room for the scales' labels left of the lines and the times below them.
constexpr int kLeftMargin = 64;
constexpr int kTopMargin = 8;
constexpr int kRightMargin = 12;
constexpr int kBottomMargin = 24;
constexpr int kLanePadding = 6;
constexpr int kValueLabelHeight = 28;
// A line's name at the top of its band; the names of the normalised
// view, one below the other.
constexpr int kTitleHeight = 16;

const QColor kFrameColour(120, 120, 120);
const QColor kGridColour(228, 228, 228);
const QColor kTextColour(40, 40, 40);

// Steps of the time axis, from a second to twelve hours.
constexpr qint64 kTimeSteps[] = {1'000,     2'000,     5'000,      10'000,     15'000,    30'000,
                                 60'000,    120'000,   300'000,    600'000,    900'000,   1'800'000,
                                 3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000};

// 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
double NiceStep(double rough) {
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0})
        if (factor * power >= rough) return factor * power;
    return 10.0 * power;
}

int DecimalsOf(double step) {
    const double fraction = step / std::pow(10.0, std::floor(std::log10(step)));
    return std::max(0, -static_cast<int>(std::floor(std::log10(step)))) + (fraction == 2.5 ? 1 : 0);
}

// The extremes of a line's columns; none when no column holds a value.
std::optional<std::pair<double, double>> Extremes(const std::vector<TrendColumn>& columns) {
    std::optional<std::pair<double, double>> range;
    for (const TrendColumn& column : columns) {
        if (column.values == 0) continue;
        if (!range) range.emplace(column.min, column.max);
        range->first = std::min(range->first, column.min);
        range->second = std::max(range->second, column.max);
    }
    return range;
}

// A line whose points are all equal still needs a scale.
std::pair<double, double> Widened(std::pair<double, double> range) {
    if (range.second - range.first > 1e-12 * std::max(1.0, std::abs(range.first))) return range;
    const double pad = std::max(std::abs(range.first) * 0.01, 1e-3);
    return {range.first - pad, range.second + pad};
}

// Each pixel column as its first, lowest, highest and last point: the line
// a full drawing of every point would leave on the screen.
void PaintLine(QPainter& painter, const std::vector<TrendColumn>& columns, const QRect& plot,
               const std::function<double(double)>& y) {
    QPolygonF run;
    const auto flush = [&] {
        if (run.size() == 1) painter.drawPoint(run.front());
        if (run.size() > 1) painter.drawPolyline(run);
        run.clear();
    };
    for (size_t c = 0; c < columns.size(); ++c) {
        const TrendColumn& column = columns[c];
        // A column between two slots leaves the line whole; a gap, and so a
        // column of gaps only, breaks it.
        if (column.slotCount == 0) continue;
        if (column.startsWithGap) flush();
        if (column.values == 0) continue;
        const double x = plot.left() + static_cast<double>(c) + 0.5;
        for (const double v : {column.first, column.min, column.max, column.last}) {
            const QPointF point(x, y(v));
            if (run.isEmpty() || run.back() != point) run << point;
        }
        if (column.endsWithGap) flush();
    }
    flush();
}

qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

qint64 CeilDiv(qint64 a, qint64 b) {
    return -FloorDiv(-a, b);
}

}  // namespace

TrendPainter::TrendPainter(const TrendStore& store, const TrendView& view, bool chinese)
    : store_(store), view_(view), chinese_(chinese) {
    view_.spanMs = std::max<qint64>(view_.spanMs, 1);
}

QRect TrendPainter::PlotRect(const QRect& area) {
    return area.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin);
}

QColor TrendPainter::LineColour(int index) {
    static const QColor kColours[] = {{31, 95, 191},  {217, 72, 15}, {43, 138, 62},
                                      {134, 46, 156}, {201, 42, 42}, {92, 148, 13}};
    return kColours[index % static_cast<int>(std::size(kColours))];
}

QString TrendPainter::QuantityName(Quantity quantity, bool chinese) {
    switch (quantity) {
        case Quantity::processValue: return Shown(kProcessValueName, chinese);
        case Quantity::outputCurrent:
        case Quantity::outputPercent: return Shown(kOutputName, chinese);
        case Quantity::other: break;
    }
    return {};
}

QString TrendPainter::LineName(const TrendKey& key, bool chinese) {
    if (key.quantity != Quantity::other)
        return QuantityName(key.quantity, chinese) + QLatin1Char(' ') + key.unit;
    return key.name.isEmpty() ? key.unit : key.name + QLatin1Char(' ') + key.unit;
}

std::vector<int> TrendPainter::DrawnLines() const {
    std::vector<int> drawn;
    const std::vector<TrendSeries>& lines = store_.Series();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i)
        if (view_.hidden.isEmpty() ||
            !view_.hidden.contains(TrendName(lines[static_cast<size_t>(i)].Key())))
            drawn.push_back(i);
    return drawn;
}

// Time is cut into pixel columns counted from the epoch, spanMs to as many
// columns as the lines are wide, in whole numbers: a view moved on by whole
// columns draws each column as before, one column further left, so that a
// following plot can scroll what it drew.
qint64 TrendPainter::FirstColumn(const QRect& plot) const {
    return EndColumn(plot) - std::max(plot.width(), 1);
}

qint64 TrendPainter::EndColumn(const QRect& plot) const {
    return CeilDiv(view_.endMs * std::max(plot.width(), 1), view_.spanMs);
}

int TrendPainter::XOf(const QRect& plot, qint64 ms) const {
    return plot.left() + static_cast<int>(FloorDiv(ms * std::max(plot.width(), 1), view_.spanMs) -
                                          FirstColumn(plot));
}

qint64 TrendPainter::TimeAt(const QRect& area, int x) const {
    return TimeOnPlot(PlotRect(area), x);
}

qint64 TrendPainter::TimeOnPlot(const QRect& plot, int x) const {
    return CeilDiv((FirstColumn(plot) + x - plot.left()) * view_.spanMs, std::max(plot.width(), 1));
}

QString TrendPainter::Readout(const QRect& area, int x) const {
    const qint64 slot = TrendStore::SlotOf(TimeAt(area, x));
    QStringList lines{QDateTime::fromMSecsSinceEpoch(TrendStore::SlotTime(slot))
                          .toString(QStringLiteral("HH:mm:ss.zzz"))};
    for (const int index : DrawnLines()) {
        const TrendSeries& series = store_.Series()[static_cast<size_t>(index)];
        const std::optional<double> value = series.At(slot);
        const TrendKey& key = series.Key();
        if (value) {
            const QString name =
                key.quantity == Quantity::other ? key.name : QuantityName(key.quantity, chinese_);
            lines << (name.isEmpty() ? QString() : name + QLatin1Char(' ')) +
                         QString::number(*value, 'f', series.Decimals()) + QLatin1Char(' ') +
                         key.unit;
        } else {
            lines << LineName(key, chinese_) + QStringLiteral(": ") + Shown(kNoValueText, chinese_);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void TrendPainter::Paint(QPainter& painter, const QRect& area) const {
    painter.save();
    painter.fillRect(area, Qt::white);
    const QRect plot = PlotRect(area);
    PaintTimeAxis(painter, plot);
    if (store_.Series().empty()) {
        painter.setPen(kTextColour);
        painter.drawText(plot, Qt::AlignCenter, Shown(kNoValuesYetText, chinese_));
    } else {
        PaintLines(painter, plot);
    }
    painter.setPen(kFrameColour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    if (view_.crossX) PaintCrossHair(painter, area);
    painter.restore();
}

// Ticks on whole steps of the local clock, as many as fit their labels.
void TrendPainter::PaintTimeAxis(QPainter& painter, const QRect& plot) const {
    const qint64 startMs = TimeOnPlot(plot, plot.left());
    const qint64 endMs = TimeOnPlot(plot, plot.right() + 1);
    const qint64 fitting = std::max(2, plot.width() / kTimeLabelWidth);
    const auto* fits = std::find_if(std::begin(kTimeSteps), std::end(kTimeSteps),
                                    [&](qint64 step) { return view_.spanMs / step <= fitting; });
    const qint64 step =
        fits == std::end(kTimeSteps) ? kTimeSteps[std::size(kTimeSteps) - 1] : *fits;
    const qint64 offset = qint64{QDateTime::fromMSecsSinceEpoch(endMs).offsetFromUtc()} * 1000;
    const QString format = step < 60'000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    qint64 tick = CeilDiv(startMs + offset, step) * step - offset;
    for (; tick <= endMs; tick += step) {
        const int x = XOf(plot, tick);
        painter.setPen(kGridColour);
        if (x <= plot.right()) painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.setPen(kTextColour);
        const QRect label(x - kTimeLabelWidth / 2, plot.bottom() + 4, kTimeLabelWidth,
                          kBottomMargin - 4);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                         QDateTime::fromMSecsSinceEpoch(tick).toString(format));
    }
}

std::vector<TrendPainter::LineLayout> TrendPainter::Layout(const QRect& plot) const {
    const std::vector<TrendSeries>& lines = store_.Series();
    const std::vector<int> drawn = DrawnLines();
    // The slots of each column, shared by every line.
    std::vector<qint64> bounds(static_cast<std::size_t>(std::max(plot.width(), 0)) + 1);
    const qint64 first = FirstColumn(plot);
    const qint64 perSlot = TrendStore::kSlotMs * std::max(plot.width(), 1);
    for (std::size_t i = 0; i < bounds.size(); ++i)
        bounds[i] = CeilDiv((first + static_cast<qint64>(i)) * view_.spanMs, perSlot);

    const int lanes = view_.normalised ? 1 : std::max(1, static_cast<int>(drawn.size()));
    const int laneHeight = plot.height() / lanes;
    std::vector<LineLayout> layouts;
    for (int i = 0; i < static_cast<int>(drawn.size()); ++i) {
        LineLayout layout;
        layout.index = drawn[static_cast<std::size_t>(i)];
        layout.lane = (view_.normalised ? plot
                                        : QRect(plot.left(), plot.top() + i * laneHeight,
                                                plot.width(), laneHeight))
                          .adjusted(0, kLanePadding, 0, -kLanePadding);
        layout.reduced = lines[static_cast<std::size_t>(layout.index)].Columns(bounds);
        layout.extremes = Extremes(layout.reduced);
        std::tie(layout.low, layout.high) = Widened(layout.extremes.value_or(std::pair(0.0, 1.0)));
        if (!view_.normalised) {
            // A scale of its own on whole steps.
            const int wanted = std::max(1, layout.lane.height() / kValueLabelHeight);
            layout.step = NiceStep((layout.high - layout.low) / wanted);
            layout.low = std::floor(layout.low / layout.step) * layout.step;
            layout.high = std::ceil(layout.high / layout.step) * layout.step;
        }
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

std::vector<double> TrendPainter::Scales(const QRect& area) const {
    std::vector<double> scales;
    for (const LineLayout& layout : Layout(PlotRect(area))) {
        scales.insert(scales.end(), {layout.low, layout.high});
        if (layout.extremes && view_.normalised)
            scales.insert(scales.end(), {layout.extremes->first, layout.extremes->second});
    }
    return scales;
}

QRegion TrendPainter::StillParts(const QRect& area, const QFontMetrics& metrics) const {
    const QRect plot = PlotRect(area);
    QRegion still;
    const std::vector<TrendSeries>& lines = store_.Series();
    int row = 0;
    for (const LineLayout& layout : Layout(plot)) {
        // As PaintLines writes the name, with a pixel's room about it.
        const QString title =
            LineName(lines[static_cast<std::size_t>(layout.index)].Key(), chinese_);
        const int top = layout.lane.top() + 2 + (view_.normalised ? row++ * kTitleHeight : 0);
        still += QRect(layout.lane.left() + 5, top - 1, metrics.horizontalAdvance(title) + 2,
                       metrics.height() + 2);
    }
    return still;
}

void TrendPainter::PaintLines(QPainter& painter, const QRect& plot) const {
    const std::vector<TrendSeries>& lines = store_.Series();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const std::vector<LineLayout> layouts = Layout(plot);
    for (int i = 0; i < static_cast<int>(layouts.size()); ++i) {
        const LineLayout& layout = layouts[static_cast<std::size_t>(i)];
        const TrendSeries& series = lines[static_cast<std::size_t>(layout.index)];
        const QColor colour = LineColour(layout.index);
        const QRect& lane = layout.lane;
        const std::optional<std::pair<double, double>>& extremes = layout.extremes;
        QString title = LineName(series.Key(), chinese_);
        const double low = layout.low, high = layout.high;
        if (view_.normalised) {
            if (extremes)
                title += QStringLiteral("  %1 \u2013 %2")
                             .arg(QString::number(extremes->first, 'f', series.Decimals()),
                                  QString::number(extremes->second, 'f', series.Decimals()));
        } else {
            // The scale labelled in the line's colour.
            const double step = layout.step;
            painter.setRenderHint(QPainter::Antialiasing, false);
            if (i > 0) {
                painter.setPen(kFrameColour);
                painter.drawLine(plot.left(), lane.top() - kLanePadding, plot.right(),
                                 lane.top() - kLanePadding);
            }
            for (double tick = low; tick <= high + step / 2 && extremes; tick += step) {
                const int y =
                    lane.bottom() -
                    static_cast<int>(std::lround((tick - low) / (high - low) * lane.height()));
                painter.setPen(kGridColour);
                painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
                painter.setPen(colour);
                painter.drawText(QRect(plot.left() - kLeftMargin, y - 8, kLeftMargin - 4, 16),
                                 Qt::AlignRight | Qt::AlignVCenter,
                                 QString::number(tick, 'f', DecimalsOf(step)));
            }
            painter.setRenderHint(QPainter::Antialiasing, true);
        }
        painter.setPen(colour);
        const int titleRow = view_.normalised ? i : 0;
        painter.drawText(lane.adjusted(6, 2 + titleRow * kTitleHeight, -6, 0),
                         Qt::AlignLeft | Qt::AlignTop, title);
        if (!extremes) continue;
        // A cosmetic pen: a wider one is stroked as an outline, several times
        // the cost of a day's redraw.
        QPen pen(colour, 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        const double scale = lane.height() / (high - low);
        const double bottom = lane.bottom();
        PaintLine(painter, layout.reduced, plot,
                  [&](double v) { return bottom - (v - low) * scale; });
    }
    if (view_.normalised) {
        painter.setPen(kTextColour);
        for (const int percent : {0, 50, 100})
            painter.drawText(QRect(plot.left() - kLeftMargin,
                                   plot.bottom() - kLanePadding -
                                       (plot.height() - 2 * kLanePadding) * percent / 100 - 8,
                                   kLeftMargin - 4, 16),
                             Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1 %").arg(percent));
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
}

void TrendPainter::PaintCrossHair(QPainter& painter, const QRect& area) const {
    const QRect plot = PlotRect(area);
    const int x = *view_.crossX;
    if (x < plot.left() || x > plot.right()) return;
    painter.setPen(QPen(kTextColour, 1, Qt::DashLine));
    painter.drawLine(x, plot.top(), x, plot.bottom());

    const QStringList lines = Readout(area, x).split(QLatin1Char('\n'));
    const std::vector<int> drawn = DrawnLines();
    const QFontMetrics metrics = painter.fontMetrics();
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    QRect box(x + 8, plot.top() + 4, width + 12, lineHeight * static_cast<int>(lines.size()) + 8);
    if (box.right() > plot.right()) box.moveRight(x - 8);
    painter.setPen(kFrameColour);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(box);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        painter.setPen(i == 0 ? kTextColour : LineColour(drawn[static_cast<size_t>(i - 1)]));
        painter.drawText(box.left() + 6, box.top() + 4 + metrics.ascent() + i * lineHeight,
                         lines[i]);
    }
}

}  // namespace vantiro
