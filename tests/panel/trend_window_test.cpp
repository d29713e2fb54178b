// The trend window on the offscreen platform: its lines and gaps, the
// cross-hair's reading, pause, clear, zoom and pan, the pictures and the
// values it saves, its texts in both languages and what a screen reader
// calls its controls.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fake_instrument.h"
#include "fake_transport.h"
#include "lent_transport.h"
#include "line_pixels.h"
#include "panel/trend_painter.h"
#include "panel/trend_plot.h"
#include "panel/trend_window.h"
#include "session/trend_store.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// A minute of the process value, rising from 50 to 60 kPa, with the menu
// open from its 20th to its 30th second.
constexpr qint64 kStart = 1'800'000'000'000;  // on a whole slot
// Held in 64 bits, as the epoch milliseconds it is added to are: kStart alone is far past what a
// 32-bit int can hold.
constexpr qint64 kMinute = 60'000;

// Half open: the slot at 20'000 ms is in the menu, the one at 30'000 ms is out again. With
// half-second slots that takes 20 of the minute's 120, so 100 slots carry a value.
bool InMenu(qint64 ms) {
    return ms >= kStart + 20'000 && ms < kStart + 30'000;
}

// The offset becomes a double before the division, so nothing is cut off: 10'000 ms in gives 50 +
// 10 * 10'000 / 60'000 = 51.667. It goes on rising past the first minute for tests that show more.
double PvAt(qint64 ms) {
    return 50.0 + 10.0 * static_cast<double>(ms - kStart) / kMinute;
}

// Fills a store with the minute above, opens a window on it and lends the tests ways to draw,
// point and zoom. Time and language are plain members that the store and the window read through
// callbacks, so a test changes them by assignment. The window is declared after the store and the
// language and is therefore destroyed before them.
class TrendWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        store.SetClock([this] { return now; });
        // The loop counts in the member itself, which the store's clock returns, so clock and data
        // advance together. It leaves now at kStart + kMinute, one slot past the last one shown;
        // tests go on from there.
        for (now = kStart; now < kStart + kMinute; now += TrendStore::kSlotMs) Show(now);
        // The language is asked for at each call and not copied here, which lets a test switch it
        // while the window is open.
        window = std::make_unique<TrendWindow>(store, [this] { return language; });
        window->resize(900, 500);
        window->show();
        // The helpers below measure the plot's rectangle and draw it, so the window has to be laid
        // out and exposed first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        plot = window->Plot();
    }

    void Show(qint64 ms) {
        std::vector<DisplayValue> values;
        // Inside the menu the store is still told of the moment, with an empty list. The gap comes
        // from a display without values, not from a missing call.
        if (!InMenu(ms))
            values.push_back({Quantity::processValue, QStringLiteral("kPa"), PvAt(ms), 3});
        store.Show(values, ms);
    }

    // Renders the plot afresh into a picture instead of copying what is on the screen; the
    // scrolling test relies on that difference.
    QImage Drawn() const { return plot->grab().toImage(); }
    // The x of a time in the drawing of a view that ends at `end`.
    int XOf(qint64 ms, qint64 end = kStart + kMinute) const {
        // Multiplies before dividing, so the whole-number division loses less than one column.
        // With a span of 60'000 ms, a time 10'000 ms after the view's start lands a sixth of the
        // width from the left. The result is rounded down: the column begins at or before the time
        // asked for, and the next column lies past it.
        const QRect lines = TrendPainter::PlotRect(plot->rect());
        return lines.left() +
               static_cast<int>((ms - (end - plot->SpanMs())) * lines.width() / plot->SpanMs());
    }
    // Whether a line of the colour crosses column x of the drawing.
    bool LineCrosses(const QImage& image, int x, const QColor& colour) const {
        // Looks between the first and last rows of the plot rectangle, leaving both out;
        // QRect::bottom() is itself the last row, hence the strict comparison. A single matching
        // pixel is enough.
        const QRect lines = TrendPainter::PlotRect(plot->rect());
        for (int y = lines.top() + 1; y < lines.bottom(); ++y)
            if (OnLine(image.pixelColor(x, y), colour)) return true;
        return false;
    }
    // The event goes straight to the plot and is handled before this returns, so the reading can
    // be checked on the next line. A drag passes the held button in buttons; a move has no button
    // of its own.
    void MovePointerTo(int x, Qt::MouseButtons buttons = Qt::NoButton) {
        const QPointF at(x, plot->height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
    }
    void Press(int x, QEvent::Type type) {
        const QPointF at(x, plot->height() / 2);
        // Serves for press and release alike. Qt's list of held buttons describes the state after
        // the event, so the left button is in it for a press and gone from it for a release.
        QMouseEvent press(type, at, plot->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(plot, &press);
    }
    void Wheel(int x, int notches) {
        const QPointF at(x, plot->height() / 2);
        // Qt gives wheel turns in eighths of a degree, and 120 is one notch of an ordinary mouse.
        // The notches arrive as one event; as the zoom test expects, positive ones zoom in.
        QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
    }

    QTemporaryDir dir;
    TrendStore store;
    qint64 now = kStart;
    Language language = Language::english;
    std::unique_ptr<TrendWindow> window;
    // The helpers above work on whatever plot this points to, so a test that opens another window
    // can aim them at it.
    TrendPlot* plot = nullptr;
    const QColor pvColour = TrendPainter::LineColour(0);
};

TEST_F(TrendWindowTest, DrawsTheLineAndLeavesAGapWhereNoMeasurementShowed) {
    const QImage image = Drawn();
    EXPECT_TRUE(LineCrosses(image, XOf(kStart + 10'000), pvColour));
    EXPECT_FALSE(LineCrosses(image, XOf(kStart + 25'000), pvColour)) << "the menu was open";
    EXPECT_TRUE(LineCrosses(image, XOf(kStart + 45'000), pvColour));
    // The line rises: its later points lie higher.
    const auto topOfLine = [&](int x) {
        // Rows count downwards, so the first match from the top is the line's highest point, and a
        // higher value gives a smaller number.
        for (int y = 0; y < image.height(); ++y)
            if (OnLine(image.pixelColor(x, y), pvColour)) return y;
        return -1;
    };
    EXPECT_LT(topOfLine(XOf(kStart + 50'000)), topOfLine(XOf(kStart + 35'000)));
}

TEST_F(TrendWindowTest, TheCrossHairReadsTheTimeAndValueUnderThePointer) {
    EXPECT_TRUE(plot->ReadoutText().isEmpty());
    const QImage before = Drawn();
    const qint64 at = kStart + 10'000;
    // XOf rounds down, so its column may begin just before the slot and read the previous one. One
    // column to the right is inside the slot.
    MovePointerTo(XOf(at) + 1);
    const QStringList lines = plot->ReadoutText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The reading is expected to show the slot's own time, although the pointer stands slightly
    // after it.
    EXPECT_EQ(lines[0],
              QDateTime::fromMSecsSinceEpoch(at).toString(QStringLiteral("HH:mm:ss.zzz")));
    EXPECT_EQ(lines[1], QStringLiteral("PV %1 kPa").arg(PvAt(at), 0, 'f', 3));
    EXPECT_NE(Drawn(), before) << "the cross-hair and its reading are drawn";

    // Five seconds from either end of the gap, so rounding to a column cannot matter here. The
    // value's name and unit stay in the reading even where there is nothing to read.
    MovePointerTo(XOf(kStart + 25'000));
    EXPECT_EQ(plot->ReadoutText().split(QLatin1Char('\n')).value(1),
              QStringLiteral("PV kPa: no value"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plot, &leave);
    EXPECT_TRUE(plot->ReadoutText().isEmpty());
}

TEST_F(TrendWindowTest, APauseHoldsTheDrawingWhileTheStoreGoesOnAndClearEmptiesIt) {
    auto* pause = Find<QToolButton>(window.get(), "pauseButton");
    pause->click();
    ASSERT_TRUE(plot->Paused());
    const QImage paused = Drawn();
    // Twenty slots, or ten seconds, at 90 kPa, well above the 50 to 60 shown before, so the
    // drawing would change if the pause let them through.
    for (int i = 0; i < 20; ++i, now += TrendStore::kSlotMs)
        store.Show({{Quantity::processValue, QStringLiteral("kPa"), 90.0, 3}}, now);
    // Asked to refresh explicitly, so the unchanged picture is due to the pause and not to a
    // redraw that had yet to come.
    plot->Refresh();
    EXPECT_EQ(Drawn(), paused);

    pause->click();
    plot->Refresh();
    const QImage going = Drawn();
    EXPECT_NE(going, paused);
    // After the pause the view ends at now, ten seconds later than XOf assumes by default, so the
    // end is passed in. Two seconds before it lies among the values shown during the pause.
    EXPECT_TRUE(LineCrosses(going, XOf(now - 2'000, now), pvColour)) << "the points of the pause";

    // Clear empties the store itself, not just the drawing, so the check looks at both.
    Find<QToolButton>(window.get(), "clearButton")->click();
    EXPECT_TRUE(store.Series().empty());
    const QImage cleared = Drawn();
    for (int x = XOf(now - kMinute + 1000, now); x < XOf(now - 1000, now); x += 10)
        ASSERT_FALSE(LineCrosses(cleared, x, pvColour)) << x;
}

// A day on a few hundred pixel columns: a value shown for one half second
// still reaches its height, as each column keeps its extremes.
TEST_F(TrendWindowTest, ASpikeOfOneSlotShowsInADaysView) {
    store.Clear();
    // A whole number of slots from kStart (60'003 of 500 ms), which the loop below needs in order
    // to meet it exactly in now == spike.
    const qint64 spike = kStart + 30'001'500;  // in the middle of a column
    for (now = kStart; now < kStart + TrendPlot::kLongestSpanMs; now += TrendStore::kSlotMs)
        store.Show({{Quantity::processValue, QStringLiteral("kPa"), now == spike ? 80.0 : 50.0, 3}},
                   now);
    auto* span = Find<QComboBox>(window.get(), "spanBox");
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand.
    span->setCurrentIndex(5);
    emit span->activated(5);
    ASSERT_EQ(plot->SpanMs(), TrendPlot::kLongestSpanMs);
    const QImage image = Drawn();
    const QRect lines = TrendPainter::PlotRect(plot->rect());
    const int x = XOf(spike, now);
    // Starts below the last row, so a spike that is not drawn fails the check at the end. One
    // column on either side allows for rounding in XOf.
    int top = image.height();
    for (int column = x - 1; column <= x + 1; ++column)
        for (int y = lines.top() + 1; y < lines.bottom(); ++y)
            if (OnLine(image.pixelColor(column, y), pvColour)) top = std::min(top, y);
    EXPECT_LT(top, lines.top() + lines.height() / 4) << "the spike reaches the top of its band";
}

TEST_F(TrendWindowTest, TheWheelZoomsADragPansAndFollowBringsBackTheLatest) {
    // Goes on from the fixture's minute to 31 minutes, so the 15-minute view has older values
    // behind it to pan into.
    for (; now < kStart + 31 * kMinute; now += TrendStore::kSlotMs) Show(now);
    plot->Refresh();
    auto* follow = Find<QToolButton>(window.get(), "followButton");
    auto* span = Find<QComboBox>(window.get(), "spanBox");
    span->setCurrentIndex(2);
    emit span->activated(2);
    ASSERT_EQ(plot->SpanMs(), 15 * kMinute);

    const QRect lines = TrendPainter::PlotRect(plot->rect());
    // One notch in takes a fifth off the span: 15 minutes become 12.
    Wheel(lines.center().x(), 1);  // in
    EXPECT_EQ(plot->SpanMs(), 12 * kMinute);
    EXPECT_EQ(span->currentIndex(), -1) << "no preset spans 12 minutes";
    // At that rate 30 notches out would give 12 / 0.8^30, some 9'700 minutes, far more than the
    // 1'440 of a day, so the limit must hold.
    Wheel(lines.center().x(), -30);  // far out: a day at most
    EXPECT_EQ(plot->SpanMs(), TrendPlot::kLongestSpanMs);
    // Likewise 40 notches in would shrink a day to about 0.2 minutes, below the shortest span.
    // That span is a preset again, so the box shows its first entry instead of -1.
    Wheel(lines.center().x(), 40);  // far in: a minute at least
    EXPECT_EQ(plot->SpanMs(), TrendPlot::kShortestSpanMs);
    EXPECT_EQ(span->currentIndex(), 0);
    // Zooming by itself does not end the following; the drag below does.
    EXPECT_TRUE(plot->Following());

    // Taken before the drag, as the view it starts from.
    const qint64 end = plot->View().endMs;
    Press(lines.center().x(), QEvent::MouseButtonPress);
    MovePointerTo(lines.center().x() + lines.width() / 4, Qt::LeftButton);
    Press(lines.center().x() + lines.width() / 4, QEvent::MouseButtonRelease);
    EXPECT_FALSE(plot->Following());
    EXPECT_FALSE(follow->isChecked());
    // Dragging to the right brings older values in. A quarter of the width at a span of one minute
    // moves the end back by about 15'000 ms; the 200 ms allow for whole pixels.
    EXPECT_NEAR(static_cast<double>(plot->View().endMs), end - kMinute / 4.0, 200.0);
    // Zoomed about the pointer: the time under it stays (the view's end
    // stays short of the latest point).
    const int x = lines.left() + lines.width() * 9 / 10;
    const qint64 under =
        TrendPainter(store, plot->View(), Language::english).TimeAt(plot->rect(), x);
    // Three notches out turn 60 seconds into about 117. With a tenth of the width right of the
    // pointer, the end moves some 6 seconds later, less than the 15 the drag put it behind.
    Wheel(x, -3);
    // The tolerance is two columns' worth of time at the new, longer span.
    EXPECT_NEAR(static_cast<double>(
                    TrendPainter(store, plot->View(), Language::english).TimeAt(plot->rect(), x)),
                static_cast<double>(under), 2.0 * plot->SpanMs() / lines.width());

    follow->click();
    EXPECT_TRUE(plot->Following());
    EXPECT_EQ(plot->View().endMs, store.SlotTime(store.EndSlot()));
}

TEST_F(TrendWindowTest, SavesPicturesAndValuesAndSaysWhyAFileCannotBeWritten) {
    const QString png = dir.filePath(QStringLiteral("trend.png"));
    QString problem;
    ASSERT_TRUE(window->SavePicture(png, &problem)) << problem.toStdString();
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    // The picture takes the plot's size, raised to at least 640 by 360 in each direction. XOf
    // measures the plot, so its columns fit the picture as long as the plot is no smaller than
    // that.
    EXPECT_EQ(picture.size(), plot->size().expandedTo(QSize(640, 360)));
    EXPECT_TRUE(LineCrosses(picture, XOf(kStart + 10'000), pvColour));

    const QString svg = dir.filePath(QStringLiteral("trend.svg"));
    ASSERT_TRUE(window->SavePicture(svg, &problem)) << problem.toStdString();
    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = svgFile.readAll();
    EXPECT_TRUE(drawing.contains("<svg")) << drawing.left(200).toStdString();
    // The line's name is in the file as readable characters.
    EXPECT_TRUE(drawing.contains("PV kPa"));
    EXPECT_TRUE(drawing.contains("polyline")) << "the line is drawn as lines, not pixels";

    const QString csv = dir.filePath(QStringLiteral("trend.csv"));
    ASSERT_TRUE(window->ExportCsv(csv, &problem)) << problem.toStdString();
    QFile csvFile(csv);
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = csvFile.readAll().split('\n');
    // The minute has 120 slots, and the 20 in the menu get no record, not even an empty one. The
    // last record also ends in a line break, so the split leaves one empty piece after it.
    ASSERT_EQ(records.size(), 1 + 100 + 1);  // the header, the slots with a value, the end
    // The split takes away the line feed and leaves the carriage return, which shows that records
    // end in both.
    EXPECT_EQ(records[0], "time,PV kPa\r");
    const QString tenth =
        QDateTime::fromMSecsSinceEpoch(kStart + 5'000).toString(Qt::ISODateWithMs);
    // Record 0 is the header, so record 11 is the eleventh slot, 10 * 500 ms after the start, with
    // the value 50.833.
    EXPECT_EQ(records[11],
              (tenth + QStringLiteral(",%1\r").arg(PvAt(kStart + 5'000), 0, 'f', 3)).toUtf8());

    // The folder "missing" is not there, so the file cannot be created. The text is cleared before
    // each attempt so that what is found afterwards comes from that attempt.
    const QString nowhere = dir.filePath(QStringLiteral("missing/trend.png"));
    problem.clear();
    EXPECT_FALSE(window->SavePicture(nowhere, &problem));
    EXPECT_FALSE(problem.isEmpty());
    problem.clear();
    EXPECT_FALSE(window->ExportCsv(dir.filePath(QStringLiteral("missing/trend.csv")), &problem));
    EXPECT_FALSE(problem.isEmpty());
}

TEST_F(TrendWindowTest, ItsTextsFollowThePanelsLanguageAndNameItsControls) {
    const char* const controls[] = {"followButton", "pauseButton",       "normaliseButton",
                                    "clearButton",  "savePictureButton", "exportCsvButton"};
    // What a screen reader asks a control for: its name, or for the list
    // of spans, the name of its label.
    const auto nameOf = [](QWidget* control) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
        return shown ? shown->text(QAccessible::Name) : QString();
    };
    const auto labelOf = [](QWidget* control) {
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(control);
        // The decltype only names the list's type for the empty case; its operand is not
        // evaluated, so a null interface is not touched. Each relation pairs an interface with its
        // kind, and first.first is the label's interface.
        const auto labels = shown ? shown->relations(QAccessible::Label)
                                  : decltype(shown->relations(QAccessible::Label)){};
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    };
    QStringList english;
    for (const char* name : controls) {
        auto* button = Find<QToolButton>(window.get(), name);
        EXPECT_EQ(nameOf(button), button->text()) << name;
        english << button->text();
    }
    EXPECT_EQ(english, (QStringList{"Follow latest", "Pause", "Normalised", "Clear",
                                    "Save picture…", "Export CSV…"}));
    auto* span = Find<QComboBox>(window.get(), "spanBox");
    EXPECT_EQ(labelOf(span), QStringLiteral("Time span"));
    EXPECT_EQ(span->itemText(5), QStringLiteral("24 h"));
    EXPECT_EQ(nameOf(plot), QStringLiteral("Trend of the display's values"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantiro trend"));

    // Changing the member is the whole switch: the window is not called, but asks its callback for
    // the language.
    language = Language::chinese;  // the panel's Cn button
    // Told at the window's next redraw; QTRY_* would fail without telling
    // GoogleTest.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->windowTitle() == QStringLiteral("Vantiro 趋势"); }, 5000));
    QStringList shown;
    for (const char* name : controls) {
        auto* button = Find<QToolButton>(window.get(), name);
        EXPECT_EQ(nameOf(button), button->text()) << name;
        shown << button->text();
    }
    EXPECT_EQ(shown, (QStringList{"跟随最新", "暂停", "归一化", "清除", "保存图片…", "导出 CSV…"}));
    EXPECT_EQ(labelOf(span), QStringLiteral("时间跨度"));
    EXPECT_EQ(span->itemText(0), QStringLiteral("1 分钟"));
    EXPECT_EQ(nameOf(plot), QStringLiteral("显示数值趋势"));
    // The reading is made in the new language too, with the process value's name changed.
    MovePointerTo(XOf(kStart + 10'000) + 1);
    EXPECT_TRUE(plot->ReadoutText().contains(QStringLiteral("压力 ")));
}

TEST_F(TrendWindowTest, TheNormalisedViewDrawsEveryLineOverTheWholeHeight) {
    store.Clear();
    // The second line runs against the first: while the process value rises from 50 to 60, the
    // current falls from 15 to 14 mA. Both ranges are narrow and far apart, so a shared scale
    // would leave the current nearly flat.
    for (now = kStart; now < kStart + kMinute; now += TrendStore::kSlotMs)
        store.Show({{Quantity::processValue, QStringLiteral("kPa"), PvAt(now), 3},
                    {Quantity::outputCurrent, QStringLiteral("mA"), 20 - PvAt(now) / 10, 3}},
                   now);
    plot->Refresh();
    const QRect lines = TrendPainter::PlotRect(plot->rect());
    // Gives the highest and lowest rows where the colour appears. It leaves out the left 80
    // columns and the top 40 rows, so anything of that colour in those strips does not count.
    const auto rowsCrossed = [&](const QImage& image, const QColor& colour) {
        int top = image.height(), bottom = -1;
        for (int x = lines.left() + 80; x < lines.right(); ++x)
            for (int y = lines.top() + 40; y < lines.bottom(); ++y)
                if (OnLine(image.pixelColor(x, y), colour)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return std::pair(top, bottom);
    };
    // In bands: the first line in the upper half, the second in the lower.
    const QImage bands = Drawn();
    EXPECT_LT(rowsCrossed(bands, TrendPainter::LineColour(0)).second, lines.center().y());
    EXPECT_GT(rowsCrossed(bands, TrendPainter::LineColour(1)).first, lines.center().y());

    Find<QToolButton>(window.get(), "normaliseButton")->click();
    const QImage normalised = Drawn();
    // Each line must come into both the top and the bottom quarter, which takes a scale fitted to
    // its own range.
    for (int i = 0; i < 2; ++i) {
        const auto [top, bottom] = rowsCrossed(normalised, TrendPainter::LineColour(i));
        EXPECT_LT(top, lines.top() + lines.height() / 4) << i;
        EXPECT_GT(bottom, lines.bottom() - lines.height() / 4) << i;
    }
}

// The values seen are listed by name and unit; the process value and the
// outputs are drawn at first, any other value once ticked, and the choice
// outlasts the window.
TEST_F(TrendWindowTest, TheListOfValuesSaysWhichLinesAreDrawnAndKeepsTheChoice) {
    store.Clear();
    for (now = kStart; now < kStart + kMinute; now += TrendStore::kSlotMs)
        store.Show(
            {{Quantity::processValue, QStringLiteral("kPa"), PvAt(now), 3},
             {Quantity::outputCurrent, QStringLiteral("mA"), 20 - PvAt(now) / 10, 3},
             {Quantity::other, QStringLiteral("degC"), 100 - PvAt(now), 1, QStringLiteral("SV")}},
            now);
    // Inside the temporary folder, so the saved choice goes away with the test.
    const QString settings = TrendWindow::SettingsPathIn(dir.path());
    EXPECT_NE(QFileInfo(settings).fileName(), QStringLiteral("Vantiro.cfg"));
    auto chosen = std::make_unique<TrendWindow>(
        store, [this] { return language; }, nullptr, settings);
    chosen->resize(1100, 500);
    chosen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chosen.get()));
    // Aims Drawn, XOf and MovePointerTo at the new window's plot.
    plot = chosen->Plot();
    auto* list = Find<QListWidget>(chosen.get(), "linesList");
    // Holds list by reference, so it reads the second window's list once list is reassigned below.
    const auto listed = [&] {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked
                                                  ? QStringLiteral(" [x]")
                                                  : QStringLiteral(" [ ]"));
        return items;
    };
    const auto drawn = [&](int line) {
        const QImage image = Drawn();
        const QRect lines = TrendPainter::PlotRect(plot->rect());
        for (int x = lines.left() + 80; x < lines.right(); x += 4)
            if (LineCrosses(image, x, TrendPainter::LineColour(line))) return true;
        return false;
    };
    EXPECT_EQ(listed(), (QStringList{"PV kPa [x]", "OUT mA [x]", "SV degC [ ]"}));
    EXPECT_TRUE(drawn(0));
    EXPECT_TRUE(drawn(1));
    EXPECT_FALSE(drawn(2)) << "a further value waits to be ticked";

    list->item(2)->setCheckState(Qt::Checked);
    list->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(drawn(0));
    EXPECT_TRUE(drawn(2));
    MovePointerTo(XOf(kStart + 10'000) + 1);
    // The first row, the time, is dropped. At 10 seconds the process value is 51.667, so the
    // current reads 14.833 and SV reads 48.3, with one decimal. The unticked process value has no
    // row.
    EXPECT_EQ(
        plot->ReadoutText().split(QLatin1Char('\n')).mid(1),
        (QStringList{QStringLiteral("OUT %1 mA").arg(20 - PvAt(kStart + 10'000) / 10, 0, 'f', 3),
                     QStringLiteral("SV %1 degC").arg(100 - PvAt(kStart + 10'000), 0, 'f', 1)}));

    // Another window, in the other language: the same choice.
    chosen.reset();
    language = Language::chinese;
    TrendWindow again(
        store, [this] { return language; }, nullptr, settings);
    // The ticks must match although the names are now Chinese, so the choice does not hang on the
    // translated text. SV, whose name came with the value, reads the same in both languages.
    list = Find<QListWidget>(&again, "linesList");
    EXPECT_EQ(listed(), (QStringList{"压力 kPa [ ]", "电流 mA [x]", "SV degC [x]"}));
    // Until here plot still pointed into the window destroyed by chosen.reset(); it goes back to
    // the fixture's own.
    plot = window->Plot();
}

// The paints a widget gets, and how many of its pixels they cover.
class PaintCount : public QObject {
public:
    int paints = 0;
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The rectangles of a region do not overlap, so their areas add up to the pixels to be
            // painted.
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64{rect.width()} * rect.height();
        }
        // False passes the event on, so the plot still paints itself.
        return false;
    }
};

// A minute of following, redrawn as the window does: what the window shows
// (the offscreen platform's copy of its backing store), made of scrolled
// columns and new ones, is pixel for pixel what a drawing in full makes,
// and the new columns are the most of what is painted. With lines in bands,
// lines over the whole height (whose names carry their extremes) and no
// value yet (whose word stays in the middle).
TEST_F(TrendWindowTest, FollowingScrollsWhatItDrewAndMatchesADrawingInFull) {
    enum class Lines { banded, normalised, none };
    for (const Lines lines : {Lines::banded, Lines::normalised, Lines::none}) {
        SCOPED_TRACE(static_cast<int>(lines));
        store.Clear();
        plot->SetNormalised(lines == Lines::normalised);
        const auto show = [&] {
            if (lines == Lines::none) return;
            store.Show(
                {{Quantity::processValue, QStringLiteral("kPa"), 50 + std::sin(now / 4e3), 3},
                 {Quantity::outputCurrent, QStringLiteral("mA"), 12 + std::cos(now / 9e3), 3}},
                now);
        };
        // Starts from the current time and not from kStart, so time runs forward through the three
        // rounds even though the store is cleared between them.
        const qint64 start = now;
        for (; now < start + kMinute; now += TrendStore::kSlotMs) show();
        plot->Refresh();
        // Gets one whole paint done before the counting starts, so that the average below is about
        // following alone.
        plot->update();
        QApplication::processEvents();
        PaintCount count;
        plot->installEventFilter(&count);
        // One minute in 120 half-second steps. The events are processed within each step, since
        // otherwise Qt would merge several updates into one paint.
        for (int step = 0; step < 2 * 60; ++step, now += TrendStore::kSlotMs) {
            show();
            plot->Refresh();
            QApplication::processEvents();
        }
        // Removed before the grab below, which paints the plot in full through a paint event that
        // would otherwise be counted.
        plot->removeEventFilter(&count);

        // The screen copy is taken relative to the whole window, so the plot's place within it is
        // needed.
        const QPoint at = plot->mapTo(window.get(), QPoint(0, 0));
        const QImage shown =
            window->screen()
                ->grabWindow(window->winId(), at.x(), at.y(), plot->width(), plot->height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage full = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), full.size());
        int differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (shown.pixel(x, y) != full.pixel(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
        // Also keeps the division below from meeting a zero.
        ASSERT_GT(count.paints, 100);
        const qint64 area = qint64{plot->width()} * plot->height();
        EXPECT_LT(count.pixels / count.paints, area / 4) << "paints of the new columns, mostly";
    }
}

// The trend reads the session's store and tells the link nothing: with a
// trend open, redrawn, zoomed and read between the ticks, the port is
// written exactly as without one.
std::vector<std::string> LineWrittenOverTicks(bool withTrend) {
    // The order of these locals matters: the session works on the lent device and the trend reads
    // the session's store, so the trend is destroyed first and the device last.
    FakeTransport device;
    FakeInstrument instrument(device);
    instrument.row1 = "PV        52.040 kPa";
    instrument.row2 = "OUT 12.432mA   52.0%";
    QTemporaryDir folder;
    PanelSession session(folder.path().toStdString(), Lend(device), PanelSession::Waking::byHand);
    std::unique_ptr<TrendWindow> trend;
    if (withTrend) {
        trend = std::make_unique<TrendWindow>(session.Trend(), [] { return Language::english; });
        trend->show();
    }
    session.Start();
    for (int tick = 0; tick < 300; ++tick) {
        // Waking by hand leaves the timers to this loop. The calls and their order are the same
        // with and without a trend, which makes the two records comparable.
        session.Timer0Timer();
        session.Timer0Timer();
        session.Timer1Timer();
        session.Timer0Timer();
        if (!trend) continue;
        TrendPlot* plot = trend->Plot();
        plot->Refresh();
        // Paints at once, without needing an event loop, so the drawing does happen between the
        // ticks.
        plot->repaint();
        const QPointF at(plot->width() / 2, plot->height() / 2);
        QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, tick % 2 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot, &wheel);
        (void)plot->ReadoutText();
    }
    // Finishing comes before the record is returned, so whatever it writes is compared as well.
    session.Finish();
    return device.writes;
}

TEST(TrendOnTheSession, AnOpenTrendChangesNothingOnTheLine) {
    const std::vector<std::string> without = LineWrittenOverTicks(false);
    // Two empty records would also be equal; this makes sure there was real traffic to compare.
    ASSERT_GT(without.size(), 20u) << "the instrument was found and polled";
    // Compares the writes one by one, in content, number and order.
    EXPECT_EQ(LineWrittenOverTicks(true), without);
}

}  // namespace
