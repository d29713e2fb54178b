#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "fake_comm_device.h"
#include "link/framing.h"
#include "panel/main_window.h"
#include "panel/setup_dialog.h"
#include "platform/executable_dir.h"
#include "settings/config_file.h"

using namespace vantiro;

namespace {

// A device that also counts how often it was closed.
class CountingDevice : public FakeCommDevice {
public:
    void SetActive(bool active) override {
        if (!active) ++closeCount;
        FakeCommDevice::SetActive(active);
    }
    int closeCount = 0;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(ConfigFile());
        window = std::make_unique<MainWindow>(device);
        window->MessageBeep = [this] { ++beeps; };
    }
    void TearDown() override {
        window.reset();
        QFile::remove(ConfigFile());
    }
    static QString ConfigFile() { return QString::fromStdString(ConfigPath(ExecutableDir())); }

    void WriteConfig(const SettingsRecord& record) {
        ASSERT_TRUE(SaveConfig(ExecutableDir(), record));
    }
    // Whether key k shows image i of the list: its pixels, and its pure-red
    // corners see-through.
    bool KeyShows(int k, int i) const { return KeyShowsImage(*window, k, i); }
    static bool KeyShowsImage(const MainWindow& main, int k, int i) {
        const QImage shown =
            main.keyImages[k]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage& source = main.ImageList[i];
        if (shown.size() != source.size()) return false;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb want = source.pixel(x, y), got = shown.pixel(x, y);
                const bool red = (want & 0xFFFFFF) == 0xFF0000;
                if (red ? qAlpha(got) != 0 : got != (want | 0xFF000000)) return false;
            }
        return true;
    }

    CountingDevice device;
    std::unique_ptr<MainWindow> window;
    int beeps = 0;
};

TEST_F(MainWindowTest, IsCreatedHiddenWithItsShapeAndNothingOpened) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(424, 506));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(212, 250)));
    EXPECT_EQ(window->Panel1->palette().color(QPalette::Window), QColor(100, 100, 100));
    EXPECT_EQ(window->Label_1->text(), QByteArray());
    EXPECT_EQ(window->link.CursorColumn(), 20u);
    EXPECT_EQ(device.openCount, 0);
    EXPECT_FALSE(QFile::exists(ConfigFile()));
    EXPECT_TRUE(window->Timer0.isActive());
    EXPECT_EQ(window->Timer0.interval(), 40);
    EXPECT_EQ(window->Timer1.interval(), 100);
    EXPECT_EQ(window->Timer1.timerType(), Qt::PreciseTimer);
}

TEST_F(MainWindowTest, ControlsSitWhereThePanelHasThem) {
    EXPECT_EQ(window->Panel1->geometry(), QRect(68, 124, 290, 63));
    EXPECT_EQ(window->Label_1->geometry(), QRect(4, 6, 286, 27));
    EXPECT_EQ(window->Label_2->geometry(), QRect(4, 35, 286, 27));
    EXPECT_EQ(window->Label_3->geometry(), window->Label_2->geometry());
    EXPECT_EQ(window->Label1->text(), "Version: 2.21");
    EXPECT_EQ(window->Label1->pos(), QPoint(298, 83));
    EXPECT_EQ(window->Label_1->cellWidth() * 20 <= 286, true);
    const struct {
        QToolButton* button;
        int left;
        const char* tip;
    } buttons[] = {{window->SpeedButton1, 388, "Close"},
                   {window->SpeedButton2, 374, "Config"},
                   {window->SpeedButton3, 307, "English"},
                   {window->SpeedButton4, 321, "Chinese"},
                   {window->SpeedButton5, 335, "Set 9600Bps"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->geometry(), QRect(b.left, 11, 14, 16)) << b.tip;
        EXPECT_EQ(b.button->toolTip(), b.tip);
        EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(MainWindowTest, ShowingLoadsTheSettingsOpensThePortAndDrawsKeysReleased) {
    WriteConfig({3, 19200, 0, 8, 2, 1});
    window->show();
    EXPECT_EQ(window->appDir, ExecutableDir());
    EXPECT_EQ(device.openCount, 1);
    EXPECT_EQ(window->link.PortOpen(), true);
    EXPECT_EQ(device.applied.portNo, 3);
    EXPECT_EQ(device.applied.baud, br19200);
    EXPECT_EQ(window->savedSettings.keySound, 1u);
    for (int k = 0; k < 16; ++k) EXPECT_TRUE(KeyShows(k, 2 * k + 1)) << "key " << k;
    window->hide();
    window->show();  // shown again: no new start
    EXPECT_EQ(device.openCount, 1);
}

TEST_F(MainWindowTest, APortThatCannotOpenShowsItsErrorAtOnce) {
    device.failOpen = true;
    window->link.SetLanguage(false);
    window->show();
    EXPECT_EQ(window->link.PortOpen(), false);
    EXPECT_EQ(window->Label_1->text(), "Error");
    EXPECT_EQ(window->Label_2->text(), "Can't Open - COM1");
}

struct KeyCase {
    int k;
    const char* command;
};

class Keys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, QueueTheirCommandAndShowPressedThenReleased) {
    window->show();
    const int k = GetParam().k;
    QWidget* key = window->keyImages[k];
    // Any button presses a key, also in its transparent corner.
    QTest::mousePress(key, k % 2 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(window->link.CommandPending());
    EXPECT_EQ(window->link.PendingCommand(), GetParam().command);
    EXPECT_TRUE(KeyShows(k, 2 * k));
    QTest::mouseRelease(key, k % 2 ? Qt::RightButton : Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(KeyShows(k, 2 * k + 1));
    EXPECT_EQ(window->link.PendingCommand(), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(Table, Keys,
                         ::testing::Values(KeyCase{0, "BEEP&M0&LCD"}, KeyCase{1, "BEEP&M1&LCD"},
                                           KeyCase{2, "BEEP&M2&LCD"}, KeyCase{3, "BEEP&M3&LCD"},
                                           KeyCase{4, "BEEP&M4&LCD"}, KeyCase{5, "BEEP&M5&LCD"},
                                           KeyCase{6, "BEEP&M6&LCD"}, KeyCase{7, "BEEP&M7&LCD"},
                                           KeyCase{8, "BEEP&M8&LCD"}, KeyCase{9, "BEEP&M9&LCD"},
                                           KeyCase{10, "BEEP&M:&LCD"}, KeyCase{11, "BEEP&M?&LCD"},
                                           KeyCase{12, "BEEP&M=&LCD"}, KeyCase{13, "BEEP&M;&LCD"},
                                           KeyCase{14, "BEEP&M<&LCD"}, KeyCase{15, "BEEP&M>&LCD"}));

TEST_F(MainWindowTest, KeysSitOnTheirGrid) {
    const int columns[] = {60, 140, 220, 300}, rows[] = {232, 288, 344, 400};
    const int layout[4][4] = {{7, 8, 9, 14}, {4, 5, 6, 15}, {1, 2, 3, 11}, {0, 10, 13, 12}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(window->keyImages[layout[r][c]]->geometry(),
                      QRect(columns[c], rows[r], 65, 45));
}

TEST_F(MainWindowTest, TheKeyClickSoundsOnlyForKeySoundOne) {
    window->show();
    for (uint32_t keySound : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        beeps = 0;
        window->savedSettings.keySound = keySound;
        window->KeyMouseDown(5);
        EXPECT_EQ(beeps, keySound == 1 ? 1 : 0) << keySound;
        EXPECT_TRUE(window->link.CommandPending());
    }
}

TEST_F(MainWindowTest, TheBackgroundDragsTheWindowWithAnyButton) {
    window->show();
    const QPoint start = window->pos();
    window->ImageMouseMove(50, 50);  // no press: nothing moves
    EXPECT_EQ(window->pos(), start);
    QTest::mousePress(window->Image, Qt::MiddleButton, {}, QPoint(10, 10));
    EXPECT_EQ(window->dragging, 505);
    window->ImageMouseMove(30, 25);
    EXPECT_EQ(window->pos(), start + QPoint(20, 15));
    window->ImageMouseUp();
    window->ImageMouseMove(90, 90);
    EXPECT_EQ(window->pos(), start + QPoint(20, 15));
}

TEST_F(MainWindowTest, LanguageButtonsQueueAndSwitchTheTexts) {
    window->show();
    window->SpeedButton3->click();
    window->SpeedButton4->click();
    EXPECT_EQ(window->link.PendingCommand(), "LANGUAGE1&MENU00&LCD&BEEP");
    EXPECT_TRUE(window->link.ChineseUi());
    window->SpeedButton3->click();
    EXPECT_EQ(window->link.PendingCommand(), "LANGUAGE0&MENU00&LCD&BEEP");
    EXPECT_FALSE(window->link.ChineseUi());
}

TEST_F(MainWindowTest, Set9600QueuesStoresAndReopensWithTheActiveSettings) {
    WriteConfig({3, 2400, 2, 7, 2, 1});
    window->show();
    const int opens = device.openCount;
    window->SpeedButton5->click();
    EXPECT_EQ(window->link.PendingCommand(), "BAUDRATE2&MENU62&LCD");
    EXPECT_EQ(window->savedSettings, (SettingsRecord{1, 9600, 0, 8, 1, 1}));
    EXPECT_EQ(device.openCount, opens + 1);
    EXPECT_EQ(device.applied.portNo, 3);  // the link stays on COM3 this run
    window->close();
    std::string bytes;
    QFile file(ConfigFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex(' '),
              "01 00 00 00 80 25 00 00 00 00 00 00 08 00 00 00 01 00 00 00 01 00 00 00");
}

TEST_F(MainWindowTest, ClosingSavesAlwaysAndClosesOnlyAnOpenPort) {
    for (bool fail : {false, true}) {
        QFile::remove(ConfigFile());
        CountingDevice other;
        other.failOpen = fail;
        MainWindow main(other);
        main.show();
        const int closes = other.closeCount;
        main.SpeedButton1->click();
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(other.closeCount, closes + (fail ? 0 : 1)) << "failOpen " << fail;
        EXPECT_TRUE(QFile::exists(ConfigFile()));
        EXPECT_EQ(QFile(ConfigFile()).size(), 24);
    }
}

TEST_F(MainWindowTest, ConfigClosesThePortRunsTheDialogAndReopensInEveryCase) {
    WriteConfig({1, 9600, 0, 8, 2, 0});
    window->show();
    int ticks = 0;
    QObject::connect(&window->Timer1, &QTimer::timeout, [&] { ++ticks; });
    const int closes = device.closeCount;
    QTimer::singleShot(400, [&] {
        ASSERT_NE(window->Setup, nullptr);
        EXPECT_GT(device.closeCount, closes);
        window->Setup->ComboBox1->setCurrentIndex(4);  // COM 5
        window->Setup->BitBtn3->click();               // OK
    });
    window->SpeedButton2->click();
    EXPECT_GE(ticks, 2);  // the link ran on while the dialog was open
    EXPECT_EQ(window->link.ActiveSettings().port, 5u);
    EXPECT_EQ(device.applied.portNo, 5);
    EXPECT_TRUE(device.Active());
    EXPECT_EQ(window->Setup, nullptr);
}

}  // namespace
