/*
 * Drives the whole main window on a fake serial device and checks what a user would see, what
 * command the link has pending and what reaches the settings file. Each test gets a temporary
 * folder, a session on it and a hidden window; showing the window loads the settings and opens the
 * port, so a test writes its settings before that. Presses and moves are sent to controls found by
 * object name. Modal dialogs block the click that opens them, so timers set beforehand operate
 * them from inside, while a log on the device records the order of port and dialog events.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <ostream>
#include <utility>

#include "fake_transport.h"
#include "panel/keypad_layout.h"
#include "panel/lcd_row.h"
#include "panel/main_window.h"
#include "panel/picture_file.h"
#include "panel/setup_dialog.h"
#include "panel_under_test.h"
#include "platform/port_entry.h"
#include "platform/serial_ports.h"
#include "settings/config_file.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

// The light blue of the face in the background picture, and the grey of
// the display recess.
const QColor kFace(142, 193, 241);
// Compared exactly with the picture's pixels, so a single pixel of lettering or of a blended edge
// counts as off the surface.
const QColor kRecess(100, 100, 100);

// A device that keeps a log of the port opening and closing, into which a
// test can write what else happened meanwhile.
class LoggingDevice : public FakeTransport {
public:
    // Compares the state before and after the call, so only real changes are logged: closing a
    // closed port adds nothing, nor does an opening that leaves the port inactive.
    void SetActive(bool active) override {
        const bool was = Active();
        FakeTransport::SetActive(active);
        if (was && !Active()) log.push_back("close");
        if (!was && Active()) log.push_back("open");
    }
    // In order of occurrence; tests clear it after the show to leave out the first opening.
    std::vector<std::string> log;
};

// Notes in the device's log when a setup dialog appears (and whether the
// port is open then) and when it goes.
class DialogWatcher : public QObject {
public:
    // Watches the whole application, because the dialog is created inside the button's click and
    // no test can reach it earlier. The device is held by reference and must outlive the watcher.
    explicit DialogWatcher(LoggingDevice& device) : device_(device) {
        qApp->installEventFilter(this);
    }
    ~DialogWatcher() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events of all other objects, the dialog's own child controls included, pass by unlogged.
        if (qobject_cast<SetupDialog*>(watched)) {
            if (event->type() == QEvent::Show)
                device_.log.push_back(device_.Active() ? "dialog, port open"
                                                       : "dialog, port closed");
            if (event->type() == QEvent::Hide) device_.log.push_back("dialog gone");
        }
        // False lets the event go on to its receiver; the watcher only listens.
        return false;
    }

private:
    LoggingDevice& device_;
};

// Runs the action once the modal dialog opened by the Config button is up.
void WhenTheDialogIsUp(int afterMs, std::function<void(SetupDialog&)> action) {
    // Has to be set up before the click on the button: the click does not return while the dialog
    // is up, and the timer fires in the dialog's own event loop. The action must close the dialog,
    // or the click never returns.
    QTimer::singleShot(afterMs, [action = std::move(action)] {
        auto* dialog = qobject_cast<SetupDialog*>(QApplication::activeModalWidget());
        // Leaves only this callback when it fails; the test itself goes on.
        ASSERT_NE(dialog, nullptr);
        action(*dialog);
    });
}

// The last entry of the log, if it comes after the given one.
std::string LastAfter(const std::vector<std::string>& log, const std::string& entry) {
    // Looks for the first such entry. With "close", "dialog gone", "open" and the entry "dialog
    // gone" the result is "open"; if the entry is missing or is itself the last, the result is
    // empty.
    const auto at = std::find(log.begin(), log.end(), entry);
    return at == log.end() || at + 1 == log.end() ? std::string() : log.back();
}

// Finds the colour of a text: antialiased edges are blends with the lighter ground, so the darkest
// pixel lies in a full stroke. A widget with nothing darker than white gives white.
QColor DarkestColour(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    QColor darkest = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < darkest.lightness())
                darkest = image.pixelColor(x, y);
    return darkest;
}

// The number is padded to two digits: 7 becomes ":/assets/key_07.pixels". Even numbers are pressed
// keys, and the odd one after each is the same key released.
QImage KeyPicture(int i) {
    return PictureFromResource(
        QStringLiteral(":/assets/key_%1.pixels").arg(i, 2, 10, QLatin1Char('0')));
}

// Holds everything one window needs, and lets a test replace the window to start over with other
// settings in the same folder.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Built but not shown, so a test can still write settings or make the port fail before the
        // start.
        window = MakeWindow(device);
    }
    // The window on a session of its own in the test's folder; any earlier
    // one goes first.
    std::unique_ptr<MainWindow> MakeWindow(Transport& on) {
        // The window works on the session by reference, so it must be gone before the session is
        // replaced on the next line.
        window.reset();
        session = std::make_unique<PanelSession>(Folder(), Lend(on));
        return std::make_unique<MainWindow>(*session, [this] { ++clicks; });
    }
    std::string Folder() const { return folder.path().toStdString(); }
    QString ConfigFile() const { return QString::fromStdString(ConfigPath(Folder())); }
    // A failed assertion here leaves only this helper, so the test would run on, marked as failed.
    void WriteConfig(const SettingsRecord& record) const {
        ASSERT_TRUE(SaveConfig(Folder(), record));
    }
    // The file as hex bytes separated by blanks, so that a mismatch is readable; empty when the
    // file cannot be opened.
    QByteArray ConfigBytes() const {
        QFile file(ConfigFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().toHex(' ') : QByteArray();
    }

    template <class T>
    T* Control(const QString& name) const {
        return Find<T>(window.get(), name);
    }
    QWidget* KeyControl(const char* legend) const {
        return Control<QWidget>(QStringLiteral("key ") + QLatin1String(legend));
    }
    QImage Background() const { return Control<QLabel>("background")->pixmap().toImage(); }

    // Whether key control shows picture i: its pixels, with its pure-red
    // corners see-through.
    static bool Shows(QWidget* key, int i) {
        // In this format the alpha is a plain byte beside unscaled colours, so a see-through pixel
        // and an opaque one can be told apart exactly.
        const QImage shown =
            qobject_cast<QLabel*>(key)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage source = KeyPicture(i).convertToFormat(QImage::Format_RGB32);
        if (shown.size() != source.size()) return false;
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                const QRgb want = source.pixel(x, y), got = shown.pixel(x, y);
                // The alpha byte is masked off first, so the test is on the colour alone.
                const bool red = (want & 0xFFFFFF) == 0xFF0000;
                // For a pure red pixel only the transparency counts, whatever colour lies under
                // it. Every other pixel must be fully opaque and equal: a source colour of 8EC1F1
                // must be shown as FF8EC1F1.
                if (red ? qAlpha(got) != 0 : got != (want | 0xFF000000)) return false;
            }
        return true;
    }

    // The order of these members matters: destruction runs from the last to the first, so the
    // window goes before its session, the session before the device, and the folder is removed at
    // the end.
    QTemporaryDir folder;
    LoggingDevice device;
    std::unique_ptr<PanelSession> session;
    std::unique_ptr<MainWindow> window;
    int clicks = 0;
};

TEST_F(MainWindowTest, IsCreatedHiddenWithItsShapeAndNothingOpened) {
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(424, 506));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    // The window's outline is a mask: the corner of its rectangle is cut away, while a point
    // halfway across its width of 424 belongs to it.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(212, 250)));
    EXPECT_EQ(Control<QWidget>("display")->grab().toImage().pixelColor(1, 1), kRecess);
    for (const char* row : {"row1", "row2", "cursorRow"})
        EXPECT_EQ(Control<LcdRow>(row)->text(), QByteArray()) << row;
    EXPECT_EQ(session->Link().CursorColumn(), 20u);
    // Building the window touches neither the port nor the disk; opening waits for the show and
    // saving for the close.
    EXPECT_EQ(device.openCount, 0);
    EXPECT_FALSE(QFile::exists(ConfigFile()));
}

// Every key on the light blue face, clear of the display, the lettering, the
// border and each other, in the instrument's order: rows share their top
// edge, columns their left edge.
TEST_F(MainWindowTest, KeysLieOnThePlainFaceInTheInstrumentsOrder) {
    const QImage background = Background();
    std::vector<QRect> taken;
    for (const PanelKey& key : kPanelKeys) {
        SCOPED_TRACE(key.legend);
        const QRect box = KeyControl(key.legend)->geometry();
        EXPECT_EQ(box.size(), QSize(65, 45));
        // Reading a pixel outside the picture gives no valid colour, so the box must lie inside
        // before the loops run.
        ASSERT_TRUE(background.rect().contains(box));
        // Counted and checked once, so that a misplaced key gives one failure with a number
        // instead of one per pixel.
        int offFace = 0;
        // The bottom and right of a QRect are its last row and column, hence the comparison with
        // "or equal": a height of 45 from 100 ends at 144.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (background.pixelColor(x, y) != kFace) ++offFace;
        EXPECT_EQ(offFace, 0) << "pixels of the key off the plain face";
        for (const QRect& other : taken) EXPECT_FALSE(box.intersects(other)) << "overlaps a key";
        taken.push_back(box);
    }

    const char* const layout[4][4] = {{"7", "8", "9", "MENU"},
                                      {"4", "5", "6", "up"},
                                      {"1", "2", "3", "down"},
                                      {"0", "point", "left", "ENT"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(layout[r][c]);
            const QRect box = KeyControl(layout[r][c])->geometry();
            if (c > 0) {
                const QRect left = KeyControl(layout[r][c - 1])->geometry();
                EXPECT_EQ(box.top(), left.top());
                // The right edge is the last column of the neighbour, so a greater left edge means
                // no overlap; keys may touch.
                EXPECT_GT(box.left(), left.right());
            }
            if (r > 0) {
                const QRect above = KeyControl(layout[r - 1][c])->geometry();
                EXPECT_EQ(box.left(), above.left());
                EXPECT_GT(box.top(), above.bottom());
            }
        }
}

// The buttons replace a title bar: in the grey strip above the face, inside
// the window's outline, apart, never taking the focus, with their tips.
TEST_F(MainWindowTest, TitleButtonsLieInTheStripInsideTheOutline) {
    const QRegion outline = window->mask();
    // As wide as the window and 38 pixels high, measured from its top edge.
    const QRect strip(0, 0, 424, 38);
    // Listed from left to right; the last loop of the test relies on this order.
    const std::pair<const char*, const char*> buttons[] = {{"englishButton", "English"},
                                                           {"chineseButton", "Chinese"},
                                                           {"set9600Button", "Set 9600Bps"},
                                                           {"configButton", "Config"},
                                                           {"closeButton", "Close"}};
    std::vector<QRect> taken;
    for (const auto& [name, tip] : buttons) {
        SCOPED_TRACE(name);
        auto* button = Control<QToolButton>(name);
        const QRect box = button->geometry();
        EXPECT_FALSE(box.isEmpty());
        EXPECT_TRUE(strip.contains(box));
        // Cutting the box with the outline must give back the whole box; a button reaching into a
        // cut corner would come back smaller.
        EXPECT_EQ(outline.intersected(box), QRegion(box)) << "outside the outline";
        for (const QRect& other : taken) EXPECT_FALSE(box.intersects(other));
        taken.push_back(box);
        EXPECT_EQ(button->toolTip(), tip);
        // A click on a button therefore leaves the keyboard focus where it was.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // Left to right as the tips read.
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_GT(taken[i].left(), taken[i - 1].left());
}

// A demo says so where the version stands, in red on the plain face, its
// text whole, and in the window's title.
TEST_F(MainWindowTest, ADemoSaysSoInTheVersionsPlaceAndInTheTitle) {
    EXPECT_EQ(window->windowTitle(), "Vantiro");
    // Dropped first, as it refers to the session that is replaced next.
    window.reset();
    session = std::make_unique<PanelSession>(Folder(), Lend(device));
    // Marked before the window is built, and the title is checked without showing it: the window
    // must take the mark over while it is constructed.
    session->MarkAsDemo(QStringLiteral("demo: simulated instrument"));
    window = std::make_unique<MainWindow>(*session);
    EXPECT_EQ(window->windowTitle(), "Vantiro - Demo (simulated instrument)");
    auto* label = Control<QLabel>("versionLabel");
    EXPECT_EQ(label->text(), "DEMO - simulated");
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    // The picture alone, without the label drawn on it, so lettering of the picture under the
    // label would show here.
    const QImage background = Background();
    for (int y = label->y(); y < label->y() + label->height(); ++y)
        for (int x = label->x(); x < label->x() + label->width(); ++x)
            ASSERT_EQ(background.pixelColor(x, y), kFace) << "demo label at " << x << "," << y;
    const QColor darkest = DarkestColour(label);
    // Strong in red and weak in the other two: black text would fail the first check, and grey
    // text the other two.
    EXPECT_GT(darkest.red(), 150);
    EXPECT_LT(darkest.green(), 40);
    EXPECT_LT(darkest.blue(), 40);
}

// In the substituted fonts: the version label on the plain face, its text
// whole; the display on the recess; 20 columns in each row's width.
TEST_F(MainWindowTest, TextsFitTheirBoxes) {
    const QImage background = Background();
    auto* version = Control<QLabel>("versionLabel");
    EXPECT_EQ(version->text(), "Version: 2.21");
    const QFontMetrics versionMetrics(version->font());
    EXPECT_LE(versionMetrics.horizontalAdvance(version->text()), version->width());
    EXPECT_LE(versionMetrics.height(), version->height());
    for (int y = version->y(); y < version->y() + version->height(); ++y)
        for (int x = version->x(); x < version->x() + version->width(); ++x)
            ASSERT_EQ(background.pixelColor(x, y), kFace) << "version label at " << x << "," << y;
    // Grey text on a light ground: its darkest pixels are the grey itself
    // (black text would leave greys in its edges, but black in its stems).
    const QColor darkest = DarkestColour(version);
    // A small tolerance around the middle grey of 128; black strokes would come out near 0.
    EXPECT_NEAR(darkest.red(), 128, 4);
    EXPECT_NEAR(darkest.green(), 128, 4);
    EXPECT_NEAR(darkest.blue(), 128, 4);

    auto* display = Control<QWidget>("display");
    for (int y = display->y(); y < display->y() + display->height(); ++y)
        for (int x = display->x(); x < display->x() + display->width(); ++x)
            ASSERT_EQ(background.pixelColor(x, y), kRecess) << "display at " << x << "," << y;

    for (const char* name : {"row1", "row2", "cursorRow"}) {
        SCOPED_TRACE(name);
        auto* row = Control<LcdRow>(name);
        EXPECT_TRUE(display->rect().contains(row->geometry()));
        // All 20 cells must fit, measured with the cell width the row itself draws with.
        EXPECT_LE(row->cellWidth() * 20, row->width());
        EXPECT_LE(QFontMetrics(row->font()).height(), row->height());
    }
    EXPECT_FALSE(
        Control<LcdRow>("row1")->geometry().intersects(Control<LcdRow>("row2")->geometry()));
    // The cursor is a glyph in the cursor row, which must cover row 2 cell for cell.
    EXPECT_EQ(Control<LcdRow>("cursorRow")->geometry(), Control<LcdRow>("row2")->geometry());
}

TEST_F(MainWindowTest, ShowingLoadsTheSettingsOpensThePortAndDrawsKeysReleased) {
    // Written after the window was built and still in force, which shows that the settings are
    // read on the show.
    WriteConfig({3, 19200, 0, 8, 2, 1});
    window->show();
    EXPECT_EQ(session->AppDir(), Folder());
    EXPECT_EQ(device.openCount, 1);
    EXPECT_TRUE(session->Link().PortOpen());
    EXPECT_EQ(device.applied.portNo, 3);
    EXPECT_EQ(device.applied.baud, br19200);
    EXPECT_EQ(session->SavedSettings().keySound, 1u);
    // Key k has pictures 2k and 2k + 1, the second one released: the first key shows picture 1 and
    // the last one picture 31.
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(Shows(KeyControl(kPanelKeys[k].legend), 2 * k + 1)) << "key " << k;
    window->hide();
    window->show();  // shown again: no new start
    EXPECT_EQ(device.openCount, 1);
}

// No settings file is written here, so the port tried is COM1, and that is the name in the
// message.
TEST_F(MainWindowTest, APortThatCannotOpenShowsItsErrorAtOnce) {
    device.failOpen = true;
    // Clicked before the show, so that the error raised by the show is already worded in English.
    Control<QToolButton>("englishButton")->click();
    window->show();
    EXPECT_FALSE(session->Link().PortOpen());
    EXPECT_EQ(Control<LcdRow>("row1")->text(), "Error");
    EXPECT_EQ(Control<LcdRow>("row2")->text(), "Can't Open - COM1");
}

struct KeyCase {
    const char* legend;
    // Also the key's place in the keypad's list, and its parity chooses the mouse button for the
    // test.
    int picture;  // the key's pictures are 2 * picture (pressed) and the next
    const char* command;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << c.legend << " -> " << c.command;
}

class Keys : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

// The release must only change the picture: the command queued by the press is still the pending
// one afterwards.
TEST_P(Keys, QueueTheirCommandAndShowPressedThenReleased) {
    window->show();
    const KeyCase& c = GetParam();
    QWidget* key = KeyControl(c.legend);
    // Any button presses a key, also in its see-through corner.
    const Qt::MouseButton button = c.picture % 2 ? Qt::RightButton : Qt::LeftButton;
    QTest::mousePress(key, button, {}, QPoint(1, 1));
    EXPECT_TRUE(session->Link().CommandPending());
    EXPECT_EQ(session->Link().PendingCommand(), c.command);
    EXPECT_TRUE(Shows(key, 2 * c.picture));
    QTest::mouseRelease(key, button, {}, QPoint(1, 1));
    EXPECT_TRUE(Shows(key, 2 * c.picture + 1));
    EXPECT_EQ(session->Link().PendingCommand(), c.command);
}

// The character after M runs from "0" to "?" in ASCII order, but the pictures do not follow it
// past the decimal point: "down" has picture 11 and sends "?", which is 15 after "0". Neither
// column can be computed from the other.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    ::testing::Values(KeyCase{"0", 0, "BEEP&M0&LCD"}, KeyCase{"1", 1, "BEEP&M1&LCD"},
                      KeyCase{"2", 2, "BEEP&M2&LCD"}, KeyCase{"3", 3, "BEEP&M3&LCD"},
                      KeyCase{"4", 4, "BEEP&M4&LCD"}, KeyCase{"5", 5, "BEEP&M5&LCD"},
                      KeyCase{"6", 6, "BEEP&M6&LCD"}, KeyCase{"7", 7, "BEEP&M7&LCD"},
                      KeyCase{"8", 8, "BEEP&M8&LCD"}, KeyCase{"9", 9, "BEEP&M9&LCD"},
                      KeyCase{"point", 10, "BEEP&M:&LCD"}, KeyCase{"down", 11, "BEEP&M?&LCD"},
                      KeyCase{"ENT", 12, "BEEP&M=&LCD"}, KeyCase{"left", 13, "BEEP&M;&LCD"},
                      KeyCase{"MENU", 14, "BEEP&M<&LCD"}, KeyCase{"up", 15, "BEEP&M>&LCD"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        // Legends hold only letters and digits, as a test name needs.
        return std::string("Key_") + info.param.legend;
    });

TEST_F(MainWindowTest, TheKeyClickSoundsOnlyForKeySoundOne) {
    // Only exactly 1 turns the click on; other values that are not zero stay silent.
    for (uint32_t keySound : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        WriteConfig({1, 9600, 0, 8, 2, keySound});
        // A new window for each value, since a window loads the settings only on its first show.
        window = MakeWindow(device);
        window->show();
        clicks = 0;
        QTest::mousePress(KeyControl("5"), Qt::LeftButton);
        EXPECT_EQ(clicks, keySound == 1 ? 1 : 0) << keySound;
        // The command is queued whether or not the click sounds.
        EXPECT_EQ(session->Link().PendingCommand(), "BEEP&M5&LCD");
    }
}

// Qt hands a widget the second press of a double click as a double-click
// event alone: it must press the key again.
TEST_F(MainWindowTest, ADoubleClickIsTwoPresses) {
    WriteConfig({1, 9600, 0, 8, 2, 1});
    window = MakeWindow(device);
    window->show();
    QWidget* key = KeyControl("7");
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_TRUE(Shows(key, 15));
    // Sends the double-click event with no release after it, so the key stays pressed and shows
    // 14, the pressed picture of key 7.
    QTest::mouseDClick(key, Qt::LeftButton);
    EXPECT_TRUE(Shows(key, 14));
    // One for the plain click and one for the double-click event.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(session->Link().PendingCommand(), "BEEP&M7&LCD");
    QTest::mouseRelease(key, Qt::LeftButton);
    EXPECT_TRUE(Shows(key, 15));
}

// A pointer move over a control, with the buttons held.
void Move(QWidget* widget, QPoint to, Qt::MouseButtons held) {
    // A move changes no button, hence NoButton; the held ones go in separately. The global
    // position is worked out from where the widget is now, so it stays right after the window has
    // moved.
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, held, {});
    QApplication::sendEvent(widget, &move);
}

TEST_F(MainWindowTest, TheBackgroundDragsTheWindowWithAnyButton) {
    window->show();
    auto* background = Control<QWidget>("background");
    const QPoint start = window->pos();
    Move(background, QPoint(50, 50), Qt::LeftButton);  // held, but not pressed here
    EXPECT_EQ(window->pos(), start);

    QTest::mousePress(background, Qt::MiddleButton, {}, QPoint(10, 10));
    Move(background, QPoint(30, 25), Qt::MiddleButton);
    // The window follows the pointer's way from the press: from (10, 10) to (30, 25) is 20 to the
    // right and 15 down.
    EXPECT_EQ(window->pos(), start + QPoint(20, 15));
    QTest::mouseRelease(background, Qt::MiddleButton, {}, QPoint(30, 25));
    // After the release a move must do nothing, even if it claims the button is held.
    Move(background, QPoint(90, 90), Qt::MiddleButton);
    EXPECT_EQ(window->pos(), start + QPoint(20, 15));

    // The controls on the face take their own presses: no drag starts there.
    for (QWidget* control : {Control<QWidget>("display"), Control<QWidget>("versionLabel"),
                             KeyControl("5"), Control<QWidget>("englishButton")}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QPoint before = window->pos();
        QTest::mousePress(control, Qt::LeftButton, {}, QPoint(2, 2));
        // Sent to the background with the button held: it would move the window if the press on
        // the control had started a drag.
        Move(background, QPoint(80, 80), Qt::LeftButton);
        QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(window->pos(), before);
    }
}

TEST_F(MainWindowTest, LanguageButtonsQueueAndSwitchTheTexts) {
    window->show();
    QTest::mouseClick(Control<QToolButton>("englishButton"), Qt::LeftButton);
    QTest::mouseClick(Control<QToolButton>("chineseButton"), Qt::LeftButton);
    // Two clicks but one pending command: the later one has replaced the earlier one, which was
    // still waiting.
    EXPECT_EQ(session->Link().PendingCommand(), "LANGUAGE1&MENU00&LCD&BEEP");
    EXPECT_EQ(session->UiLanguage(), Language::chinese);
    QTest::mouseClick(Control<QToolButton>("englishButton"), Qt::LeftButton);
    EXPECT_EQ(session->Link().PendingCommand(), "LANGUAGE0&MENU00&LCD&BEEP");
    EXPECT_EQ(session->UiLanguage(), Language::english);
}

TEST_F(MainWindowTest, Set9600QueuesStoresAndReopensWithTheActiveSettings) {
    // Differs from the 9600 settings in port, speed and line format, so each value that is reset
    // can be seen; the last field, the key sound, has to survive.
    WriteConfig({3, 2400, 2, 7, 2, 1});
    window = MakeWindow(device);
    window->show();
    // Counted from here, because the show has already opened the port once.
    const int opens = device.openCount;
    QTest::mouseClick(Control<QToolButton>("set9600Button"), Qt::LeftButton);
    EXPECT_EQ(session->Link().PendingCommand(), "BAUDRATE2&MENU62&LCD");
    // The stored port goes back to 1, while the running link keeps its own port, as checked below.
    EXPECT_EQ(session->SavedSettings(), (SettingsRecord{1, 9600, 0, 8, 1, 1}));
    EXPECT_EQ(device.openCount, opens + 1);
    EXPECT_EQ(device.applied.portNo, 3);  // the link stays on COM3 this run
    window->close();
    // Six 32-bit numbers with the lowest byte first: 80 25 00 00 is 0x2580, which is 9600. The
    // file is read after the close, which writes it.
    EXPECT_EQ(ConfigBytes(),
              "01 00 00 00 80 25 00 00 00 00 00 00 08 00 00 00 01 00 00 00 01 00 00 00");
}

TEST_F(MainWindowTest, ClosingSavesAlwaysAndClosesOnlyAnOpenPort) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "port failed to open" : "port open");
        // Each case has its own device and panel, so the log of one cannot reach into the other.
        LoggingDevice other;
        other.failOpen = fail;
        PanelUnderTest panel(other);
        panel.window.show();
        // Drops the opening made by the show; only what closing does remains.
        other.log.clear();
        QTest::mouseClick(Find<QToolButton>(&panel.window, "closeButton"), Qt::LeftButton);
        EXPECT_FALSE(panel.window.isVisible());
        EXPECT_EQ(other.log, fail ? std::vector<std::string>{} : std::vector<std::string>{"close"});
        // Six fields of four bytes each, written even when the port never opened.
        EXPECT_EQ(QFile(panel.ConfigFile()).size(), 24);
    }
}

TEST_F(MainWindowTest, AFailedSaveShowsTheErrorBox) {
    window->show();
    // Opening a directory for writing fails whatever rights the user running the tests has.
    ASSERT_TRUE(QDir().mkdir(ConfigFile()));  // a directory where the file should be
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Set before the close, which blocks until the box is answered. That is also why the callback
    // may refer to the local variables: they are still alive when it runs.
    QTimer::singleShot(100, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        // Answers the box; without this the close would never return.
        box->accept();
    });
    window->close();
    EXPECT_EQ(caption, "Vantiro Error");
    EXPECT_EQ(text,
              "Open file failed, can not save this data.        \nCannot save the settings to " +
                  ConfigFile() + ": Is a directory");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_FALSE(window->isVisible()) << "the program still ends";
}

// Closed for a signal or the desktop session's end, nobody is there to click:
// no box waits, and the session keeps what went wrong for the exit status.
TEST_F(MainWindowTest, AFailedSaveOfAnUnattendedCloseShowsNoBox) {
    window->show();
    ASSERT_TRUE(QDir().mkdir(ConfigFile()));
    QPointer<QWidget> box;
    QTimer watch;
    // Closes any box that comes up, so that a failure ends the test instead of blocking it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            box = modal;
            modal->close();
        }
    });
    watch.start(10);
    window->CloseUnattended();
    // Gives the watch about ten more rounds, in case a box appears only after the call has
    // returned.
    QTest::qWait(100);
    EXPECT_TRUE(box.isNull()) << "a box came up";
    EXPECT_FALSE(window->isVisible());
    // Only the end is compared, because the text before it depends on the temporary folder.
    EXPECT_TRUE(session->SaveProblem().endsWith(QStringLiteral(": Is a directory")));
}

TEST_F(MainWindowTest, ConfigWithOkReopensOnTheChosenPortWhileTheLinkRunsOn) {
    WriteConfig({1, 9600, 0, 8, 2, 0});
    window = MakeWindow(device);
    window->show();
    // Cleared after the show, so the first entry is the closing done for the dialog.
    device.log.clear();
    DialogWatcher watcher(device);
    // No instrument answers: the line search goes on stepping, and each
    // step opens the port afresh, also while the dialog holds it closed.
    bool reopenedMeanwhile = false;
    WhenTheDialogIsUp(100, [this, &reopenedMeanwhile](SetupDialog& dialog) {
        const int opens = device.openCount;
        // Waits inside the dialog's event loop, where the link's timers keep running, and goes on
        // as soon as the port has been opened again, after 20 seconds at the latest.
        reopenedMeanwhile = QTest::qWaitFor([&] { return device.openCount > opens; }, 20000);
        // The list counts from 0 and the ports from 1, so index 4 is port 5.
        Find<QComboBox>(&dialog, "portBox")->setCurrentIndex(4);  // COM 5
        Find<QComboBox>(&dialog, "baudBox")->setCurrentIndex(7);  // 19200 Bps
        QTest::mouseClick(Find<QPushButton>(&dialog, "okButton"), Qt::LeftButton);
    });
    // Returns only when the callback has closed the dialog; everything below sees the finished
    // state.
    QTest::mouseClick(Control<QToolButton>("configButton"), Qt::LeftButton);

    EXPECT_TRUE(reopenedMeanwhile) << "the link ran on while the dialog was open";
    ASSERT_FALSE(device.log.empty());
    EXPECT_EQ(device.log.front(), "close");
    // The second entry proves the order: the port is closed before the dialog appears.
    EXPECT_EQ(device.log[1], "dialog, port closed");
    // Only the last entry is compared, since the link's own reopening leaves a varying number of
    // entries in between.
    EXPECT_EQ(LastAfter(device.log, "dialog gone"), "open");
    EXPECT_EQ(session->Link().ActiveSettings().port, 5u);
    EXPECT_EQ(device.applied.portNo, 5);
    EXPECT_TRUE(device.Active());
    EXPECT_EQ(session->SavedSettings(), (SettingsRecord{5, 19200, 0, 8, 2, 0}));
    EXPECT_TRUE(window->findChildren<SetupDialog*>().isEmpty()) << "the dialog is gone";
}

// The Config button's dialog names (and its menu changes) the "COMn"
// entries of the session's folder, which for a demo is not the user's.
TEST_F(MainWindowTest, TheSetupDialogNamesThePortsOfTheSessionsFolder) {
    std::string problem;
    const auto address = ParseNetworkAddress("socket://127.0.0.1:4001", &problem);
    ASSERT_TRUE(address) << problem;
    ASSERT_EQ(SetNetworkEntry(8, Folder(), *address), "");
    window->show();
    QString tip;
    WhenTheDialogIsUp(100, [&tip](SetupDialog& dialog) {
        // Index 7 is port 8, the one given the address above. The text is copied out because the
        // dialog is gone by the time it is checked.
        tip = Find<QComboBox>(&dialog, "portBox")->itemData(7, Qt::ToolTipRole).toString();
        QTest::mouseClick(Find<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QToolButton>("configButton"), Qt::LeftButton);
    // The expected text is built for the same folder, so a dialog looking into another folder
    // would not match.
    EXPECT_EQ(tip.toStdString(), PortDescription(8, Folder(), SerialPortsPresent()));
    EXPECT_TRUE(tip.contains("127.0.0.1:4001")) << qPrintable(tip);
}

TEST_F(MainWindowTest, ConfigWithCancelReopensThePortInUseKeepingTheCorrections) {
    // The speed of 56000 and the fifth field of 1 are what the dialog corrects, to 9600 and 2.
    WriteConfig({3, 56000, 0, 8, 1, 0});
    window = MakeWindow(device);
    window->show();
    device.log.clear();
    DialogWatcher watcher(device);
    WhenTheDialogIsUp(200, [](SetupDialog& dialog) {
        // A choice made and then cancelled: port 5 must turn up neither in the link nor in the
        // saved settings.
        Find<QComboBox>(&dialog, "portBox")->setCurrentIndex(4);
        QTest::mouseClick(Find<QPushButton>(&dialog, "cancelButton"), Qt::LeftButton);
    });
    QTest::mouseClick(Control<QToolButton>("configButton"), Qt::LeftButton);

    // Asserted because the two entries are read by index next.
    ASSERT_GE(device.log.size(), 2u);
    EXPECT_EQ(device.log[0], "close");
    EXPECT_EQ(device.log[1], "dialog, port closed");
    EXPECT_EQ(LastAfter(device.log, "dialog gone"), "open");
    EXPECT_TRUE(device.Active());
    EXPECT_EQ(device.applied.portNo, 3);
    EXPECT_EQ(session->Link().ActiveSettings().port, 3u);
    // Put right when the dialog opened: these stand after Cancel.
    EXPECT_EQ(session->SavedSettings(), (SettingsRecord{3, 9600, 0, 8, 2, 0}));
    EXPECT_TRUE(window->findChildren<SetupDialog*>().isEmpty());
}

}  // namespace
