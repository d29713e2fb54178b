// The parts laid over the panel's face, each on its own: what each tells
// for what the user does, and where the face between them stays the
// window's handle.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "fake_transport.h"
#include "panel/display_panel.h"
#include "panel/keypad.h"
#include "panel/keypad_layout.h"
#include "panel/title_strip.h"
#include "panel_under_test.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// A window that counts the keys that reach it.
class KeyCountingWindow : public QWidget {
public:
    int keysReached = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keysReached; }
    void keyReleaseEvent(QKeyEvent*) override { ++keysReached; }
};

// A keypad alone on a window of its own, and what it told.
class KeypadAlone : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(424, 506);
        keypad = new Keypad(&window);
        QObject::connect(keypad, &Keypad::keyClicked,
                         [this](char code) { told.push_back(std::string("clicked ") + code); });
        QObject::connect(keypad, &Keypad::keyTyped,
                         [this](char code) { told.push_back(std::string("typed ") + code); });
        QObject::connect(keypad, &Keypad::pressedWhileHeld, [this](QWidget* key) {
            told.push_back("held " + key->objectName().toStdString());
        });
        window.show();
    }
    QLabel* Key(const PanelKey& key) const { return Find<QLabel>(&window, KeyObjectName(key)); }
    // Whether the window itself was left the event.
    bool Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}) {
        const int before = window.keysReached;
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(&window, &event);
        return window.keysReached > before;
    }

    KeyCountingWindow window;
    Keypad* keypad = nullptr;
    std::vector<std::string> told;
};

// Each key tells its own command's code, clicked by any button or typed,
// and shows pressed until it is let go.
TEST_F(KeypadAlone, EachKeyTellsItsCodeForAClickAndForItsPcKey) {
    for (const PanelKey& place : kPanelKeys) {
        SCOPED_TRACE(place.legend);
        QLabel* key = Key(place);
        const QImage released = key->pixmap().toImage();
        QTest::mousePress(key, Qt::RightButton);
        EXPECT_NE(key->pixmap().toImage(), released);
        QTest::mouseRelease(key, Qt::RightButton);
        EXPECT_EQ(key->pixmap().toImage(), released);
        EXPECT_EQ(told, std::vector<std::string>{std::string("clicked ") + place.code});
        told.clear();
    }
    const std::pair<Qt::Key, char> typed[] = {{Qt::Key_7, '7'},      {Qt::Key_Period, ':'},
                                              {Qt::Key_Escape, '<'}, {Qt::Key_Return, '='},
                                              {Qt::Key_Down, '?'},   {Qt::Key_Backspace, ';'}};
    for (const auto& [pcKey, code] : typed) {
        EXPECT_FALSE(Send(QEvent::KeyPress, pcKey));
        EXPECT_FALSE(Send(QEvent::KeyRelease, pcKey));
        EXPECT_EQ(told, std::vector<std::string>{std::string("typed ") + code}) << pcKey;
        told.clear();
    }
    // Keys that press nothing are left to the window.
    EXPECT_TRUE(Send(QEvent::KeyPress, Qt::Key_F1));
    EXPECT_TRUE(Send(QEvent::KeyPress, Qt::Key_7, Qt::ControlModifier));
    EXPECT_TRUE(told.empty());
}

// Held, a press is drawn nowhere and told only as held, by the key it hit.
TEST_F(KeypadAlone, HeldAPressIsToldOnlyAsHeld) {
    bool held = true;
    keypad->HoldWhile([&held] { return held; });
    QLabel* key = Key(kPanelKeys[7]);
    const QImage released = key->pixmap().toImage();
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(key->pixmap().toImage(), released);
    QTest::mouseRelease(key, Qt::LeftButton);
    EXPECT_FALSE(Send(QEvent::KeyPress, Qt::Key_7));
    EXPECT_FALSE(Send(QEvent::KeyRelease, Qt::Key_7));
    EXPECT_EQ(told, (std::vector<std::string>{"held key 7", "held key 7"}));
    told.clear();
    held = false;
    QTest::mousePress(key, Qt::LeftButton);
    EXPECT_EQ(told, std::vector<std::string>{"clicked 7"});
}

// The title strip tells which button was clicked, the language by name.
TEST(TitleStripAlone, EachButtonTellsWhatItAsksFor) {
    QWidget window;
    auto* strip = new TitleStrip(false, &window);
    window.show();
    std::vector<std::string> told;
    QObject::connect(strip, &TitleStrip::closeRequested, [&] { told.push_back("close"); });
    QObject::connect(strip, &TitleStrip::setupRequested, [&] { told.push_back("setup"); });
    QObject::connect(strip, &TitleStrip::set9600Requested, [&] { told.push_back("9600"); });
    QObject::connect(strip, &TitleStrip::languageChosen, [&](Language language) {
        told.push_back(language == Language::chinese ? "chinese" : "english");
    });
    const std::pair<const char*, const char*> buttons[] = {{"closeButton", "close"},
                                                           {"configButton", "setup"},
                                                           {"englishButton", "english"},
                                                           {"chineseButton", "chinese"},
                                                           {"set9600Button", "9600"}};
    for (const auto& [name, asked] : buttons) {
        told.clear();
        QTest::mouseClick(Find<QToolButton>(&window, name), Qt::LeftButton);
        EXPECT_EQ(told, std::vector<std::string>{asked}) << name;
    }
    EXPECT_EQ(strip->SetupButton()->objectName(), "configButton");
}

struct MenuCase {
    const char* name;
    DisplayMenuState state;
    const char* action;
    const char* text;  // the entry as it reads
    const char* asked;
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class DisplayMenuEntries : public ::testing::TestWithParam<MenuCase> {};

// An entry reads as the state it was opened in says, and asks for that:
// "Stop recording" stops, whatever has become of the recording since.
TEST_P(DisplayMenuEntries, AskForWhatTheyRead) {
    const MenuCase& c = GetParam();
    QWidget window;
    auto* display = new DisplayPanel([&c] { return c.state; }, &window);
    window.show();
    std::vector<std::string> told;
    const auto note = [&](const char* what) { return [&told, what] { told.push_back(what); }; };
    QObject::connect(display, &DisplayPanel::startRecordingRequested, note("start recording"));
    QObject::connect(display, &DisplayPanel::stopRecordingRequested, note("stop recording"));
    QObject::connect(display, &DisplayPanel::startTraceRequested, note("start trace"));
    QObject::connect(display, &DisplayPanel::stopTraceRequested, note("stop trace"));
    QObject::connect(display, &DisplayPanel::startProcedureRecordingRequested,
                     note("start procedure"));
    QObject::connect(display, &DisplayPanel::stopProcedureRecordingRequested,
                     note("stop procedure"));
    QObject::connect(display, &DisplayPanel::copyRequested, note("copy"));
    emit display->customContextMenuRequested(QPoint(10, 10));
    auto* menu = window.findChild<QMenu*>(QStringLiteral("displayMenu"));
    ASSERT_NE(menu, nullptr);
    auto* entry = menu->findChild<QAction*>(QLatin1String(c.action));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QString::fromUtf8(c.text));
    menu->close();
    entry->trigger();
    EXPECT_EQ(told, std::vector<std::string>{c.asked});
}

constexpr DisplayMenuState kIdle{};
constexpr DisplayMenuState kAllRunning{Language::english, true, true, true};
constexpr DisplayMenuState kChineseIdle{Language::chinese, false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayMenuEntries,
    ::testing::Values(
        MenuCase{"StartRecording", kIdle, "recordAction", "Record display\xE2\x80\xA6",
                 "start recording"},
        MenuCase{"StopRecording", kAllRunning, "recordAction", "Stop recording", "stop recording"},
        MenuCase{"StartTrace", kIdle, "traceAction", "Trace line\xE2\x80\xA6", "start trace"},
        MenuCase{"StopTrace", kAllRunning, "traceAction", "Stop trace", "stop trace"},
        MenuCase{"StartProcedure", kIdle, "recordProcedureAction", "Record procedure\xE2\x80\xA6",
                 "start procedure"},
        MenuCase{"StopProcedure", kAllRunning, "recordProcedureAction", "Stop recording procedure",
                 "stop procedure"},
        MenuCase{"CopyInChinese", kChineseIdle, "copyDisplayAction",
                 "\xE5\xA4\x8D\xE5\x88\xB6\xE6\x98\xBE\xE7\xA4\xBA", "copy"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parts lie over the whole face but are cut to their controls: between
// them a press reaches the background, which drags the window.
TEST(FaceParts, BetweenTheirControlsTheFaceIsTheHandle) {
    FakeTransport device;
    PanelUnderTest panel(device);
    const QWidget& window = panel.window;
    const PanelKey& seven = kPanelKeys[7];
    const std::pair<QPoint, const char*> points[] = {
        {QPoint(seven.left + 30, seven.top + 20), "key 7"},
        {QPoint(seven.left + kKeySize.width() + 5, seven.top + 20), "background"},
        {QPoint(seven.left + 30, seven.top + kKeySize.height() + 5), "background"},
        {QPoint(30, 300), "background"},
        {QPoint(380, 18), "configButton"},
        {QPoint(360, 18), "background"},
        {QPoint(300, 86), "versionLabel"},
        {QPoint(200, 150), "display"},
        {QPoint(200, 110), "background"},
    };
    for (const auto& [at, name] : points) {
        const QWidget* hit = window.childAt(at);
        ASSERT_NE(hit, nullptr) << at.x() << "," << at.y();
        // A row of the display is the display's.
        if (hit->objectName().startsWith(QLatin1String("row")) ||
            hit->objectName() == QLatin1String("cursorRow"))
            hit = hit->parentWidget();
        EXPECT_EQ(hit->objectName(), QLatin1String(name)) << at.x() << "," << at.y();
    }
}

}  // namespace
