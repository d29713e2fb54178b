#include "panel/setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <iterator>

#include "panel/ui_fonts.h"
#include "platform/port_path.h"

namespace vantiro {
namespace {

constexpr int kPortCount = 8;
constexpr int kStopBitsTwo = 1;  // entry "2 Bit" of the stop-bit list

void PaintBoldText(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

QLabel* MakeLabel(QWidget* panel, const char* text, const QRect& geometry) {
    auto* label = new QLabel(text, panel);
    label->setGeometry(geometry);
    PaintBoldText(label, QPalette::WindowText, QColor(0, 0, 128));
    return label;
}

QComboBox* MakeList(QWidget* panel, const QStringList& entries, const QRect& geometry,
                    int selected) {
    auto* list = new QComboBox(panel);
    list->setEditable(false);
    list->addItems(entries);
    list->setGeometry(geometry);
    list->setCurrentIndex(selected);
    return list;
}

QPushButton* MakeButton(QWidget* dialog, const char* text, const QRect& geometry,
                        const QColor& colour) {
    auto* button = new QPushButton(text, dialog);
    button->setGeometry(geometry);
    // Neither default nor auto-default: Enter must not press a button that
    // does not have the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    PaintBoldText(button, QPalette::ButtonText, colour);
    return button;
}

// Two lowered bevels with a 4 px border between them: the panel's own frame
// is the outer one, a frame laid beneath the controls the inner one.
QFrame* MakeDoubleBevelPanel(QWidget* dialog, const QRect& geometry) {
    auto* panel = new QFrame(dialog);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(geometry);
    auto* inner = new QFrame(panel);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(1);
    inner->setGeometry(5, 5, geometry.width() - 10, geometry.height() - 10);
    return panel;
}

QStringList PortEntries() {
    QStringList entries;
    for (int port = 1; port <= kPortCount; ++port) entries << QString("COM %1").arg(port);
    return entries;
}

QStringList BaudEntries() {
    QStringList entries;
    for (uint32_t rate : kTableBauds) entries << QString("%1 Bps").arg(rate);
    return entries;
}

int BaudEntry(uint32_t baud) {
    const auto* rate = std::find(std::begin(kTableBauds), std::end(kTableBauds), baud);
    return rate == std::end(kTableBauds) ? -1 : static_cast<int>(rate - std::begin(kTableBauds));
}

#ifndef Q_OS_WIN
// "COM n" is only a name here; the tip says which device it opens.
QString PortToolTip(int port) {
    const QString device = QString::fromStdString(PortDevicePath(port));
    const QFileInfo info(device);
    if (info.isSymLink()) return device + " -> " + info.symLinkTarget();
    return device;
}
#endif

}  // namespace

SetupDialog::SetupDialog(SettingsRecord& savedSettings, LineSettings& activeSettings,
                         const int32_t& portOpen, std::function<void()> closePort, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      savedSettings(savedSettings),
      activeSettings(activeSettings),
      portOpen(portOpen),
      closePort(std::move(closePort)) {
    setWindowTitle("Communication Setup");
    setFixedSize(203, 276);
    setFont(ClassicUiFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    // Created in tab order, so that the focus chain starts at "&OK".
    BitBtn3 = MakeButton(this, "&OK", QRect(136, 241, 57, 25), QColor(255, 0, 0));
    BitBtn2 = MakeButton(this, "&Cancel", QRect(72, 241, 57, 25), QColor(0, 128, 0));
    BitBtn1 = MakeButton(this, "&Default", QRect(8, 241, 57, 25), QColor(0, 0, 255));

    Panel1 = MakeDoubleBevelPanel(this, QRect(8, 8, 185, 217));
    Label4 = MakeLabel(Panel1, "Com Port", QRect(16, 24, 52, 13));
    Label3 = MakeLabel(Panel1, "Baud", QRect(16, 56, 30, 13));
    Label7 = MakeLabel(Panel1, "DataBit", QRect(16, 88, 43, 13));
    Label6 = MakeLabel(Panel1, "Parity", QRect(16, 120, 33, 13));
    Label8 = MakeLabel(Panel1, "StopBit", QRect(16, 152, 42, 13));
    ComboBox1 = MakeList(Panel1, PortEntries(), QRect(72, 20, 65, 21), 0);
    ComboBox2 = MakeList(Panel1, BaudEntries(), QRect(72, 52, 97, 21), 5);
    ComboBox5 = MakeList(Panel1, {"5", "6", "7", "8"}, QRect(72, 84, 41, 21), 3);
    ComboBox3 = MakeList(Panel1, {"None", "ODD", "EVEN"}, QRect(72, 116, 65, 21), 0);
    ComboBox4 = MakeList(Panel1, {"1 Bit", "2 Bit"}, QRect(72, 148, 49, 21), kStopBitsTwo);
    CheckBox1 = new QCheckBox("Open System Key Sound", Panel1);
    CheckBox1->setGeometry(14, 184, 161, 17);
    CheckBox1->setChecked(true);
    PaintBoldText(CheckBox1, QPalette::WindowText, QColor(0, 0, 128));

    QWidget* const tabOrder[] = {BitBtn3,   BitBtn2,   BitBtn1,   ComboBox1, ComboBox2,
                                 ComboBox5, ComboBox3, ComboBox4, CheckBox1};
    for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

#ifndef Q_OS_WIN
    for (int port = 1; port <= kPortCount; ++port)
        ComboBox1->setItemData(port - 1, PortToolTip(port), Qt::ToolTipRole);
#endif

    connect(BitBtn1, &QPushButton::clicked, this, &SetupDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SetupDialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &SetupDialog::BitBtn3Click);
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, &SetupDialog::ComboBox4Change);
}

void SetupDialog::FormShow() {
    // The port list shows the port in use, not the stored one.
    if (activeSettings.port < 1 || activeSettings.port > kPortCount) activeSettings.port = 1;
    savedSettings.port = activeSettings.port;
    ComboBox1->setCurrentIndex(static_cast<int>(activeSettings.port - 1));

    if (BaudEntry(savedSettings.baud) < 0) savedSettings.baud = 9600;
    ComboBox2->setCurrentIndex(BaudEntry(savedSettings.baud));

    if (savedSettings.parity > 2) savedSettings.parity = 0;
    ComboBox3->setCurrentIndex(static_cast<int>(savedSettings.parity));

    if (savedSettings.byteSize < 5 || savedSettings.byteSize > 8) savedSettings.byteSize = 8;
    ComboBox5->setCurrentIndex(static_cast<int>(savedSettings.byteSize - 5));

    savedSettings.stopBits = 2;
    ComboBox4->setCurrentIndex(kStopBitsTwo);

    CheckBox1->setChecked(savedSettings.keySound != 0);
}

void SetupDialog::BitBtn1Click() {
    savedSettings.baud = 9600;
    savedSettings.parity = 0;
    savedSettings.byteSize = 8;
    savedSettings.stopBits = 2;
    FormShow();
}

void SetupDialog::BitBtn2Click() {
    close();
}

void SetupDialog::BitBtn3Click() {
    if (portOpen == 1 && closePort) closePort();
    const auto port = static_cast<uint32_t>(ComboBox1->currentIndex() + 1);
    activeSettings.port = port;
    savedSettings.port = port;
    savedSettings.baud = kTableBauds[ComboBox2->currentIndex()];
    savedSettings.byteSize = static_cast<uint32_t>(ComboBox5->currentIndex() + 5);
    savedSettings.parity = static_cast<uint32_t>(ComboBox3->currentIndex());
    savedSettings.stopBits = static_cast<uint32_t>(ComboBox4->currentIndex() + 1);
    savedSettings.keySound = CheckBox1->isChecked() ? 1 : 0;
    close();
}

void SetupDialog::ComboBox4Change() {
    ComboBox4->setCurrentIndex(kStopBitsTwo);
}

void SetupDialog::FormClose() {
    setAttribute(Qt::WA_DeleteOnClose);
}

void SetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window system restoring it, not a new showing.
    if (event->spontaneous()) return;
    CentreOnScreen();
    FormShow();
}

void SetupDialog::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void SetupDialog::keyPressEvent(QKeyEvent* event) {
    // No default and no cancel button: Escape does nothing, and Enter only
    // presses the button that has the focus.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget());
            button && button->window() == this)
            button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SetupDialog::CentreOnScreen() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
}

}  // namespace vantiro
