#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>
#include <vector>

#include "panel/trend_painter.h"
#include "panel/trend_text_cache.h"

namespace vantiro {
class TrendStore;

// The trend's lines in a window: the wheel zooms about the pointer, a drag
// pans, the pointer's column is read out under a cross-hair. It shows the
// latest points while it follows them; a pause holds the drawing at the
// moment it began while the store goes on.
class TrendPlot : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kShortestSpanMs = 60'000;
    static constexpr qint64 kLongestSpanMs = 24 * 60 * 60 * 1000;

    explicit TrendPlot(const TrendStore& store, QWidget* parent = nullptr);

    void SetLanguage(Language language);
    qint64 SpanMs() const { return spanMs_; }
    void SetSpan(qint64 ms);
    bool Following() const { return following_; }
    void SetFollowing(bool follow);
    bool Paused() const { return pausedUntil_.has_value(); }
    void SetPaused(bool pause);
    bool Normalised() const { return normalised_; }
    void SetNormalised(bool normalised);
    // The lines left undrawn, by their TrendName.
    void SetHidden(const QStringList& hidden);

    // The view as it is drawn now.
    TrendView View() const;
    // What the cross-hair reads, empty while the pointer is elsewhere.
    QString ReadoutText() const;
    // Brings a following view up to the latest point, and redraws: while
    // it follows with the scales as they were, by scrolling what it drew and
    // drawing only the new columns and what stays in place (QWidget::scroll,
    // which X11 turns into a copy on the server); otherwise in full.
    void Refresh();

signals:
    // The wheel or a drag changed the span or stopped the following.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // What was drawn in full last, and where its columns are now.
    struct Drawing {
        QSize size;
        qint64 spanMs = 0;
        bool normalised = false;
        Language language = Language::english;
        QStringList hidden;
        std::vector<double> scales;
        qint64 endColumn = 0;
    };
    Drawing DrawingNow() const;
    qint64 LatestMs() const;
    double MsPerPixel() const;
    void KeepEndInReach();

    const TrendStore& store_;
    Language language_ = Language::english;
    TrendTextCache texts_;
    qint64 spanMs_ = kShortestSpanMs;
    qint64 endMs_ = 0;
    bool following_ = true;
    std::optional<qint64> pausedUntil_;  // the store's end slot when the pause began
    bool normalised_ = false;
    QStringList hidden_;
    std::optional<int> crossX_;
    std::optional<Drawing> drawn_;
    std::optional<int> dragFromX_;
    qint64 dragFromEndMs_ = 0;
};

}  // namespace vantiro
