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
#include "platform/executable_dir.h"
#include "settings/config_file.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ConfigFile());
        device.failOpen = true;  // the rows show the port's error and keep it
        window = std::make_unique<MainWindow>(device, [] {});
        Find<QToolButton>(window.get(), "englishButton")->click();
        window->show();
    }
    void TearDown() override {
        window.reset();
        QFile::remove(ConfigFile());
    }
    static QString ConfigFile() { return QString::fromStdString(ConfigPath(ExecutableDir())); }

    QAccessibleInterface* Interface(const QString& name) const {
        return QAccessible::queryAccessibleInterface(Find<QWidget>(window.get(), name));
    }

    FakeTransport device;
    std::unique_ptr<MainWindow> window;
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
    EXPECT_EQ(window->Link().PendingCommand(), KeyCommand(code));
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
// once, at the tick that brings it. (On the offscreen platform no assistive
// technology listens, so Qt drops accessibility events before any handler;
// the end-to-end test hears them through AT-SPI.)
TEST_F(Accessibility, TheDisplayIsTextOfItsTwoRowsAndTellsOfChanges) {
    QWidget* displayWidget = Find<QWidget>(window.get(), "display");
    auto* announcer = displayWidget->findChild<DisplayAnnouncer*>();
    ASSERT_NE(announcer, nullptr);
    QSignalSpy changes(announcer, &DisplayAnnouncer::textChanged);
    QAccessibleInterface* display = Interface(QStringLiteral("display"));
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->role(), QAccessible::StaticText);
    QAccessibleTextInterface* text = display->textInterface();
    ASSERT_NE(text, nullptr);
    const QString english = QStringLiteral("Error\nCan't Open - COM1");
    EXPECT_EQ(text->text(0, text->characterCount()), english);
    EXPECT_EQ(display->text(QAccessible::Value), english);

    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() >= 1; }, 5000));
    Find<QToolButton>(window.get(), "chineseButton")->click();
    const QString chinese = QStringLiteral("错误\n不能打开串口 - COM1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes.size() >= 2; }, 5000));
    QTest::qWait(500);  // five more ticks: nothing new to tell
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][1].toString(), english);
    EXPECT_EQ(changes[1][0].toString(), english);
    EXPECT_EQ(changes[1][1].toString(), chinese);
    EXPECT_EQ(text->text(0, -1), chinese);
    EXPECT_EQ(text->text(3, 9), QStringLiteral("不能打开串口"));
}

}  // namespace
