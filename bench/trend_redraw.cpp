// Prints what a day-long trend costs: the time to redraw a day of points of
// three values, two a second (172,800 a value), with 1,200 pixel columns of
// lines on the offscreen platform, and the memory a value-day takes. It
// prints figures and passes or fails nothing.
//
//   build/bench/trend_redraw [REPEATS]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "panel/trend_painter.h"
#include "panel/trend_plot.h"
#include "panel/trend_window.h"
#include "session/trend_store.h"

using namespace vantiro;

namespace {

constexpr int kLineColumns = 1200;

struct Figures {
    double min, median, max;
};

// Times each run by itself and sorts the results. With 50 runs the median is ms[25], the upper of
// the two middle ones; no runs would leave nothing to index, so main passes at least 1.
template <class Work>
Figures Timed(int repeats, Work work) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

void Print(const char* what, const Figures& f) {
    std::printf("%-58s min %6.2f ms  median %6.2f ms  max %6.2f ms\n", what, f.min, f.median,
                f.max);
}

// A day as a drifting, noisy process shows it, with the menu open for half a
// minute every two hours.
void FillADay(TrendStore& store, qint64 start) {
    // A fixed seed gives the same noise, and so the same curves, on every run.
    std::srand(1);
    for (qint64 slot = 0; slot < TrendStore::kDaySlots; ++slot) {
        const qint64 ms = start + slot * TrendStore::kSlotMs;
        const double hours = static_cast<double>(slot) / 7200.0;
        // At 7,200 slots an hour, the first menu stretch starts at slot 7,200, where the sum is
        // 14,400 and the remainder 0; it lasts 60 slots, 30 s, and comes back every 14,400 slots.
        // The values stay empty then, but the slot is still passed to Show.
        const bool inMenu = (slot + 7'200) % 14'400 < 60;
        std::vector<DisplayValue> values;
        if (!inMenu) {
            const double pv = 52.0 + 3.0 * std::sin(hours / 3.0) + 0.05 * (std::rand() % 100) / 100;
            // Maps 0 to 100 onto 4 to 20 mA: a pv of 52 gives 12.32.
            const double current = 4.0 + 16.0 * pv / 100.0;
            values = {{Quantity::processValue, QStringLiteral("kPa"), pv, 3},
                      {Quantity::outputCurrent, QStringLiteral("mA"), current, 3},
                      {Quantity::outputPercent, QStringLiteral("%"), pv, 1}};
        }
        store.Show(values, ms);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is constructed, so this must come first; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;

    TrendStore store;
    const qint64 start = 1'800'000'000'000;
    QElapsedTimer filling;
    filling.start();
    FillADay(store, start);
    const double fillMs = static_cast<double>(filling.nsecsElapsed()) / 1e6;
    const qint64 end = TrendStore::SlotTime(store.EndSlot());
    // A clock stopped at the end of the data keeps time from moving on between the timed runs.
    store.SetClock([end] { return end; });

    const auto values = static_cast<double>(store.Series().size());
    std::printf("A day of %lld points a value, %.0f values; filled in %.0f ms (%.2f us a slot)\n",
                static_cast<long long>(store.EndSlot() - store.FirstSlot()), values, fillMs,
                fillMs * 1000.0 / TrendStore::kDaySlots);
    std::printf("Memory: %.2f MB a value-day (%zu bytes for all %.0f values; the bound is 10 MB)\n",
                static_cast<double>(store.MemoryBytes()) / values / 1e6, store.MemoryBytes(),
                values);

    // The window as an operator sees it, its lines 1,200 pixels wide.
    TrendWindow window(store, [] { return Language::english; });
    TrendPlot* plot = window.Plot();
    window.show();
    QCoreApplication::processEvents();
    const QRect lines = TrendPainter::PlotRect(plot->rect());
    // Adds what the lines lack to the window's width, counting on the margins around them to stay
    // the same: 900 wide with lines of 800 becomes 1,300. Events are processed before, so that the
    // rectangle is the shown one, and after, so that the resize has taken effect.
    window.resize(window.width() + kLineColumns - lines.width(), 700);
    QCoreApplication::processEvents();
    plot->SetSpan(TrendPlot::kLongestSpanMs);
    std::printf("Plot %dx%d pixels, lines %d pixel columns wide, span 24 h, following\n",
                plot->width(), plot->height(), TrendPainter::PlotRect(plot->rect()).width());

    // repaint draws before it returns, where update would only queue a paint event outside the
    // timing.
    Print("redraw of the window's plot (bands, own scales)",
          Timed(repeats, [&] { plot->repaint(); }));
    plot->SetNormalised(true);
    Print("redraw of the window's plot (normalised)", Timed(repeats, [&] { plot->repaint(); }));
    // The view handed to the painter below is taken after this, so the image is drawn with own
    // scales too.
    plot->SetNormalised(false);

    QImage picture(plot->size(), QImage::Format_RGB32);
    const TrendPainter painter(store, plot->View(), Language::english);
    Print("the drawing alone, into an image", Timed(repeats, [&] {
              QPainter onto(&picture);
              painter.Paint(onto, picture.rect());
          }));
    const TrendView view = plot->View();
    // With a span of 24 h, 172,800 slots over 1,200 columns make 144 slots a column.
    const double slotsPerColumn =
        static_cast<double>(view.spanMs) / kLineColumns / TrendStore::kSlotMs;
    const double firstSlot = static_cast<double>(view.endMs - view.spanMs) / TrendStore::kSlotMs;
    Print("the reduction alone, all values to 1,200 columns", Timed(repeats, [&] {
              for (const TrendSeries& series : store.Series())
                  (void)series.Columns(firstSlot, slotsPerColumn, kLineColumns);
          }));
    return 0;
}
