#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "panel/setup_dialog.h"
#include "platform/executable_dir.h"

using namespace vantiro;

namespace {

// What the controls show once the dialog is up.
struct Shown {
    const char* port;
    const char* baud;
    const char* dataBits;
    const char* parity;
    const char* stopBits;
    bool keySound;
};

void ExpectShows(const SetupDialog& dialog, const Shown& shown) {
    EXPECT_EQ(dialog.ComboBox1->currentText(), shown.port);
    EXPECT_EQ(dialog.ComboBox2->currentText(), shown.baud);
    EXPECT_EQ(dialog.ComboBox5->currentText(), shown.dataBits);
    EXPECT_EQ(dialog.ComboBox3->currentText(), shown.parity);
    EXPECT_EQ(dialog.ComboBox4->currentText(), shown.stopBits);
    EXPECT_EQ(dialog.CheckBox1->isChecked(), shown.keySound);
}

void Click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}
void Ok(SetupDialog& d) {
    Click(d.BitBtn3);
}
void Cancel(SetupDialog& d) {
    Click(d.BitBtn2);
}
void Pick(QComboBox* list, const char* entry) {
    const int index = list->findText(entry);
    ASSERT_GE(index, 0) << entry;
    list->setCurrentIndex(index);
}
// Choices the user makes and then takes back or confirms.
void ChooseOtherValues(SetupDialog& d) {
    Pick(d.ComboBox1, "COM 6");
    Pick(d.ComboBox2, "300 Bps");
    Pick(d.ComboBox5, "5");
    Pick(d.ComboBox3, "EVEN");
    d.CheckBox1->setChecked(!d.CheckBox1->isChecked());
}

// The main window's copies, as the dialog edits them.
class SetupDialogTest : public ::testing::Test {
protected:
    SetupDialog* Make(QWidget* parent = nullptr) {
        return new SetupDialog(
            saved, active, portOpen, [this] { ++closePortCalls; }, parent);
    }
    static void DeleteClosedDialogs() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SettingsRecord saved{1, 9600, 0, 8, 2, 0};
    LineSettings active{1, 9600, 0, 8, 2};
    int32_t portOpen = 1;
    int closePortCalls = 0;
};

// ---------------------------------------------------------------------------

struct DialogCase {
    const char* name;
    SettingsRecord saved;
    LineSettings active;
    int32_t portOpen;
    Shown shown;
    std::function<void(SetupDialog&)> act;  // ends by closing the dialog
    SettingsRecord savedAfter;
    LineSettings activeAfter;
    int closePortCalls;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogSession : public SetupDialogTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogSession, CorrectsShowsAndTakesOver) {
    const DialogCase& c = GetParam();
    saved = c.saved;
    active = c.active;
    portOpen = c.portOpen;

    QPointer<SetupDialog> dialog = Make();
    dialog->show();
    ExpectShows(*dialog, c.shown);
    c.act(*dialog);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(saved, c.savedAfter);
    EXPECT_EQ(active, c.activeAfter);
    EXPECT_EQ(closePortCalls, c.closePortCalls);
    DeleteClosedDialogs();
    EXPECT_TRUE(dialog.isNull()) << "a closed dialog frees itself";
    delete dialog.data();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogSession,
    ::testing::Values(DialogCase{"StoredBaud56000StaysFixedWhenCancelled",
                                 {1, 56000, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"Parity3ShowsNone",
                                 {1, 9600, 3, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"NegativeParityAndDataBitsCountAsTooLarge",
                                 {1, 9600, 0xFFFFFFFF, 0xFFFFFFF8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"DataBits4Shows8",
                                 {1, 9600, 0, 4, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"KeySound2ShowsTickedAndOkStores1",
                                 {1, 9600, 0, 8, 2, 2},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", true},
                                 Ok,
                                 {1, 9600, 0, 8, 2, 1},
                                 {1, 9600, 0, 8, 2},
                                 1},
                      DialogCase{"UntickedKeySoundOkStores0",
                                 {1, 9600, 0, 8, 2, 1},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", true},
                                 [](SetupDialog& d) {
                                     Click(d.CheckBox1);
                                     Ok(d);
                                 },
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1},
                      DialogCase{"StoredStopBits1Becomes2",
                                 {1, 9600, 0, 8, 1, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"ShowsThePortInUseNotTheStoredOne",
                                 {1, 9600, 0, 8, 1, 0},
                                 {3, 19200, 1, 8, 2},
                                 1,
                                 {"COM 3", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {3, 9600, 0, 8, 2, 0},
                                 {3, 19200, 1, 8, 2},
                                 0},
                      DialogCase{"PortInUseZeroBecomes1",
                                 {4, 9600, 0, 8, 2, 0},
                                 {0, 9600, 0, 8, 2},
                                 0,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"PortInUseNineBecomes1",
                                 {4, 9600, 0, 8, 2, 0},
                                 {9, 9600, 0, 8, 2},
                                 0,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 Cancel,
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"PickingOneStopBitSnapsBack",
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     d.ComboBox4->setFocus();
                                     QTest::keyClick(d.ComboBox4, Qt::Key_Up);
                                     EXPECT_EQ(d.ComboBox4->currentText(), "2 Bit");
                                     d.ComboBox4->setCurrentIndex(0);
                                     EXPECT_EQ(d.ComboBox4->currentText(), "2 Bit");
                                     Ok(d);
                                 },
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1},
                      DialogCase{
                          "DefaultThenCancelKeepsPortAndKeySound",
                          {3, 19200, 2, 7, 2, 1},
                          {3, 38400, 1, 7, 2},
                          1,
                          {"COM 3", "19200 Bps", "7", "EVEN", "2 Bit", true},
                          [](SetupDialog& d) {
                              ChooseOtherValues(d);
                              Click(d.BitBtn1);
                              EXPECT_TRUE(d.isVisible()) << "Default leaves the dialog open";
                              ExpectShows(d, {"COM 3", "9600 Bps", "8", "None", "2 Bit", true});
                              Cancel(d);
                          },
                          {3, 9600, 0, 8, 2, 1},
                          {3, 38400, 1, 7, 2},
                          0},
                      DialogCase{"CloseBoxTakesNothingOver",
                                 {2, 4800, 1, 7, 2, 0},
                                 {2, 4800, 1, 7, 2},
                                 1,
                                 {"COM 2", "4800 Bps", "7", "ODD", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     ChooseOtherValues(d);
                                     d.close();
                                 },
                                 {2, 4800, 1, 7, 2, 0},
                                 {2, 4800, 1, 7, 2},
                                 0},
                      DialogCase{"OkWithCom5And19200ClosesTheOpenPort",
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 1,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     Pick(d.ComboBox1, "COM 5");
                                     Pick(d.ComboBox2, "19200 Bps");
                                     Ok(d);
                                 },
                                 {5, 19200, 0, 8, 2, 0},
                                 {5, 9600, 0, 8, 2},
                                 1},
                      DialogCase{"OkWithCom5And19200LeavesAClosedPortAlone",
                                 {1, 9600, 0, 8, 2, 0},
                                 {1, 9600, 0, 8, 2},
                                 0,
                                 {"COM 1", "9600 Bps", "8", "None", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     Pick(d.ComboBox1, "COM 5");
                                     Pick(d.ComboBox2, "19200 Bps");
                                     Ok(d);
                                 },
                                 {5, 19200, 0, 8, 2, 0},
                                 {5, 9600, 0, 8, 2},
                                 0},
                      DialogCase{"OkTakesEveryChoiceOver",
                                 {2, 4800, 1, 7, 2, 0},
                                 {2, 4800, 1, 7, 2},
                                 1,
                                 {"COM 2", "4800 Bps", "7", "ODD", "2 Bit", false},
                                 [](SetupDialog& d) {
                                     ChooseOtherValues(d);
                                     Ok(d);
                                 },
                                 {6, 300, 2, 5, 2, 1},
                                 {6, 4800, 1, 7, 2},
                                 1}),
    [](const auto& info) { return info.param.name; });

// Every entry stands for its value both ways: shown for the stored value, and
// stored again by "&OK".
TEST_F(SetupDialogTest, EveryEntryRoundTrips) {
    struct Entry {
        uint32_t SettingsRecord::*field;
        uint32_t value;
        QComboBox* SetupDialog::*list;
        QString text;
    };
    std::vector<Entry> entries;
    for (uint32_t rate : kTableBauds)
        entries.push_back(
            {&SettingsRecord::baud, rate, &SetupDialog::ComboBox2, QString("%1 Bps").arg(rate)});
    for (uint32_t bits = 5; bits <= 8; ++bits)
        entries.push_back(
            {&SettingsRecord::byteSize, bits, &SetupDialog::ComboBox5, QString::number(bits)});
    const char* parities[] = {"None", "ODD", "EVEN"};
    for (uint32_t parity = 0; parity <= 2; ++parity)
        entries.push_back(
            {&SettingsRecord::parity, parity, &SetupDialog::ComboBox3, parities[parity]});

    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.text.toStdString());
        saved = {1, 9600, 0, 8, 2, 0};
        saved.*entry.field = entry.value;
        QPointer<SetupDialog> dialog = Make();
        dialog->show();
        EXPECT_EQ(((*dialog).*entry.list)->currentText(), entry.text);
        saved.*entry.field = 0;
        Ok(*dialog);
        EXPECT_EQ(saved.*entry.field, entry.value);
        DeleteClosedDialogs();
    }

    for (uint32_t port = 1; port <= 8; ++port) {
        active.port = port;
        QPointer<SetupDialog> dialog = Make();
        dialog->show();
        EXPECT_EQ(dialog->ComboBox1->currentText(), QString("COM %1").arg(port));
        active.port = 0;
        Ok(*dialog);
        EXPECT_EQ(active.port, port);
        EXPECT_EQ(saved.port, port);
        DeleteClosedDialogs();
    }
}

TEST_F(SetupDialogTest, EveryShowingRereadsTheSettings) {
    std::unique_ptr<SetupDialog> dialog(Make());
    dialog->show();
    dialog->hide();
    saved.baud = 57600;
    active.port = 7;
    dialog->show();
    ExpectShows(*dialog, {"COM 7", "57600 Bps", "8", "None", "2 Bit", false});
}

// ---------------------------------------------------------------------------

TEST_F(SetupDialogTest, FrameAndLayout) {
    // A main window off the centre: the dialog still centres on the screen.
    QWidget mainWindow;
    mainWindow.setGeometry(10, 10, 120, 90);
    mainWindow.show();
    std::unique_ptr<SetupDialog> dialog(Make(&mainWindow));
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), "Communication Setup");
    EXPECT_EQ(dialog->size(), QSize(203, 276));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "not resizable";
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowContextHelpButtonHint));

    const struct {
        QWidget* widget;
        QWidget* on;
        QRect geometry;
    } controls[] = {
        {dialog->Panel1, dialog.get(), {8, 8, 185, 217}},
        {dialog->Label4, dialog->Panel1, {16, 24, 52, 13}},
        {dialog->Label8, dialog->Panel1, {16, 152, 42, 13}},
        {dialog->ComboBox1, dialog->Panel1, {72, 20, 65, 21}},
        {dialog->ComboBox2, dialog->Panel1, {72, 52, 97, 21}},
        {dialog->ComboBox5, dialog->Panel1, {72, 84, 41, 21}},
        {dialog->ComboBox4, dialog->Panel1, {72, 148, 49, 21}},
        {dialog->CheckBox1, dialog->Panel1, {14, 184, 161, 17}},
        {dialog->BitBtn3, dialog.get(), {136, 241, 57, 25}},
        {dialog->BitBtn2, dialog.get(), {72, 241, 57, 25}},
        {dialog->BitBtn1, dialog.get(), {8, 241, 57, 25}},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.widget->metaObject()->className());
        EXPECT_EQ(control.widget->parentWidget(), control.on);
        EXPECT_EQ(control.widget->geometry(), control.geometry);
    }

    const QRect screen = dialog->screen()->geometry();
    EXPECT_LE((dialog->frameGeometry().center() - screen.center()).manhattanLength(), 2)
        << "centred on the screen";
}

TEST_F(SetupDialogTest, ColoursAndBoldTexts) {
    std::unique_ptr<SetupDialog> dialog(Make());
    const QColor navy(0, 0, 128);
    for (QWidget* w :
         {static_cast<QWidget*>(dialog->Label3), static_cast<QWidget*>(dialog->Label4),
          static_cast<QWidget*>(dialog->Label6), static_cast<QWidget*>(dialog->Label7),
          static_cast<QWidget*>(dialog->Label8), static_cast<QWidget*>(dialog->CheckBox1)}) {
        EXPECT_EQ(w->palette().color(QPalette::WindowText), navy);
        EXPECT_TRUE(w->font().bold());
    }
    const std::pair<QPushButton*, QColor> buttons[] = {{dialog->BitBtn3, QColor(255, 0, 0)},
                                                       {dialog->BitBtn2, QColor(0, 128, 0)},
                                                       {dialog->BitBtn1, QColor(0, 0, 255)}};
    for (const auto& [button, colour] : buttons) {
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), colour);
        EXPECT_TRUE(button->font().bold());
        EXPECT_FALSE(button->isDefault() || button->autoDefault());
    }
    for (QComboBox* list : {dialog->ComboBox1, dialog->ComboBox2, dialog->ComboBox3,
                            dialog->ComboBox4, dialog->ComboBox5})
        EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(dialog->font().pixelSize(), 11);
}

TEST_F(SetupDialogTest, TabOrderStartsAtOk) {
    std::unique_ptr<SetupDialog> dialog(Make());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), dialog->BitBtn3);

    const std::vector<QWidget*> expected = {dialog->BitBtn3,   dialog->BitBtn2,   dialog->BitBtn1,
                                            dialog->ComboBox1, dialog->ComboBox2, dialog->ComboBox5,
                                            dialog->ComboBox3, dialog->ComboBox4, dialog->CheckBox1,
                                            dialog->BitBtn3};
    std::vector<QWidget*> visited = {QApplication::focusWidget()};
    for (size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(SetupDialogTest, PortEntriesTellTheirDevice) {
    const std::filesystem::path link = std::filesystem::path(ExecutableDir()) / "COM8";
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/null", link);
    std::unique_ptr<SetupDialog> dialog(Make());
    std::filesystem::remove(link);

    EXPECT_EQ(dialog->ComboBox1->itemData(7, Qt::ToolTipRole).toString(),
              QString::fromStdString(link.string()) + " -> /dev/null");
    EXPECT_EQ(dialog->ComboBox1->itemData(1, Qt::ToolTipRole).toString(), "/dev/ttyS1");
}

// Shown modally, as the Config button does it: the main window's timers go
// on, Escape and Enter on a list do nothing, Enter on a button presses it.
TEST_F(SetupDialogTest, ModalLoopKeepsTimersAndKnowsNoDefaultButton) {
    int ticks = 0;
    QTimer mainTimer;
    QObject::connect(&mainTimer, &QTimer::timeout, [&] { ++ticks; });
    mainTimer.start(10);

    QPointer<SetupDialog> dialog = Make();
    bool openAfterEscape = false;
    bool openAfterEnterOnList = false;
    bool closedByEnterOnButton = false;
    int ticksWhileOpen = 0;
    QTimer::singleShot(200, [&] {
        ticksWhileOpen = ticks;
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        openAfterEscape = dialog->isVisible();
        dialog->ComboBox2->setFocus();
        QTest::keyClick(dialog->ComboBox2, Qt::Key_Escape);
        QTest::keyClick(dialog->ComboBox2, Qt::Key_Return);
        QTest::keyClick(dialog->ComboBox2, Qt::Key_Enter, Qt::KeypadModifier);
        openAfterEnterOnList = dialog->isVisible();
        dialog->BitBtn2->setFocus();
        QTest::keyClick(dialog->BitBtn2, Qt::Key_Return);
        closedByEnterOnButton = dialog && !dialog->isVisible();
    });
    // A guard, should the keys above fail to close it.
    QTimer::singleShot(5000, [&] {
        if (dialog) dialog->close();
    });
    dialog->exec();

    EXPECT_GE(ticksWhileOpen, 5);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterEnterOnList);
    EXPECT_TRUE(closedByEnterOnButton);
    EXPECT_EQ(closePortCalls, 0) << "Enter pressed Cancel, not OK";
    EXPECT_EQ(saved, (SettingsRecord{1, 9600, 0, 8, 2, 0}));
    DeleteClosedDialogs();
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
