#include "panel/trend_painter.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QFontMetricsF>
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

#include "panel/trend_text_cache.h"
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
// How far an antialiased line's pixels reach beyond the columns of its ends.
constexpr int kSpilledPixels = 2;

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
// a full drawing of every point would leave on the screen. Only columns
// [from, to) are drawn: a segment's pixels lie within a column of its ends.
void PaintLine(QPainter& painter, const std::vector<TrendColumn>& columns, const QRect& plot,
               size_t from, size_t to, const std::function<double(double)>& y) {
    QPolygonF run;
    const auto flush = [&] {
        if (run.size() == 1) painter.drawPoint(run.front());
        if (run.size() > 1) painter.drawPolyline(run);
        run.clear();
    };
    for (size_t c = from; c < std::min(to, columns.size()); ++c) {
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

TrendPainter::TrendPainter(const TrendStore& store, const TrendView& view, Language language)
    : store_(store), view_(view), language_(language) {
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

QString TrendPainter::QuantityName(Quantity quantity, Language language) {
    switch (quantity) {
        case Quantity::processValue: return Shown(kProcessValueName, language);
        case Quantity::outputCurrent:
        case Quantity::outputPercent: return Shown(kOutputName, language);
        case Quantity::other: break;
    }
    return {};
}

QString TrendPainter::LineName(const TrendKey& key, Language language) {
    if (key.quantity != Quantity::other)
        return QuantityName(key.quantity, language) + QLatin1Char(' ') + key.unit;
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
                key.quantity == Quantity::other ? key.name : QuantityName(key.quantity, language_);
            lines << (name.isEmpty() ? QString() : name + QLatin1Char(' ')) +
                         QString::number(*value, 'f', series.Decimals()) + QLatin1Char(' ') +
                         key.unit;
        } else {
            lines << LineName(key, language_) + QStringLiteral(": ") +
                         Shown(kNoValueText, language_);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Part by part: a clip of one rectangle keeps the grid, the frame and the
// text on the raster engine's fast paths, where a clip of many rectangles
// makes it walk every pixel of a line through them; and whatever misses the
// part is skipped. The lines are drawn under the paint's own clip instead,
// over the columns that reach into it, so that each is stroked from the
// same points as in a drawing in full, pixel for pixel.
void TrendPainter::Paint(QPainter& painter, const QRect& area, const QRegion& dirty) const {
    const QRegion drawn = dirty & area;
    if (drawn.isEmpty()) return;
    painter.save();
    const QRect plot = PlotRect(area);
    const bool whole = drawn == QRegion(area);
    const EachPart eachPart = [&](const std::function<void(const QRect&)>& paint) {
        for (const QRect& part : drawn) {
            if (!whole) painter.setClipRect(part);
            paint(part);
        }
        painter.setClipping(false);
    };
    const QRect noValues = store_.Series().empty() ? NoValuesRect(plot, painter.font()) : QRect();
    for (const QRect& part : drawn) painter.fillRect(part, Qt::white);
    PaintTimeAxis(painter, plot, drawn, eachPart);
    if (drawn.intersects(noValues)) {
        // Once, however many parts it spans: text is laid out before it is
        // clipped.
        painter.setClipRegion(drawn);
        painter.setPen(kTextColour);
        DrawText(painter, plot, Qt::AlignCenter, Shown(kNoValuesYetText, language_));
        painter.setClipping(false);
    }
    if (!store_.Series().empty()) PaintLines(painter, plot, drawn, eachPart);
    // The frame as four filled edges, each only where it meets the part: a
    // stroked rectangle walks its whole outline through the clip.
    const QRect edges[] = {{plot.left(), plot.top(), plot.width(), 1},
                           {plot.left(), plot.bottom(), plot.width(), 1},
                           {plot.left(), plot.top(), 1, plot.height()},
                           {plot.right(), plot.top(), 1, plot.height()}};
    for (const QRect& part : drawn)
        for (const QRect& edge : edges)
            if (const QRect shown = edge & part; !shown.isEmpty())
                painter.fillRect(shown, kFrameColour);
    if (view_.crossX) PaintCrossHair(painter, area);
    painter.restore();
}

// Ticks on whole steps of the local clock, as many as fit their labels.
// The grid part by part; each label once, however many parts it spans.
void TrendPainter::PaintTimeAxis(QPainter& painter, const QRect& plot, const QRegion& drawn,
                                 const EachPart& eachPart) const {
    const qint64 startMs = TimeOnPlot(plot, plot.left());
    const qint64 endMs = TimeOnPlot(plot, plot.right() + 1);
    const qint64 fitting = std::max(2, plot.width() / kTimeLabelWidth);
    const auto* fits = std::find_if(std::begin(kTimeSteps), std::end(kTimeSteps),
                                    [&](qint64 step) { return view_.spanMs / step <= fitting; });
    const qint64 step =
        fits == std::end(kTimeSteps) ? kTimeSteps[std::size(kTimeSteps) - 1] : *fits;
    const qint64 offset = qint64{QDateTime::fromMSecsSinceEpoch(endMs).offsetFromUtc()} * 1000;
    std::vector<std::pair<qint64, int>> ticks;  // the time and its x
    for (qint64 tick = CeilDiv(startMs + offset, step) * step - offset; tick <= endMs; tick += step)
        ticks.emplace_back(tick, XOf(plot, tick));

    eachPart([&](const QRect& part) {
        painter.setPen(kGridColour);
        for (const auto& [tick, x] : ticks)
            if (x <= plot.right() && x >= part.left() && x <= part.right())
                painter.drawLine(x, plot.top(), x, plot.bottom());
    });
    const QString format = step < 60'000 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    painter.setClipRegion(drawn);
    painter.setPen(kTextColour);
    for (const auto& [tick, x] : ticks) {
        const QRect label(x - kTimeLabelWidth / 2, plot.bottom() + 4, kTimeLabelWidth,
                          kBottomMargin - 4);
        if (drawn.intersects(label))
            DrawText(painter, label, Qt::AlignHCenter | Qt::AlignTop,
                     QDateTime::fromMSecsSinceEpoch(tick).toString(format));
    }
    painter.setClipping(false);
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

// Where the word that no value has shown yet goes, with room about it.
QRect TrendPainter::NoValuesRect(const QRect& plot, const QFont& font) const {
    const QSizeF size = TextSize(Shown(kNoValuesYetText, language_), font);
    QRect text(0, 0, static_cast<int>(std::ceil(size.width())) + 8,
               static_cast<int>(std::ceil(size.height())) + 8);
    text.moveCenter(plot.center());
    return text;
}

// A line's name, and in the normalised view the extremes its height spans.
QString TrendPainter::Title(const LineLayout& layout) const {
    const TrendSeries& series = store_.Series()[static_cast<std::size_t>(layout.index)];
    QString title = LineName(series.Key(), language_);
    if (view_.normalised && layout.extremes)
        title += QStringLiteral("  %1 \u2013 %2")
                     .arg(QString::number(layout.extremes->first, 'f', series.Decimals()),
                          QString::number(layout.extremes->second, 'f', series.Decimals()));
    return title;
}

QSizeF TrendPainter::TextSize(const QString& text, const QFont& font) const {
    if (textCache_) return textCache_->Text(text, font).size();
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

void TrendPainter::DrawText(QPainter& painter, const QRect& box, int flags,
                            const QString& text) const {
    if (!textCache_) {
        painter.drawText(box, flags, text);
        return;
    }
    const QStaticText& laidOut = textCache_->Text(text, painter.font());
    const QSizeF size = laidOut.size();
    double x = box.left();
    if (flags & Qt::AlignHCenter) x += (box.width() - size.width()) / 2;
    if (flags & Qt::AlignRight) x += box.width() - size.width();
    double y = box.top();
    if (flags & Qt::AlignVCenter) y += (box.height() - size.height()) / 2;
    // On whole pixels, as a laid-out text is, so that each drawing of a
    // time puts its glyphs where the others did.
    painter.drawStaticText(QPointF(std::round(x), std::round(y)), laidOut);
}

QRegion TrendPainter::StillParts(const QRect& area, const QFont& font) const {
    const QRect plot = PlotRect(area);
    if (store_.Series().empty()) return NoValuesRect(plot, font);
    const int height = QFontMetrics(font).height();
    QRegion still;
    int row = 0;
    for (const LineLayout& layout : Layout(plot)) {
        // As PaintLines writes the name, with a pixel's room about it.
        const QString title = Title(layout);
        const int top = layout.lane.top() + 2 + (view_.normalised ? row++ * kTitleHeight : 0);
        still += QRect(layout.lane.left() + 5, top - 1,
                       static_cast<int>(std::ceil(TextSize(title, font).width())) + 2, height + 2);
    }
    return still;
}

// The columns [from, to) of the plot whose segments reach into the drawn
// region, a pixel of smoothing either side included; runs that would touch
// the same pixels are one.
std::vector<std::pair<size_t, size_t>> TrendPainter::ColumnRuns(const QRect& plot,
                                                                const QRegion& drawn) {
    const auto columnOf = [&](int x) {
        return static_cast<size_t>(std::clamp(x - plot.left(), 0, std::max(plot.width(), 0)));
    };
    std::vector<std::pair<size_t, size_t>> runs;
    for (const QRect& part : drawn) {
        const size_t from = columnOf(part.left() - kSpilledPixels);
        const size_t to = columnOf(part.right() + 1 + kSpilledPixels);
        if (from < to) runs.emplace_back(from, to);
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& run : runs) {
        if (!merged.empty() && run.first <= merged.back().second + 2 * kSpilledPixels)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return merged;
}

// In the order a drawing in full lays them: each line over its own band's
// scale and name, so that what overlaps is drawn over alike.
void TrendPainter::PaintLines(QPainter& painter, const QRect& plot, const QRegion& drawn,
                              const EachPart& eachPart) const {
    const std::vector<LineLayout> layouts = Layout(plot);
    const std::vector<std::pair<size_t, size_t>> runs = ColumnRuns(plot, drawn);
    const int titleHeight = painter.fontMetrics().height() + 2;
    for (int i = 0; i < static_cast<int>(layouts.size()); ++i) {
        const LineLayout& layout = layouts[static_cast<std::size_t>(i)];
        const QColor colour = LineColour(layout.index);
        const QRect& lane = layout.lane;
        const std::optional<std::pair<double, double>>& extremes = layout.extremes;
        const double low = layout.low, high = layout.high;
        // The scale in the line's colour: its grid part by part, its labels
        // and the line's name once each under the whole region's clip (text
        // is laid out before it is clipped).
        std::vector<std::pair<double, int>> ticks;  // the value and its y
        for (double tick = low; !view_.normalised && extremes && tick <= high + layout.step / 2;
             tick += layout.step)
            ticks.emplace_back(
                tick, lane.bottom() - static_cast<int>(std::lround((tick - low) / (high - low) *
                                                                   lane.height())));
        eachPart([&](const QRect& part) {
            if (view_.normalised) return;
            if (i > 0) {
                painter.setPen(kFrameColour);
                painter.drawLine(plot.left(), lane.top() - kLanePadding, plot.right(),
                                 lane.top() - kLanePadding);
            }
            painter.setPen(kGridColour);
            for (const auto& [tick, y] : ticks)
                if (y >= part.top() && y <= part.bottom())
                    painter.drawLine(plot.left() + 1, y, plot.right() - 1, y);
        });
        painter.setClipRegion(drawn);
        painter.setPen(colour);
        for (const auto& [tick, y] : ticks) {
            const QRect label(plot.left() - kLeftMargin, y - 8, kLeftMargin - 4, 16);
            if (drawn.intersects(label))
                DrawText(painter, label, Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(tick, 'f', DecimalsOf(layout.step)));
        }
        const int titleRow = view_.normalised ? i : 0;
        const QRect titleArea = lane.adjusted(6, 2 + titleRow * kTitleHeight, -6, 0);
        if (drawn.intersects(QRect(titleArea.topLeft(), QSize(titleArea.width(), titleHeight))))
            DrawText(painter, titleArea, Qt::AlignLeft | Qt::AlignTop, Title(layout));
        painter.setClipping(false);
        if (!extremes) continue;
        // A cosmetic pen: a wider one is stroked as an outline, several times
        // the cost of a day's redraw.
        QPen pen(colour, 1.0);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double scale = lane.height() / (high - low);
        const double bottom = lane.bottom();
        for (const auto& [from, to] : runs)
            PaintLine(painter, layout.reduced, plot, from, to,
                      [&](double v) { return bottom - (v - low) * scale; });
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!view_.normalised) return;
    eachPart([&](const QRect& part) {
        painter.setPen(kTextColour);
        for (const int percent : {0, 50, 100}) {
            const QRect label(plot.left() - kLeftMargin,
                              plot.bottom() - kLanePadding -
                                  (plot.height() - 2 * kLanePadding) * percent / 100 - 8,
                              kLeftMargin - 4, 16);
            if (label.intersects(part))
                painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("%1 %").arg(percent));
        }
    });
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
