#include "panel/trend_plot.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "session/trend_store.h"

namespace vantiro {
namespace {

// One notch of the wheel zooms by a quarter.
constexpr double kZoomPerNotch = 1.25;
// Drawn again beside the new columns, and at the left edge where the line
// now begins: the smoothed line's pixels at a point depend on the points up
// to three slots either side of it, and spill a pixel or two.
constexpr int kSlotsRedrawn = 3;
constexpr int kSpilledColumns = 3;

}  // namespace

TrendPlot::TrendPlot(const TrendStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    // Every pixel is painted, so what was drawn can be scrolled in place.
    setAttribute(Qt::WA_OpaquePaintEvent);
    endMs_ = LatestMs();
}

void TrendPlot::SetLanguage(Language language) {
    language_ = language;
    update();
}

void TrendPlot::SetSpan(qint64 ms) {
    spanMs_ = std::clamp(ms, kShortestSpanMs, kLongestSpanMs);
    KeepEndInReach();
    update();
}

void TrendPlot::SetFollowing(bool follow) {
    following_ = follow;
    KeepEndInReach();
    update();
}

void TrendPlot::SetPaused(bool pause) {
    if (pause == Paused()) return;
    if (pause)
        pausedUntil_ = store_.EndSlot();
    else
        pausedUntil_.reset();
    KeepEndInReach();
    update();
}

void TrendPlot::SetNormalised(bool normalised) {
    normalised_ = normalised;
    update();
}

void TrendPlot::SetHidden(const QStringList& hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    update();
}

// The end of the newest slot, or of the slot the pause began in; now while
// there is no point at all.
qint64 TrendPlot::LatestMs() const {
    if (pausedUntil_) return TrendStore::SlotTime(*pausedUntil_);
    if (store_.FirstSlot() == store_.EndSlot()) return store_.Now();
    return TrendStore::SlotTime(store_.EndSlot());
}

double TrendPlot::MsPerPixel() const {
    return static_cast<double>(spanMs_) / std::max(TrendPainter::PlotRect(rect()).width(), 1);
}

// A view ends at the latest point at most, and shows the first one at least.
void TrendPlot::KeepEndInReach() {
    const qint64 latest = LatestMs();
    if (following_) {
        endMs_ = latest;
        return;
    }
    const qint64 first =
        store_.FirstSlot() == store_.EndSlot() ? latest : TrendStore::SlotTime(store_.FirstSlot());
    endMs_ = std::clamp(endMs_, std::min(first + spanMs_, latest), latest);
}

TrendView TrendPlot::View() const {
    TrendView view;
    view.endMs = endMs_;
    view.spanMs = spanMs_;
    view.normalised = normalised_;
    view.crossX = crossX_;
    view.hidden = hidden_;
    return view;
}

QString TrendPlot::ReadoutText() const {
    if (!crossX_) return {};
    const QRect plot = TrendPainter::PlotRect(rect());
    if (*crossX_ < plot.left() || *crossX_ > plot.right()) return {};
    return TrendPainter(store_, View(), language_).Readout(rect(), *crossX_);
}

TrendPlot::Drawing TrendPlot::DrawingNow() const {
    const TrendPainter trend(store_, View(), language_);
    return {size(),
            spanMs_,
            normalised_,
            language_,
            hidden_,
            trend.Scales(rect()),
            trend.EndColumn(TrendPainter::PlotRect(rect()))};
}

void TrendPlot::Refresh() {
    KeepEndInReach();
    const QRect plot = TrendPainter::PlotRect(rect());
    if (following_ && !Paused() && !crossX_ && drawn_) {
        const Drawing now = DrawingNow();
        const qint64 moved = now.endColumn - drawn_->endColumn;
        if (now.size == drawn_->size && now.spanMs == drawn_->spanMs &&
            now.normalised == drawn_->normalised && now.language == drawn_->language &&
            now.hidden == drawn_->hidden && now.scales == drawn_->scales && moved >= 0 &&
            moved < plot.width() / 2) {
            // The lines and the times below them move on; the times' ends
            // are drawn anew, where a time comes into view or goes out of it.
            const int bottom = plot.bottom() + 1;
            if (moved > 0)
                scroll(-static_cast<int>(moved), 0,
                       QRect(plot.left() + 1, plot.top() + 1, plot.width() - 2,
                             height() - plot.top() - 1));
            drawn_->endColumn = now.endColumn;
            const auto columnsPerSlot = static_cast<int>(
                std::ceil(static_cast<double>(plot.width()) * TrendStore::kSlotMs / spanMs_));
            // Without a line, the grid and the frame are all there is to mend.
            const int redrawn =
                now.scales.empty() ? 0 : kSlotsRedrawn * columnsPerSlot + kSpilledColumns;
            const int newColumns = plot.right() - static_cast<int>(moved) - redrawn;
            update(QRect(newColumns, plot.top(), width() - newColumns, plot.height()));
            if (redrawn > 0)
                update(QRect(plot.left() - kSpilledColumns, plot.top(), kSpilledColumns + redrawn,
                             plot.height()));
            const int halfLabel = TrendPainter::kTimeLabelWidth / 2 + 1;
            update(QRect(0, bottom, plot.left() + halfLabel + 1, height() - bottom));
            const int newTimes = plot.right() - static_cast<int>(moved) - halfLabel - 1;
            update(QRect(newTimes, bottom, width() - newTimes, height() - bottom));
            // What stays in place, and where scrolling took a copy of it.
            TrendPainter trend(store_, View(), language_);
            trend.UseTextCache(texts_);
            const QRegion still = trend.StillParts(rect(), font());
            update(still + still.translated(-static_cast<int>(moved), 0));
            return;
        }
    }
    update();
}

void TrendPlot::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    TrendPainter trend(store_, View(), language_);
    trend.UseTextCache(texts_);
    trend.Paint(painter, rect(), event->region());
    if ((QRegion(rect()) - event->region()).isEmpty()) drawn_ = DrawingNow();
}

// The time under the pointer stays under it; a following view stays at the
// latest point.
void TrendPlot::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const QRect plot = TrendPainter::PlotRect(rect());
    const double x = std::clamp<double>(event->position().x(), plot.left(), plot.right() + 1);
    const double anchorMs = endMs_ - spanMs_ + (x - plot.left()) * MsPerPixel();
    spanMs_ = std::clamp(std::llround(spanMs_ * std::pow(kZoomPerNotch, -notches)), kShortestSpanMs,
                         kLongestSpanMs);
    if (!following_) endMs_ = std::llround(anchorMs - (x - plot.left()) * MsPerPixel()) + spanMs_;
    KeepEndInReach();
    update();
    emit viewChanged();
    event->accept();
}

void TrendPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragFromX_ = qRound(event->position().x());
    dragFromEndMs_ = endMs_;
}

void TrendPlot::mouseMoveEvent(QMouseEvent* event) {
    const int x = qRound(event->position().x());
    crossX_ = x;
    if (dragFromX_ && x != *dragFromX_) {
        following_ = false;
        endMs_ = dragFromEndMs_ - std::llround((x - *dragFromX_) * MsPerPixel());
        KeepEndInReach();
        emit viewChanged();
    }
    update();
}

void TrendPlot::mouseReleaseEvent(QMouseEvent*) {
    dragFromX_.reset();
}

void TrendPlot::leaveEvent(QEvent*) {
    crossX_.reset();
    update();
}

}  // namespace vantiro
