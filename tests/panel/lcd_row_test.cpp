// What a display row draws again when the link hands it a text: the link
// hands over every row on every tick, so an unchanged row must cost no
// drawing, and a changed one only the cells that differ.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QTest>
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

}  // namespace
