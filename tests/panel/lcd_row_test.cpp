// What a display row draws again when the link hands it a text: the link
// hands over every row on every tick, so an unchanged row must cost no
// drawing, and a changed one only the cells that differ.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "panel/lcd_row.h"

using namespace vantiro;

namespace {

// Collects what a widget is asked to paint.
class PaintWatcher : public QObject {
public:
    explicit PaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};

struct RepaintCase {
    const char* name;
    QByteArray before;
    QByteArray after;
    std::vector<std::pair<int, int>> cells;  // first column and width of each cell drawn again
};

void PrintTo(const RepaintCase& c, std::ostream* os) {
    *os << c.name;
}

class LcdRowRepaint : public ::testing::TestWithParam<RepaintCase> {};

TEST_P(LcdRowRepaint, DrawsOnlyTheCellsThatChanged) {
    const RepaintCase& c = GetParam();
    QWidget display;
    display.resize(300, 40);
    auto* row = new LcdRow(&display);
    row->setGeometry(4, 6, 286, 27);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    row->setText(c.before);
    QApplication::processEvents();

    PaintWatcher watcher(row);
    row->setText(c.after);
    QApplication::processEvents();

    const int height = QFontMetrics(row->font()).height();
    QRegion expected;
    for (const auto& [column, width] : c.cells)
        expected += QRect(column * row->cellWidth(), 0, width * row->cellWidth(), height);
    EXPECT_EQ(watcher.painted, expected);
    EXPECT_EQ(row->text(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LcdRowRepaint,
    ::testing::Values(
        RepaintCase{"TheSameTextDrawsNothing", "PV  12.50 m3/h", "PV  12.50 m3/h", {}},
        RepaintCase{"OneDigitDrawsItsCell", "PV  12.50 m3/h", "PV  12.51 m3/h", {{8, 1}}},
        RepaintCase{"TheCursorShowingDrawsItsTwoCells", "", "       \xA1\xF6", {{7, 2}}},
        RepaintCase{"TheCursorHidingDrawsItsTwoCells", "       \xA1\xF6", "", {{7, 2}}},
        RepaintCase{"AMovedCursorDrawsBothPlaces", "  \xA1\xF6", "     \xA1\xF6", {{2, 2}, {5, 2}}},
        RepaintCase{"ALetterBlankedDrawsItsCell", "AB", "A ", {{1, 1}}},
        RepaintCase{"ALetterBecomingADoubleByteCharacter", "ABC", "A\xB2\xE2", {{1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A row keeps each character it has laid out; what it draws must still be
// each of its characters as a row showing that character alone draws it,
// whatever it showed before and whatever font it was given since. Glyphs are
// cut at their cells, so the row is the darkest of those drawings.
QImage Drawn(LcdRow& row) {
    QImage image(row.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    row.render(&image);
    return image;
}

QImage EachAlone(const QByteArray& text, const QFont& font, QSize size) {
    QImage darkest(size, QImage::Format_RGB32);
    darkest.fill(Qt::white);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const bool pair = static_cast<uint8_t>(text[at]) >= 0x81 && at + 1 < text.size();
        LcdRow alone;
        alone.resize(size);
        alone.setFont(font);
        alone.setText(QByteArray(at, ' ') + text.mid(at, pair ? 2 : 1));
        const QImage drawn = Drawn(alone);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                darkest.setPixel(x, y, std::min(darkest.pixel(x, y), drawn.pixel(x, y)));
        if (pair) ++at;
    }
    return darkest;
}

struct HistoryCase {
    const char* name;
    std::vector<QByteArray> shown;  // the last is the text compared
    int pixelSize;                  // the font given after the first text; 0: none
};

void PrintTo(const HistoryCase& c, std::ostream* os) {
    *os << c.name;
}

class LcdRowHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(LcdRowHistory, DrawsEachCharacterAsItDrawsAlone) {
    const HistoryCase& c = GetParam();
    QFont font = LcdRow::DisplayFont();
    if (c.pixelSize) font.setPixelSize(c.pixelSize);
    LcdRow used;
    used.resize(286, 40);
    used.setText(c.shown.front());
    Drawn(used);
    if (c.pixelSize) used.setFont(font);
    for (const QByteArray& text : c.shown) {
        used.setText(text);
        Drawn(used);
    }
    EXPECT_EQ(Drawn(used), EachAlone(c.shown.back(), font, used.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LcdRowHistory,
    ::testing::Values(HistoryCase{"DigitsTradingPlaces", {"PV 12.50", "PV 21.05", "PV 12.50"}, 0},
                      HistoryCase{"EnglishThenChinese", {"PV 12", "PV\xB2\xE2\xC1\xBF 12"}, 0},
                      HistoryCase{"AFontGivenLater", {"PV 12.50", "PV 12.51"}, 16}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
