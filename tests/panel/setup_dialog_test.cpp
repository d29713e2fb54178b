/*
 * Works the setup dialog through its own widgets, looked up by object name, and checks what it
 * shows, stores, draws and does on keys and on a right click. The table cases build a dialog from
 * a stored record and a port in use, compare the controls, act on them, then read Settings() and
 * PortInUse() back. Whatever runs its own event loop (the modal dialog, the port menu and the
 * boxes behind it) blocks its caller, so timers armed beforehand do the work from inside that
 * loop. The menu cases keep their port entries in temporary directories, apart from the program's
 * own. All of it needs the QApplication that main sets up first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "panel/setup_dialog.h"
#include "platform/app_dir.h"
#include "platform/port_entry.h"
#include "platform/port_path.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

QComboBox* List(const SetupDialog& d, const char* name) {
    return Find<QComboBox>(&d, name);
}
QCheckBox* KeySoundBox(const SetupDialog& d) {
    return Find<QCheckBox>(&d, "keySoundBox");
}
QPushButton* Button(const SetupDialog& d, const char* name) {
    return Find<QPushButton>(&d, name);
}

// What the controls show once the dialog is up.
struct Shown {
    // The texts are those of the list entries, units and blanks included: "COM 1", "9600 Bps", "2
    // Bit". A bare number would not match.
    const char* port;
    const char* baud;
    const char* dataBits;
    const char* parity;
    const char* stopBits;
    bool keySound;
};

// Compares the visible texts rather than indexes, so a right row with a wrong caption fails too.
// The checks do not stop at the first mismatch, so one call reports all the controls that differ.
void ExpectShows(const SetupDialog& dialog, const Shown& shown) {
    EXPECT_EQ(List(dialog, "portBox")->currentText(), shown.port);
    EXPECT_EQ(List(dialog, "baudBox")->currentText(), shown.baud);
    EXPECT_EQ(List(dialog, "dataBitsBox")->currentText(), shown.dataBits);
    EXPECT_EQ(List(dialog, "parityBox")->currentText(), shown.parity);
    EXPECT_EQ(List(dialog, "stopBitsBox")->currentText(), shown.stopBits);
    EXPECT_EQ(KeySoundBox(dialog)->isChecked(), shown.keySound);
}

// Sends a real press and release to the middle of the widget instead of calling click(), so the
// widget's own mouse handling takes part.
void Click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}
void Ok(SetupDialog& d) {
    Click(Button(d, "okButton"));
}
void Cancel(SetupDialog& d) {
    Click(Button(d, "cancelButton"));
}
// The entry must match exactly, blanks and case included; findText gives -1 otherwise. The ASSERT
// then leaves only this function, not the calling test, which goes on with the list unchanged.
void Pick(QComboBox* list, const QString& entry) {
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    list->setCurrentIndex(index);
}
// Choices the user makes and then takes back or confirms.
void ChooseOtherValues(SetupDialog& d) {
    // COM 6, 300 Bps and 5 data bits differ from what each caller starts with, and the key sound
    // is flipped, so choices wrongly kept or lost show up. Stop bits are left out because that
    // list goes back to "2 Bit" by itself.
    Pick(List(d, "portBox"), "COM 6");
    Pick(List(d, "baudBox"), "300 Bps");
    Pick(List(d, "dataBitsBox"), "5");
    Pick(List(d, "parityBox"), "EVEN");
    KeySoundBox(d)->setChecked(!KeySoundBox(d)->isChecked());
}

// A record the dialog has nothing to correct in, so it must come back unchanged after Cancel. The
// order is port, baud, parity, data bits, stop bits, key sound: parity stands before the data bits
// here, the other way round than in Shown.
const SettingsRecord kStored{1, 9600, 0, 8, 2, 0};

// ---------------------------------------------------------------------------

struct DialogCase {
    // Ends up in the test's name, so it must be unique within the table and made of letters and
    // digits only.
    const char* name;
    SettingsRecord stored;
    // May differ from the port in the stored record. The dialog goes by this one: with 1 stored
    // and 3 in use it shows COM 3.
    uint32_t portInUse;
    Shown shown;
    std::function<void(SetupDialog&)> act;  // ends by closing the dialog
    // Holds the corrected record even for the cases that cancel, since corrections are not among
    // the things Cancel takes back.
    SettingsRecord settingsAfter;
    uint32_t portAfter;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of DialogCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogSession : public ::testing::TestWithParam<DialogCase> {};

// The controls are compared only after show(), because a showing sets them from the settings;
// EveryShowingShowsTheSettingsAgain relies on the same thing.
TEST_P(DialogSession, CorrectsShowsAndTakesOver) {
    const DialogCase& c = GetParam();
    SetupDialog dialog(c.stored, c.portInUse);
    dialog.show();
    ExpectShows(dialog, c.shown);
    c.act(dialog);

    // The action has to have closed the window, but the dialog object lives on, so its results can
    // still be read.
    EXPECT_FALSE(dialog.isVisible());
    // The port is kept in two places, in the record and as the port in use, and both must agree
    // afterwards. With 1 stored and 3 in use, a mere Cancel ends with 3 in both.
    EXPECT_EQ(dialog.Settings(), c.settingsAfter);
    EXPECT_EQ(dialog.PortInUse(), c.portAfter);
}

// Bad stored values are replaced singly: baud 56000 gives 9600, parity 3 gives 0, data bits 4 give
// 8, one stop bit gives 2, and a port in use of 0 or 9 gives 1. The values 0xFFFFFFFF and
// 0xFFFFFFF8 are -1 and -8 read as signed; they must land on the same defaults as values that are
// too large. A key sound of 2 counts as ticked, and OK then writes it as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogSession,
    ::testing::Values(DialogCase{"StoredBaud56000StaysFixedWhenCancelled",
                                 {1, 56000, 0, 8, 2, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"Parity3ShowsNone",
                                 {1, 9600, 3, 8, 2, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"NegativeParityAndDataBitsCountAsTooLarge",
                                 {1, 9600, 0xFFFFFFFF, 0xFFFFFFF8, 2, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"DataBits4Shows8",
                                 {1, 9600, 0, 4, 2, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"KeySound2ShowsTickedAndOkStores1",
                                 {1, 9600, 0, 8, 2, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", true},
                                 Ok,
                                 {1, 9600, 0, 8, 2, 1},
                                 1},
                      DialogCase{"UntickedKeySoundOkStores0",
                                 {1, 9600, 0, 8, 2, 1},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", true},
                                 [](SetupDialog& d) {
                                     // The box starts ticked because 1 is stored, so a single
                                     // click unticks it and OK must write 0.
                                     Click(KeySoundBox(d));
                                     Ok(d);
                                 },
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"StoredStopBits1Becomes2",
                                 {1, 9600, 0, 8, 1, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"ShowsThePortInUseNotTheStoredOne",
                                 {1, 9600, 0, 8, 1, 0},
                                 3,
                                 {"COM 3", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {3, 9600, 0, 8, 2, 0},
                                 3},
                      DialogCase{"PortInUseZeroBecomes1",
                                 {4, 9600, 0, 8, 2, 0},
                                 0,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"PortInUseNineBecomes1",
                                 {4, 9600, 0, 8, 2, 0},
                                 9,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{"PickingOneStopBitSnapsBack",
                                 {1, 9600, 0, 8, 2, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     QComboBox* stopBits = List(d, "stopBitsBox");
                                     // The key goes to the list itself, so focus is set first, as
                                     // it would be for a user who had tabbed there.
                                     stopBits->setFocus();
                                     // Up would move to the entry before "2 Bit". This is the
                                     // user's way of changing the list; setCurrentIndex below is
                                     // the program's way, and both must be undone.
                                     QTest::keyClick(stopBits, Qt::Key_Up);
                                     EXPECT_EQ(stopBits->currentText(), "2 Bit");
                                     stopBits->setCurrentIndex(0);
                                     // Read straight after the change, with no turn of the event
                                     // loop between, so the list has to go back while the change
                                     // is being signalled and not later.
                                     EXPECT_EQ(stopBits->currentText(), "2 Bit");
                                     Ok(d);
                                 },
                                 {1, 9600, 0, 8, 2, 0},
                                 1},
                      DialogCase{
                          "DefaultThenCancelKeepsPortAndKeySound",
                          {3, 19200, 2, 7, 2, 1},
                          3,
                          {"COM 3", "19200 Bps", "7", "EVEN", "2 Bit", true},
                          [](SetupDialog& d) {
                              ChooseOtherValues(d);
                              // Default resets baud, parity and data bits to 9600, None and 8.
                              // Port and key sound return to the dialog's settings, COM 3 and
                              // ticked, and not to the COM 6 and unticked chosen just before.
                              Click(Button(d, "defaultButton"));
                              EXPECT_TRUE(d.isVisible()) << "Default leaves the dialog open";
                              ExpectShows(d, {"COM 3", "9600 Bps", "8", "None", "2 Bit", true});
                              // Cancel does not undo Default: the record ends with 9600, 0 and 8
                              // although 19200, 2 and 7 were stored.
                              Cancel(d);
                          },
                          {3, 9600, 0, 8, 2, 1},
                          3},
                      DialogCase{"CancelTakesNothingOver",
                                 {2, 4800, 1, 7, 2, 0},
                                 2,
                                 {"COM 2", "4800 Bps", "7", "ODD", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     ChooseOtherValues(d);
                                     Cancel(d);
                                 },
                                 {2, 4800, 1, 7, 2, 0},
                                 2},
                      DialogCase{"CloseBoxTakesNothingOver",
                                 {2, 4800, 1, 7, 2, 0},
                                 2,
                                 {"COM 2", "4800 Bps", "7", "ODD", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     ChooseOtherValues(d);
                                     // Goes through the close event, as the window's close box
                                     // does, and must end like Cancel.
                                     d.close();
                                 },
                                 {2, 4800, 1, 7, 2, 0},
                                 2},
                      DialogCase{"OkWithCom5And19200",
                                 {1, 9600, 0, 8, 2, 0},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     Pick(List(d, "portBox"), "COM 5");
                                     Pick(List(d, "baudBox"), "19200 Bps");
                                     Ok(d);
                                 },
                                 {5, 19200, 0, 8, 2, 0},
                                 5},
                      DialogCase{"OkTakesEveryChoiceOver",
                                 {2, 4800, 1, 7, 2, 0},
                                 2,
                                 {"COM 2", "4800 Bps", "7", "ODD", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     ChooseOtherValues(d);
                                     // All the choices arrive together: {2, 4800, 1, 7, 2, 0}
                                     // becomes {6, 300, 2, 5, 2, 1}. The key sound turns from 0 to
                                     // 1 because it was flipped, and the stop bits stay 2.
                                     Ok(d);
                                 },
                                 {6, 300, 2, 5, 2, 1},
                                 6}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; });

// Every entry stands for its value both ways: shown for the stored value, and
// stored by "&OK" when picked in a dialog that showed another value.
TEST(SetupDialogEntries, EveryEntryRoundTrips) {
    struct Entry {
        uint32_t value;
        QString text;
    };
    struct Field {
        // A pointer to member lets one loop write and read baud, data bits and parity alike.
        uint32_t SettingsRecord::*field;
        const char* list;
        std::vector<Entry> entries;
    };
    Field baud{&SettingsRecord::baud, "baudBox", {}};
    // The expected entries are made from the rate table itself, so a rate added there is tried
    // here without further work, provided that its entry reads "<rate> Bps".
    for (uint32_t rate : kTableBauds) baud.entries.push_back({rate, QString("%1 Bps").arg(rate)});
    Field dataBits{&SettingsRecord::byteSize, "dataBitsBox", {}};
    for (uint32_t bits = 5; bits <= 8; ++bits)
        dataBits.entries.push_back({bits, QString::number(bits)});
    const Field parity{
        &SettingsRecord::parity, "parityBox", {{0, "None"}, {1, "ODD"}, {2, "EVEN"}}};

    for (const Field& field : {baud, dataBits, parity})
        for (const Entry& entry : field.entries) {
            SCOPED_TRACE(entry.text.toStdString());
            SettingsRecord stored = kStored;
            stored.*field.field = entry.value;
            // First direction, stored value to shown text. The dialog is new for each entry, so
            // nothing carries over from the one before.
            SetupDialog showing(stored, 1);
            showing.show();
            EXPECT_EQ(List(showing, field.list)->currentText(), entry.text);

            // The starting value must differ from the one picked, or OK could pass without storing
            // anything. It is the first entry, or the last when the first is being tried: data
            // bits 6 start from 5, and 5 starts from 8.
            const Entry& other = entry.value == field.entries.front().value ? field.entries.back()
                                                                            : field.entries.front();
            stored.*field.field = other.value;
            SetupDialog picking(stored, 1);
            picking.show();
            Pick(List(picking, field.list), entry.text);
            Ok(picking);
            // Second direction, picked text to stored value, read through the same member pointer
            // that set the starting value.
            EXPECT_EQ(picking.Settings().*field.field, entry.value);
        }

    // Ports have a loop of their own because the list follows the port in use given to the
    // constructor, not the record's port, which stays 1 here.
    for (uint32_t port = 1; port <= 8; ++port) {
        SCOPED_TRACE(port);
        SetupDialog showing(kStored, port);
        showing.show();
        EXPECT_EQ(List(showing, "portBox")->currentText(), QString("COM %1").arg(port));

        // Starts from COM 1, or from COM 8 when 1 is the port tried, so that the pick is a real
        // change.
        SetupDialog picking(kStored, port == 1 ? 8 : 1);
        picking.show();
        Pick(List(picking, "portBox"), QString("COM %1").arg(port));
        Ok(picking);
        // OK must carry the picked port to both places, the port in use and the record.
        EXPECT_EQ(picking.PortInUse(), port);
        EXPECT_EQ(picking.Settings().port, port);
    }
}

TEST(SetupDialogShowing, EveryShowingShowsTheSettingsAgain) {
    SetupDialog dialog({1, 57600, 0, 8, 2, 0}, 7);
    dialog.show();
    ChooseOtherValues(dialog);
    // Hiding is neither OK nor Cancel. The choices are still in the controls at this point, and
    // the next show() must replace them with the settings and with port 7.
    dialog.hide();
    dialog.show();
    ExpectShows(dialog, {"COM 7", "57600 Bps", "8", "None", "2 Bit", false});
}

// ---------------------------------------------------------------------------

TEST(SetupDialogLayout, FixedFrameCentredOnTheScreen) {
    // A main window off the centre: the dialog still centres on the screen.
    QWidget mainWindow;
    // Small and in a corner, so a dialog centred on its parent would end far from the centre of
    // the screen and fail the last check.
    mainWindow.setGeometry(10, 10, 120, 90);
    mainWindow.show();
    SetupDialog dialog(kStored, 1, &mainWindow);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Communication Setup");
    EXPECT_EQ(dialog.size(), QSize(203, 276));
    // Equal minimum and maximum sizes are how Qt expresses a fixed size.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()) << "not resizable";
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The flags are joined with "or", so any one of the three hints being set fails the check.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));
    const QRect screen = dialog.screen()->geometry();
    // QRect::center() gives whole pixels, so rounding can shift each axis by one; the sum over
    // both axes may therefore reach 2.
    EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// Each control inside what holds it and clear of its neighbours, each caption
// on the line of its list, to its left.
TEST(SetupDialogLayout, ControlsLieInsideApartAndBesideTheirCaptions) {
    // The dialog is not shown here, so the controls must already have their places once it is
    // constructed.
    SetupDialog dialog(kStored, 1);
    auto* panel = Find<QFrame>(&dialog, "panel");
    const std::vector<const char*> onPanel = {
        "portLabel", "baudLabel",   "dataBitsLabel", "parityLabel", "stopBitsLabel", "portBox",
        "baudBox",   "dataBitsBox", "parityBox",     "stopBitsBox", "keySoundBox"};
    const std::vector<const char*> onDialog = {"panel", "okButton", "cancelButton",
                                               "defaultButton"};
    for (const auto& [holder, names] :
         {std::pair<QWidget*, std::vector<const char*>>{panel, onPanel}, {&dialog, onDialog}}) {
        // A child's geometry counts from its parent's corner, as do both of these rectangles, so
        // they can be compared directly. For the panel the frame is left out: no control may lie
        // on its border.
        const QRect inside = holder == panel ? panel->contentsRect() : dialog.rect();
        // Starts afresh for each holder, since places inside different parents cannot be compared.
        // Each control is checked against those before it, which covers each pair once.
        std::vector<std::pair<const char*, QRect>> taken;
        for (const char* name : names) {
            SCOPED_TRACE(name);
            auto* control = Find<QWidget>(&dialog, name);
            // The places below mean something only if this is the parent they count from.
            EXPECT_EQ(control->parentWidget(), holder);
            EXPECT_TRUE(inside.contains(control->geometry()));
            for (const auto& [otherName, other] : taken)
                EXPECT_FALSE(control->geometry().intersects(other)) << "overlaps " << otherName;
            taken.push_back({name, control->geometry()});
        }
    }
    const std::pair<const char*, const char*> captions[] = {{"portLabel", "portBox"},
                                                            {"baudLabel", "baudBox"},
                                                            {"dataBitsLabel", "dataBitsBox"},
                                                            {"parityLabel", "parityBox"},
                                                            {"stopBitsLabel", "stopBitsBox"}};
    for (const auto& [captionName, listName] : captions) {
        SCOPED_TRACE(captionName);
        const QRect caption = Find<QWidget>(&dialog, captionName)->geometry();
        const QRect list = Find<QWidget>(&dialog, listName)->geometry();
        // Caption and list both sit on the panel, as checked above, so their places share one
        // origin.
        EXPECT_LT(caption.right(), list.left());
        // The caption's middle has to lie within the height of the list; the two need not have
        // equal heights or tops.
        EXPECT_GE(caption.center().y(), list.top());
        EXPECT_LE(caption.center().y(), list.bottom());
    }
}

// In the substituted font, bold where the dialog has it: no caption, button
// text or list entry is cut off.
TEST(SetupDialogLayout, TextsFitTheirBoxes) {
    SetupDialog dialog(kStored, 1);
    // Showing applies the style and the final fonts, which the measurements below depend on.
    dialog.show();
    for (const char* name :
         {"portLabel", "baudLabel", "dataBitsLabel", "parityLabel", "stopBitsLabel"}) {
        SCOPED_TRACE(name);
        auto* caption = Find<QLabel>(&dialog, name);
        const QFontMetrics metrics(caption->font());
        EXPECT_LE(metrics.horizontalAdvance(caption->text()), caption->width());
        // Ascent and descent are the height of the glyphs; the spacing between lines does not
        // matter for a single line.
        EXPECT_LE(metrics.ascent() + metrics.descent(), caption->height());
    }
    for (const char* name : {"okButton", "cancelButton", "defaultButton"}) {
        SCOPED_TRACE(name);
        auto* button = Button(dialog, name);
        QStyleOptionButton option;
        option.initFrom(button);
        // The style tells how much room is left for the text inside the button's border, which is
        // less than the button's width.
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The ampersand marks the shortcut letter and takes no room when drawn: "&OK" is measured
        // as "OK".
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(text), contents.width());
    }
    {
        QCheckBox* box = KeySoundBox(dialog);
        QStyleOptionButton option;
        option.initFrom(box);
        // This is the room beside the tick mark, not the width of the whole box.
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), contents.width());
    }
    for (const char* name : {"portBox", "baudBox", "dataBitsBox", "parityBox", "stopBitsBox"}) {
        QComboBox* list = List(dialog, name);
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        // The part that shows the current text, without the arrow button. Each entry has to fit in
        // it, since each can become the current one.
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(list->itemText(i)),
                      field.width())
                << name << ": " << list->itemText(i).toStdString();
    }
}

// The colours as drawn: a style that ignored the palette would lose them.
TEST(SetupDialogLayout, CaptionsAndButtonsDrawInTheirColours) {
    SetupDialog dialog(kStored, 1);
    dialog.show();
    const QColor navy(0, 0, 128);
    // The key sound box carries its own text, so it is held to the same navy and bold as the
    // captions.
    for (const char* name : {"portLabel", "baudLabel", "dataBitsLabel", "parityLabel",
                             "stopBitsLabel", "keySoundBox"}) {
        auto* caption = Find<QWidget>(&dialog, name);
        EXPECT_TRUE(DrawsColour(caption, navy)) << name;
        EXPECT_TRUE(caption->font().bold()) << name;
    }
    const std::pair<const char*, QColor> buttons[] = {{"okButton", QColor(255, 0, 0)},
                                                      {"cancelButton", QColor(0, 128, 0)},
                                                      {"defaultButton", QColor(0, 0, 255)}};
    for (const auto& [name, colour] : buttons) {
        QPushButton* button = Button(dialog, name);
        EXPECT_TRUE(DrawsColour(button, colour)) << name;
        EXPECT_TRUE(button->font().bold()) << name;
        // Qt makes push buttons in a dialog auto-default unless told otherwise, and Enter pressed
        // elsewhere would then press one of them. ModalLoopKeepsTimersAndKnowsNoDefaultButton
        // checks what follows from this.
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << name;
    }
    for (const char* name : {"portBox", "baudBox", "dataBitsBox", "parityBox", "stopBitsBox"})
        EXPECT_FALSE(List(dialog, name)->isEditable()) << name;
    // pixelSize() is -1 for a font set in points, so this also checks that the size was given in
    // pixels.
    EXPECT_EQ(dialog.font().pixelSize(), 11);
}

TEST(SetupDialogKeyboard, TabOrderStartsAtOk) {
    SetupDialog dialog(kStored, 1);
    dialog.show();
    // Qt reports a focus widget only for the active window. The test stops here if activation
    // fails, since the keys below would have no widget to go to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), Button(dialog, "okButton"));

    std::vector<QWidget*> expected;
    // Nine controls and then OK again: the last Tab has to wrap round to the start.
    for (const char* name : {"okButton", "cancelButton", "defaultButton", "portBox", "baudBox",
                             "dataBitsBox", "parityBox", "stopBitsBox", "keySoundBox", "okButton"})
        expected.push_back(Find<QWidget>(&dialog, name));
    std::vector<QWidget*> visited = {QApplication::focusWidget()};
    for (size_t i = 1; i < expected.size(); ++i) {
        // Each Tab goes to the widget that has the focus now, so the path is the one the dialog
        // itself sets and not the one expected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, expected);
}

// Each entry's tip says what --list-ports says of it: the device, what it is
// and the name opened. An entry in the program's directory wins; the other
// ports are this machine's.
TEST(SetupDialogPorts, PortEntriesTellTheirDevice) {
    // This dialog is given no folder, so the link has to lie in the program's real directory to be
    // found.
    const std::filesystem::path link = std::filesystem::path(AppDir()) / "COM8";
    // Clears a link left by an interrupted run, as create_symlink throws if the name exists.
    // Removing a link leaves its target alone.
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/null", link);
    SetupDialog dialog(kStored, 1);
    // The tips are read below, after the link has gone, so they must have been made during
    // construction. Taking it away at once keeps COM8 from turning up for the tests that follow.
    std::filesystem::remove(link);

    QComboBox* ports = List(dialog, "portBox");
    // Rows count from 0 and ports from 1, so COM 8 is row 7.
    EXPECT_EQ(
        ports->itemData(7, Qt::ToolTipRole).toString(),
        "/dev/null - Set up by hand (opened as " + QString::fromStdString(link.string()) + ")");
    // What is plugged in differs between machines, so the expected tips for the other seven ports
    // are computed from the present ports and not written out.
    const std::vector<SerialPort> present = SerialPortsPresent();
    for (int port = 1; port <= 7; ++port)
        EXPECT_EQ(ports->itemData(port - 1, Qt::ToolTipRole).toString().toStdString(),
                  PortSummary(PortFor(port, AppDir(), present)))
            << "COM" << port;
}

// Shown modally, as the Config button does it: the main window's timers go
// on, Escape and Enter on a list do nothing, Enter on a button presses it.
TEST(SetupDialogKeyboard, ModalLoopKeepsTimersAndKnowsNoDefaultButton) {
    int ticks = 0;
    QTimer mainTimer;
    QObject::connect(&mainTimer, &QTimer::timeout, [&] { ++ticks; });
    mainTimer.start(10);

    SetupDialog dialog(kStored, 1);
    bool openAfterEscape = false;
    bool openAfterEnterOnList = false;
    bool closedByEnterOnButton = false;
    int ticksWhileOpen = 0;
    // Armed before exec(), which does not return until the dialog closes, so this runs inside the
    // modal loop. The locals it refers to are still alive then.
    QTimer::singleShot(200, [&] {
        ticksWhileOpen = ticks;
        // Makes a wrongly pressed OK visible: it would leave port 6 and 300 baud instead of the
        // stored 1 and 9600.
        ChooseOtherValues(dialog);
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Escape);
        openAfterEscape = dialog.isVisible();
        QComboBox* baud = List(dialog, "baudBox");
        baud->setFocus();
        QTest::keyClick(baud, Qt::Key_Escape);
        QTest::keyClick(baud, Qt::Key_Return);
        // The keypad's Enter is a key of its own to Qt, so both are tried.
        QTest::keyClick(baud, Qt::Key_Enter, Qt::KeypadModifier);
        openAfterEnterOnList = dialog.isVisible();
        QPushButton* cancel = Button(dialog, "cancelButton");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        closedByEnterOnButton = !dialog.isVisible();
    });
    // A guard, should the keys above fail to close it.
    QTimer::singleShot(5000, &dialog, [&] { dialog.close(); });
    // Returns once Cancel has closed the dialog, with the flags above filled in. The guard timer
    // has the dialog as its context, so it goes with it and cannot fire later.
    dialog.exec();

    // At 10 ms a tick, about 20 are due in the 200 ms before the count is taken; asking for 5
    // leaves room for a slow machine.
    EXPECT_GE(ticksWhileOpen, 5);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterEnterOnList);
    EXPECT_TRUE(closedByEnterOnButton);
    // Enter pressed Cancel, not OK: none of the choices was taken over.
    EXPECT_EQ(dialog.PortInUse(), 1u);
    EXPECT_EQ(dialog.Settings(), kStored);
}

// ---------------------------------------------------------------------------
// The port list's right-click menu, worked as the user works it: the menu,
// then the box it opens for the address, then the error box if any. Each of
// them runs its own event loop; the user's hand acts from inside it.

// Acts on the menu or modal window of kind W once it is up, from inside its
// event loop. The watch is the caller's: it is active until it has acted,
// and ends when deleted. One that waits
// in vain for long is a failure, and whatever is up by then is closed, so
// that the test ends instead of waiting for a hand.
template <class W>
QPointer<QTimer> WhenUp(std::function<void(W*)> act, const char* what) {
    auto* poll = new QTimer;
    // Shared because the lambda below outlives this function and keeps its own copy of the
    // pointer.
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, [poll, waited, act, what] {
        // A menu is a popup while the boxes are modal windows, and Qt tracks the two separately.
        // The popup comes first, as it lies on top of any modal window.
        QWidget* up = QApplication::activePopupWidget();
        if (!up) up = QApplication::activeModalWidget();
        W* window = qobject_cast<W*>(up);
        // Nothing up yet, or something of another kind: try again at the next tick, until 5
        // seconds have passed.
        if (!window && waited->elapsed() < 5000) return;
        // deleteLater() and not delete, because the lambda now running belongs to this timer. The
        // timer is stopped before acting, since act may start event loops in which it must not act
        // again; a stopped timer also tells UseMenu that the watch is done.
        poll->deleteLater();
        poll->stop();
        if (window) {
            act(window);
            return;
        }
        ADD_FAILURE() << "no " << what << " came up";
        if (up) up->close();
    });
    poll->start(10);
    // The caller holds it in a QPointer, which turns null once the timer has deleted itself.
    return poll;
}

// A right click on the port list, as the system delivers it.
void RightClick(QComboBox* ports) {
    const QPoint at(10, 10);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, ports->mapToGlobal(at));
    // Delivered at once rather than queued, so the call returns only after the menu and the boxes
    // it opened have gone.
    QApplication::sendEvent(ports, &click);
}

struct MenuSeen {
    // Entry i and enabled[i] belong together, in the order of the menu.
    QStringList entries;
    std::vector<bool> enabled;
    QString prefilled;  // the address box's text as it opened
    QString label;
    QString error;  // the error box's text, if one came up
    // The address box as it came up again after a text that is no address
    // (then left with Cancel).
    QString againPrefilled;
    QString againLabel;
};

// Right-clicks the port list and picks entry (0 the address, 1 the serial
// port, -1 none: the menu is left with Escape); in the address box it types
// typed and presses OK, or Cancel when typed is null. With refused, the box
// is to come up again, and is left with Cancel.
MenuSeen UseMenu(SetupDialog& dialog, int entry, const QString& typed = QString(),
                 bool refused = false) {
    // The callbacks below write into this local by reference.
    MenuSeen seen;
    // Declared out here because the menu callback sets it but the end of the function has to clear
    // it away.
    QPointer<QTimer> errorWatch;
    const QPointer<QTimer> menuWatch = WhenUp<QMenu>(
        [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                seen.entries << action->text();
                seen.enabled.push_back(action->isEnabled());
            }
            if (entry < 0) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            // Each watch is armed before the key that triggers the entry, because that key press
            // may not come back until the boxes have been dealt with.
            if (entry == 0)
                WhenUp<QInputDialog>(
                    [&](QInputDialog* box) {
                        seen.prefilled = box->textValue();
                        seen.label = box->labelText();
                        // Null and empty differ here: only a null string means Cancel.
                        if (typed.isNull()) {
                            box->reject();
                            return;
                        }
                        QLineEdit* line = box->findChild<QLineEdit*>();
                        line->selectAll();
                        QTest::keyClicks(line, typed);
                        if (refused)
                            WhenUp<QInputDialog>(
                                [&](QInputDialog* again) {
                                    seen.againPrefilled = again->textValue();
                                    seen.againLabel = again->labelText();
                                    again->reject();
                                },
                                "address box again");
                        // Follows the arming of the second watch with no turn of the event loop
                        // between, so that watch cannot take this box, still open, for the one
                        // that comes after it.
                        box->accept();
                    },
                    "address box");
            // Armed for the serial port entry as well, since an error box left unanswered would
            // block the test.
            errorWatch = WhenUp<QMessageBox>(
                [&](QMessageBox* box) {
                    seen.error = box->text();
                    box->accept();
                },
                "error box");
            menu->setActiveAction(menu->actions().at(entry));
            QTest::keyClick(menu, Qt::Key_Return);
        },
        "port menu");
    // The menu, the address box and the error box each run their own loop
    // inside this call: by its end all that came up has gone again.
    RightClick(List(dialog, "portBox"));
    // Still active means the watch has not acted, so the right click opened no menu. It is deleted
    // so that it cannot seize a menu opened later.
    if (menuWatch && menuWatch->isActive()) {
        ADD_FAILURE() << "no port menu came up";
        delete menuWatch.data();
    }
    // The usual outcome, as most uses bring no error box. Left running, the watch would report a
    // failure after 5 seconds or write into a result already returned.
    if (errorWatch && errorWatch->isActive()) delete errorWatch.data();
    return seen;
}

// Gives an empty string for a missing entry as well as for an empty one. Callers that must tell
// them apart use QFile::exists.
QString EntryText(const QTemporaryDir& dir, int port) {
    QFile entry(dir.filePath(QStringLiteral("COM%1").arg(port)));
    return entry.open(QIODevice::ReadOnly) ? QString::fromUtf8(entry.readAll()) : QString();
}

QString Tip(const SetupDialog& dialog, int port) {
    return List(dialog, "portBox")->itemData(port - 1, Qt::ToolTipRole).toString();
}

// The menu acts on the port the list shows: it points it at an address,
// which the entry file and the port's tip then carry, offers the address
// when asked again, and points the port back at its serial port.
TEST(SetupDialogNetworkMenu, SetsAndClearsTheShownPortsEntry) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The port in use is 1 while the list is set to COM 5 below, so the checks can tell which of
    // the two the menu acts on.
    SetupDialog dialog(kStored, 1, nullptr, folder);
    dialog.show();
    Pick(List(dialog, "portBox"), "COM 5");
    // This text depends on the machine, so it is kept to compare with once the entry is gone.
    const QString serialTip = Tip(dialog, 5);

    MenuSeen seen = UseMenu(dialog, 0, QStringLiteral("rfc2217://127.0.0.1:4001"));
    EXPECT_EQ(seen.entries, QStringList({"Network address for COM 5...", "Serial port for COM 5"}));
    // There is no entry for COM 5 yet, so there is nothing to point back and the second choice is
    // greyed out. Once the address is set it becomes available.
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(seen.prefilled, "rfc2217://");
    EXPECT_TRUE(seen.label.contains("rfc2217://host:port or socket://host:port"))
        << seen.label.toStdString();
    EXPECT_EQ(seen.error, "");
    EXPECT_EQ(EntryText(dir, 5), "rfc2217://127.0.0.1:4001\n");
    EXPECT_EQ(Tip(dialog, 5),
              "rfc2217://127.0.0.1:4001 - Network port (set in " + dir.filePath("COM5") + ")");
    // COM 1 is the port in use, but not the one shown, so it must have no entry.
    EXPECT_EQ(EntryText(dir, 1), "");

    // Asked again, it offers the address set; taken back, nothing changes.
    seen = UseMenu(dialog, 0, QString());
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, true}));
    EXPECT_EQ(seen.prefilled, "rfc2217://127.0.0.1:4001");
    EXPECT_EQ(EntryText(dir, 5), "rfc2217://127.0.0.1:4001\n");
    seen = UseMenu(dialog, -1);
    EXPECT_EQ(EntryText(dir, 5), "rfc2217://127.0.0.1:4001\n");

    seen = UseMenu(dialog, 1);
    EXPECT_EQ(seen.error, "");
    EXPECT_FALSE(QFile::exists(dir.filePath("COM5")));
    EXPECT_EQ(Tip(dialog, 5), serialTip);
    // The menu changes entries only: the settings and the port in use are
    // the dialog's own business.
    dialog.reject();
    // COM 5 is still chosen in the list, but rejecting the dialog takes that choice back along
    // with the rest.
    EXPECT_EQ(dialog.PortInUse(), 1u);
    EXPECT_EQ(dialog.Settings(), kStored);
}

struct TypedCase {
    const char* name;
    const char* before;  // the entry file's text beforehand; null: none
    // With this set the entry file is a symbolic link, and the test checks its target instead of
    // entryAfter.
    bool byHand;         // the entry is a link to a device instead
    const char* typed;
    const char* entryAfter;  // null: no entry file
    const char* error;       // part of the error box's text; null: no box
    // Part of the reason the address box comes back with, the text typed
    // still in it; null: it does not come back.
    const char* refusal = nullptr;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class SetupDialogTypedAddress : public ::testing::TestWithParam<TypedCase> {};

// What the user types: an address is written as it reads, blanks trimmed; a
// text that is none comes back in the address box with the reason, and
// leaves the entry as it was.
TEST_P(SetupDialogTypedAddress, WrittenOrNamed) {
    const TypedCase& c = GetParam();
    QTemporaryDir dir;
    if (c.before) {
        QFile entry(dir.filePath("COM2"));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(c.before);
    }
    // The new link COM2 points at the device, as someone would set it up from a shell.
    if (c.byHand) ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), dir.filePath("COM2")));
    // The port in use is 2, so the list already shows COM 2 and nothing has to be picked.
    SetupDialog dialog(kStored, 2, nullptr, dir.path().toStdString());
    dialog.show();
    const MenuSeen seen = UseMenu(dialog, 0, QString::fromUtf8(c.typed), c.refusal != nullptr);
    if (c.refusal) {
        // The text must come back exactly as typed, so that the user can mend it and need not type
        // it again.
        EXPECT_EQ(seen.againPrefilled, QString::fromUtf8(c.typed));
        EXPECT_TRUE(seen.againLabel.contains(QString::fromUtf8(c.refusal)))
            << seen.againLabel.toStdString();
    }
    // A link must still point at its device afterwards: an address may neither replace it nor be
    // written through it. For the other cases a null entryAfter means that no file may have been
    // made.
    if (c.byHand)
        EXPECT_EQ(QFileInfo(dir.filePath("COM2")).symLinkTarget(), "/dev/null");
    else if (c.entryAfter)
        EXPECT_EQ(EntryText(dir, 2), c.entryAfter);
    else
        EXPECT_FALSE(QFile::exists(dir.filePath("COM2")));
    if (c.error)
        EXPECT_TRUE(seen.error.contains(QString::fromUtf8(c.error))) << seen.error.toStdString();
    else
        EXPECT_EQ(seen.error, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetupDialogTypedAddress,
    ::testing::Values(TypedCase{"SocketIpv6", nullptr, false, "socket://[::1]:7000",
                                "socket://[::1]:7000\n", nullptr},
                      TypedCase{"BlanksTrimmed", nullptr, false, "  rfc2217://plc-gw.local:4001 ",
                                "rfc2217://plc-gw.local:4001\n", nullptr},
                      TypedCase{"ReplacesAnAddress", "socket://10.0.0.9:4001\n", false,
                                "rfc2217://10.0.0.9:4002", "rfc2217://10.0.0.9:4002\n", nullptr},
                      TypedCase{"OtherScheme", nullptr, false, "telnet://10.0.0.9:23", nullptr,
                                nullptr, "\"telnet://10.0.0.9:23\" is no network address"},
                      TypedCase{"NoPort", "socket://10.0.0.9:4001\n", false, "rfc2217://10.0.0.9",
                                "socket://10.0.0.9:4001\n", nullptr, "is no network address"},
                      TypedCase{"LinkSetUpByHand", nullptr, true, "rfc2217://10.0.0.9:4001",
                                nullptr, "is set up by hand"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before any test runs, as no widget can exist without it, and alive until the last has
    // finished. It takes Qt's own options out of argv and leaves the rest to GoogleTest.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
