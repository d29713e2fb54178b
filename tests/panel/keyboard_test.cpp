// The PC's keyboard works the panel's keys, on the offscreen platform.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QTest>
#include <memory>
#include <ostream>
#include <string>

#include "fake_transport.h"
#include "link/framing.h"
#include "panel/keyboard_keys.h"
#include "panel/keypad_layout.h"
#include "panel/main_window.h"
#include "panel_under_test.h"
#include "settings/config_file.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// Works on a window that is already shown, with its key clicks counted. Members are destroyed from
// the last to the first, so the panel goes before the device it was built on.
class Keyboard : public ::testing::Test {
protected:
    void SetUp() override {
        panel = std::make_unique<PanelUnderTest>(device, [this] { ++clicks; });
        window = &panel->window;
        // Must be saved before the show below, because the first show is what loads the settings.
        ASSERT_TRUE(SaveConfig(panel->Folder(), {1, 9600, 0, 8, 2, 1}));  // key click on
        window->show();
        // Set back after the show, so a test counts only the clicks of its own keys.
        clicks = 0;
    }

    // The legend is part of the control's object name: "ENT" is looked up as "key ENT".
    QLabel* Key(const char* legend) const {
        return Find<QLabel>(window, QStringLiteral("key ") + QLatin1String(legend));
    }
    // Turned into an image because QImage compares by its pixels, which QPixmap does not offer.
    static QImage Shown(QLabel* key) { return key->pixmap().toImage(); }

    // Hands the event straight to the window and returns once it is handled, so the next line of a
    // test can check the effect. The event's text stays empty: only the key, the modifiers and the
    // repeat flag can decide what happens.
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {},
              bool autoRepeat = false) {
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        QApplication::sendEvent(window, &event);
    }

    FakeTransport device;
    std::unique_ptr<PanelUnderTest> panel;
    // Points into the panel, so it is valid only as long as the panel lives.
    MainWindow* window = nullptr;
    int clicks = 0;
};

struct KeyboardCase {
    // Ends the name of the generated test, so it must be unique in the table and hold only letters
    // and digits.
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* legend;  // the panel key it presses
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the raw bytes
// of the case.
void PrintTo(const KeyboardCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyboardKeys : public Keyboard, public ::testing::WithParamInterface<KeyboardCase> {};

// Held, the key looks as a mouse press makes it look; it clicks and sends
// the panel key's command; let go, it looks released again.
TEST_P(KeyboardKeys, PressThePanelKeyAsTheMouseDoes) {
    const KeyboardCase& c = GetParam();
    QLabel* key = Key(c.legend);
    // Taken before any event, as the reference for both "pressed" and "released again".
    const QImage released = Shown(key);
    Send(QEvent::KeyPress, c.key, c.modifiers);
    const QImage held = Shown(key);
    EXPECT_NE(held, released);
    EXPECT_EQ(clicks, 1);
    // The expected code comes from the same lookup the keyboard uses; that it belongs to the right
    // panel key shows in the picture of the legend's key changing.
    EXPECT_EQ(panel->session.Link().PendingCommand(),
              KeyCommand(PanelCodeForKeyboard(c.key, c.modifiers)));
    Send(QEvent::KeyRelease, c.key, c.modifiers);
    EXPECT_EQ(Shown(key), released);

    QTest::mousePress(key, Qt::LeftButton);
    // The mouse must give the very picture the keyboard gave, pixel for pixel.
    EXPECT_EQ(Shown(key), held);
    EXPECT_EQ(panel->session.Link().PendingCommand(),
              KeyCommand(PanelCodeForKeyboard(c.key, c.modifiers)));
    QTest::mouseRelease(key, Qt::LeftButton);
}

// The modifier matters for some keys: a comma is the decimal point only from the keypad, and the
// plain comma is among the keys that press nothing. Plus comes with Shift from the main keys and
// without it from the keypad.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyboardKeys,
    ::testing::Values(
        KeyboardCase{"Digit0", Qt::Key_0, {}, "0"}, KeyboardCase{"Digit1", Qt::Key_1, {}, "1"},
        KeyboardCase{"Digit5", Qt::Key_5, {}, "5"}, KeyboardCase{"Digit9", Qt::Key_9, {}, "9"},
        KeyboardCase{"Keypad7", Qt::Key_7, Qt::KeypadModifier, "7"},
        KeyboardCase{"Period", Qt::Key_Period, {}, "point"},
        KeyboardCase{"KeypadDecimal", Qt::Key_Period, Qt::KeypadModifier, "point"},
        KeyboardCase{"KeypadDecimalAsComma", Qt::Key_Comma, Qt::KeypadModifier, "point"},
        KeyboardCase{"Backspace", Qt::Key_Backspace, {}, "left"},
        KeyboardCase{"Left", Qt::Key_Left, {}, "left"}, KeyboardCase{"Up", Qt::Key_Up, {}, "up"},
        KeyboardCase{"Plus", Qt::Key_Plus, Qt::ShiftModifier, "up"},
        KeyboardCase{"KeypadPlus", Qt::Key_Plus, Qt::KeypadModifier, "up"},
        KeyboardCase{"Down", Qt::Key_Down, {}, "down"},
        KeyboardCase{"Minus", Qt::Key_Minus, {}, "down"},
        KeyboardCase{"KeypadMinus", Qt::Key_Minus, Qt::KeypadModifier, "down"},
        KeyboardCase{"Return", Qt::Key_Return, {}, "ENT"},
        KeyboardCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, "ENT"},
        KeyboardCase{"Escape", Qt::Key_Escape, {}, "MENU"},
        KeyboardCase{"LetterM", Qt::Key_M, {}, "MENU"},
        KeyboardCase{"CapitalM", Qt::Key_M, Qt::ShiftModifier, "MENU"}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop's shortcuts and keys the panel has no use for press nothing.
TEST_F(Keyboard, OtherKeysAndShortcutsPressNothing) {
    // 7 and M press panel keys when typed alone, so these rows show that Ctrl and Alt take that
    // away.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> others[] = {{Qt::Key_7, Qt::ControlModifier},
                                                                {Qt::Key_M, Qt::AltModifier},
                                                                {Qt::Key_Q, Qt::ControlModifier},
                                                                {Qt::Key_Comma, {}},
                                                                {Qt::Key_Space, {}},
                                                                {Qt::Key_Tab, {}},
                                                                {Qt::Key_Right, {}},
                                                                {Qt::Key_F1, {}}};
    for (const auto& [key, modifiers] : others) {
        Send(QEvent::KeyPress, key, modifiers);
        Send(QEvent::KeyRelease, key, modifiers);
        // Checked after each key, so the failure names the first one that got through.
        EXPECT_FALSE(panel->session.Link().CommandPending()) << key;
    }
    EXPECT_EQ(clicks, 0);
}

// Typed keys line up behind the slot; a click replaces them all, as it
// replaces whatever waits.
TEST_F(Keyboard, TypedKeysQueueAndAClickReplacesThem) {
    // The first key takes the empty slot and the other two wait behind it: three typed, one
    // pending, two waiting.
    for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
        Send(QEvent::KeyPress, key);
        Send(QEvent::KeyRelease, key);
    }
    EXPECT_EQ(panel->session.Link().PendingCommand(), KeyCommand('1'));
    EXPECT_EQ(panel->session.Link().TypedKeysWaiting(), 2u);
    QTest::mouseClick(Key("9"), Qt::LeftButton);
    EXPECT_EQ(panel->session.Link().PendingCommand(), KeyCommand('9'));
    EXPECT_EQ(panel->session.Link().TypedKeysWaiting(), 0u);
    // Three typed keys and one mouse click; the keys that were replaced had already clicked.
    EXPECT_EQ(clicks, 4);
}

// Held down, the key repeats as the desktop repeats it: each repeat is one
// more press, queued and clicked; the key stays pressed until let go.
TEST_F(Keyboard, AutoRepeatPressesAgainThroughTheQueue) {
    QLabel* key = Key("up");
    const QImage released = Shown(key);
    Send(QEvent::KeyPress, Qt::Key_Up);
    const QImage held = Shown(key);
    // One repeat arrives as a release and a press, both flagged as automatic.
    for (int repeat = 0; repeat < 3; ++repeat) {
        Send(QEvent::KeyRelease, Qt::Key_Up, {}, true);
        // The flagged release must not draw the key released, or it would flicker while held.
        EXPECT_EQ(Shown(key), held);
        Send(QEvent::KeyPress, Qt::Key_Up, {}, true);
    }
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(panel->session.Link().PendingCommand(), KeyCommand('>'));
    // Four presses in all, the first and three repeats: one is in the slot and three wait.
    EXPECT_EQ(panel->session.Link().TypedKeysWaiting(), 3u);
    Send(QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_EQ(Shown(key), released);
}

// A key still held when another window takes the keyboard would never
// hear its release.
TEST_F(Keyboard, LosingTheKeyboardReleasesHeldKeys) {
    QLabel* key = Key("ENT");
    const QImage released = Shown(key);
    // The window must be active first, or it would have no activation to lose to the other one.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    Send(QEvent::KeyPress, Qt::Key_Return);
    EXPECT_NE(Shown(key), released);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(Shown(key), released);
}

// Each key's tool tip names the PC's keys that press it, and every one of
// them does.
TEST_F(Keyboard, ToolTipsNameTheKeysThatPressThem) {
    for (const PanelKey& panelKey : kPanelKeys) {
        const QString tip = Key(panelKey.legend)->toolTip();
        ASSERT_TRUE(tip.startsWith(QStringLiteral("Keyboard: "))) << tip.toStdString();
        // The prefix "Keyboard: " is 10 characters long; what follows is a list such as "A or B".
        const QStringList names = tip.mid(10).split(QStringLiteral(" or "));
        for (const QString& name : names) {
            const QKeySequence sequence = QKeySequence::fromString(name);
            // Exactly one key combination per name, which also makes the access to the first
            // element below valid.
            ASSERT_EQ(sequence.count(), 1) << name.toStdString();
            // Looked up without modifiers: the key named in the tip must work when pressed alone.
            EXPECT_EQ(PanelCodeForKeyboard(sequence[0].key(), {}), panelKey.code)
                << panelKey.legend << ": " << name.toStdString();
        }
    }
}

}  // namespace
