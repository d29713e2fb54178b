// What a screen reader finds on the panel, read through Qt's accessibility
// interfaces on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <ostream>

#include "fake_transport.h"
#include "link/framing.h"
#include "panel/accessibility.h"
#include "panel/keypad_layout.h"
#include "panel/main_window.h"
#include "panel_under_test.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// The panel is not started: its ticks are run by hand, and with its port
// never opened the rows show the port's error.
class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        panel = std::make_unique<PanelUnderTest>(
            device, [] {}, PanelSession::Waking::byHand);
        window = &panel->window;
        Find<QToolButton>(window, "englishButton")->click();
    }

    QAccessibleInterface* Interface(const QString& name) const {
        return QAccessible::queryAccessibleInterface(Find<QWidget>(window, name));
    }

    FakeTransport device;
    std::unique_ptr<PanelUnderTest> panel;
    MainWindow* window = nullptr;
};

struct KeyName {
    const char* legend;
    const char* name;
};

void PrintTo(const KeyName& c, std::ostream* os) {
    *os << c.name;
}

class AccessibleKeys : public Accessibility, public ::testing::WithParamInterface<KeyName> {};

// A button named for the legend, whose one action clicks it as the mouse
// does: the key's command replaces what waits.
TEST_P(AccessibleKeys, AreButtonsNamedForTheirLegendsThatPress) {
    const KeyName& c = GetParam();
    QAccessibleInterface* key = Interface(QStringLiteral("key ") + QLatin1String(c.legend));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->role(), QAccessible::Button);
    EXPECT_EQ(key->text(QAccessible::Name), QString::fromUtf8(c.name));
    QAccessibleActionInterface* actions = key->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    actions->doAction(QAccessibleActionInterface::pressAction());
    char code = 0;
    for (const PanelKey& panelKey : kPanelKeys)
        if (std::string(panelKey.legend) == c.legend) code = panelKey.code;
    EXPECT_EQ(panel->session.Link().PendingCommand(), KeyCommand(code));
}

INSTANTIATE_TEST_SUITE_P(
    Legends, AccessibleKeys,
    ::testing::Values(KeyName{"0", "0"}, KeyName{"1", "1"}, KeyName{"2", "2"}, KeyName{"3", "3"},
                      KeyName{"4", "4"}, KeyName{"5", "5"}, KeyName{"6", "6"}, KeyName{"7", "7"},
                      KeyName{"8", "8"}, KeyName{"9", "9"}, KeyName{"point", "Decimal point"},
                      KeyName{"left", "Left"}, KeyName{"up", "Up / plus"},
                      KeyName{"down", "Down / minus"}, KeyName{"MENU", "Menu"},
                      KeyName{"ENT", "Enter"}),
    [](const auto& info) {
        return std::string(info.param.legend == std::string("point") ? "point" : info.param.legend);
    });

TEST_F(Accessibility, TitleButtonsGoByTheirToolTips) {
    const std::pair<const char*, const char*> buttons[] = {{"closeButton", "Close"},
                                                           {"configButton", "Config"},
                                                           {"englishButton", "English"},
                                                           {"chineseButton", "Chinese"},
                                                           {"set9600Button", "Set 9600Bps"}};
    for (const auto& [object, name] : buttons) {
        QAccessibleInterface* button = Interface(QLatin1String(object));
        ASSERT_NE(button, nullptr) << object;
        EXPECT_EQ(button->role(), QAccessible::Button) << object;
        EXPECT_EQ(button->text(QAccessible::Name), QLatin1String(name)) << object;
    }
}

// The display reads as its two rows, GBK decoded, and tells of a change
// once, as the session tells of it. (On the offscreen platform no assistive
// technology listens, so Qt drops accessibility events before any handler;
// the end-to-end test hears them through AT-SPI.)
TEST_F(Accessibility, TheDisplayIsTextOfItsTwoRowsAndTellsOfChanges) {
    QWidget* displayWidget = Find<QWidget>(window, "display");
    auto* announcer = displayWidget->findChild<DisplayAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    QSignalSpy changes(announcer, &DisplayAnnouncer::textChanged);
    QAccessibleInterface* display = Interface(QStringLiteral("display"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->role(), QAccessible::StaticText);
    QAccessibleTextInterface* text = display->textInterface();
    ASSERT_NE(text, nullptr);
    panel->session.Timer1Timer();
    const QString english = QStringLiteral("Error\nCan't Open - COM2");
    EXPECT_EQ(text->text(0, text->characterCount()), english);
    EXPECT_EQ(display->text(QAccessible::Value), english);
    ASSERT_EQ(changes.size(), 1);

    Find<QToolButton>(window, "chineseButton")->click();
    EXPECT_EQ(changes.size(), 1);  // the rows change at the next tick
    for (int tick = 0; tick < 6; ++tick) panel->session.Timer1Timer();
    const QString chinese = QStringLiteral("错误\n不能打开串口 - COM2");
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][1].toString(), english);
    EXPECT_EQ(changes[1][0].toString(), english);
    EXPECT_EQ(changes[1][1].toString(), chinese);
    EXPECT_EQ(text->text(0, -1), chinese);
    EXPECT_EQ(text->text(3, 9), QStringLiteral("不能打开串口"));
}

}  // namespace
