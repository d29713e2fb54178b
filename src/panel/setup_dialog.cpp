#include "panel/setup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "panel/coloured_text_button.h"
#include "panel/error_box.h"
#include "panel/panel_colours.h"
#include "panel/ui_fonts.h"
#include "panel/window_placement.h"
#include "platform/app_dir.h"
#include "platform/port_entry.h"
#include "platform/port_path.h"

namespace vantiro {
namespace {

constexpr int kPortCount = 8;
constexpr int kFirstDataBits = 5;
constexpr int kStopBitsTwo = 1;  // entry "2 Bit" of the stop-bit list

void MakeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// Captions and the check box may have palettes of their own: the style
// caches nothing of them (see ColouredTextButton).
void PaintBoldText(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
    MakeBold(widget);
}

void MakeCaption(QWidget* panel, const char* name, const char* text, const QRect& box) {
    auto* label = new QLabel(QLatin1String(text), panel);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(box);
    PaintBoldText(label, kCaptionNavy);
}

// A list the user can only pick from.
QComboBox* MakeList(QWidget* panel, const char* name, const QStringList& entries,
                    const QRect& box) {
    auto* list = new QComboBox(panel);
    list->setObjectName(QLatin1String(name));
    list->setEditable(false);
    list->addItems(entries);
    list->setGeometry(box);
    return list;
}

QPushButton* MakeButton(QWidget* dialog, const char* name, const char* text, const QRect& box,
                        const QColor& colour) {
    auto* button = new ColouredTextButton(QLatin1String(text), colour, dialog);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(box);
    // Neither default nor auto-default: Enter must not press a button that
    // does not have the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    MakeBold(button);
    return button;
}

// Two lowered bevels with a 4 px border between them: the panel's own frame
// is the outer one, a frame laid beneath the controls the inner one.
QFrame* MakeDoubleBevelPanel(QWidget* dialog, const QRect& box) {
    auto* panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setGeometry(box);
    auto* inner = new QFrame(panel);
    inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    inner->setLineWidth(1);
    inner->setGeometry(5, 5, box.width() - 10, box.height() - 10);
    return panel;
}

// "COM n" is only a name here; the tip says which device or network port it
// opens and what that is. The ports are counted once per showing, not once
// per entry.
void ShowPortTips(QComboBox* list, const std::string& appDir) {
    const std::vector<SerialPort> present = SerialPortsPresent();
    for (int port = 1; port <= kPortCount; ++port) {
        const std::string tip = PortDescription(port, appDir, present);
        list->setItemData(port - 1, QString::fromLocal8Bit(tip.c_str()), Qt::ToolTipRole);
    }
}

QComboBox* MakePortList(QWidget* panel, const QRect& box, const std::string& appDir) {
    QStringList entries;
    for (int port = 1; port <= kPortCount; ++port) entries << QString("COM %1").arg(port);
    QComboBox* list = MakeList(panel, "portBox", entries, box);
    ShowPortTips(list, appDir);
    list->setToolTip(QStringLiteral(
        "Right-click to point the port shown at a device server on the network, or back at "
        "its serial port"));
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// Sets or clears the port's network address; the entry is written at once
// and counts from the port's next opening.
std::string ChangeNetworkAddress(QWidget* parent, int port, bool clear, const std::string& appDir) {
    if (clear) return ClearNetworkEntry(port, appDir);
    const PortEntry entry = ReadPortEntry(port, appDir);
    QString text = QString::fromStdString(
        entry.kind == PortEntry::Kind::network ? entry.address.Text() : "rfc2217://");
    // A text that is no address comes back with the reason above it, to be
    // mended rather than typed again.
    QString refusal;
    for (;;) {
        bool ok = false;
        text = QInputDialog::getText(
            parent, QStringLiteral("COM %1 on the network").arg(port),
            refusal + QStringLiteral(
                          "Device server's address (rfc2217://host:port or socket://host:port):"),
            QLineEdit::Normal, text, &ok);
        if (!ok) return {};
        std::string problem;
        const std::optional<NetworkAddress> address =
            ParseNetworkAddress(text.toLocal8Bit().toStdString(), &problem);
        if (address) return SetNetworkEntry(port, appDir, *address);
        refusal = QStringLiteral("\"%1\" is no network address: %2\n\n")
                      .arg(text, QString::fromLocal8Bit(problem.c_str()));
    }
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

}  // namespace

SetupDialog::SetupDialog(const SettingsRecord& stored, uint32_t port, QWidget* parent,
                         std::string portDir)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      settings(stored),
      portInUse(port),
      portDir(std::move(portDir)) {
    setWindowTitle("Communication Setup");
    setFixedSize(203, 276);
    setFont(ClassicUiFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);

    // Created in tab order, so that the focus chain starts at "&OK".
    QPushButton* okButton = MakeButton(this, "okButton", "&OK", QRect(136, 241, 57, 25), kOkRed);
    QPushButton* cancelButton =
        MakeButton(this, "cancelButton", "&Cancel", QRect(72, 241, 57, 25), kCancelGreen);
    QPushButton* defaultButton =
        MakeButton(this, "defaultButton", "&Default", QRect(8, 241, 57, 25), kDefaultBlue);

    QFrame* panel = MakeDoubleBevelPanel(this, QRect(8, 8, 185, 217));
    MakeCaption(panel, "portLabel", "Com Port", QRect(16, 24, 52, 13));
    MakeCaption(panel, "baudLabel", "Baud", QRect(16, 56, 30, 13));
    MakeCaption(panel, "dataBitsLabel", "DataBit", QRect(16, 88, 43, 13));
    MakeCaption(panel, "parityLabel", "Parity", QRect(16, 120, 33, 13));
    MakeCaption(panel, "stopBitsLabel", "StopBit", QRect(16, 152, 42, 13));
    portBox = MakePortList(panel, QRect(72, 20, 65, 21), this->portDir);
    baudBox = MakeList(panel, "baudBox", BaudEntries(), QRect(72, 52, 97, 21));
    dataBitsBox = MakeList(panel, "dataBitsBox", {"5", "6", "7", "8"}, QRect(72, 84, 41, 21));
    parityBox = MakeList(panel, "parityBox", {"None", "ODD", "EVEN"}, QRect(72, 116, 65, 21));
    stopBitsBox = MakeList(panel, "stopBitsBox", {"1 Bit", "2 Bit"}, QRect(72, 148, 49, 21));
    keySoundBox = new QCheckBox("Open System Key Sound", panel);
    keySoundBox->setObjectName(QStringLiteral("keySoundBox"));
    keySoundBox->setGeometry(14, 184, 161, 17);
    PaintBoldText(keySoundBox, kCaptionNavy);

    QWidget* const tabOrder[] = {okButton,    cancelButton, defaultButton, portBox,    baudBox,
                                 dataBitsBox, parityBox,    stopBitsBox,   keySoundBox};
    for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(defaultButton, &QPushButton::clicked, this, &SetupDialog::onDefaultClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &SetupDialog::onOkClicked);
    connect(stopBitsBox, &QComboBox::currentIndexChanged, this, &SetupDialog::onStopBitsChanged);
    connect(portBox, &QWidget::customContextMenuRequested, this, &SetupDialog::onPortMenuRequested);
}

// The menu acts on the port the list shows, which OK will make the one in use.
void SetupDialog::onPortMenuRequested(const QPoint& at) {
    const int port = portBox->currentIndex() + 1;
    const PortEntry entry = ReadPortEntry(port, portDir);
    QMenu menu(this);
    menu.addAction(QStringLiteral("Network address for COM %1...").arg(port));
    QAction* clear = menu.addAction(QStringLiteral("Serial port for COM %1").arg(port));
    clear->setEnabled(entry.kind == PortEntry::Kind::network ||
                      entry.kind == PortEntry::Kind::malformed);
    QAction* chosen = menu.exec(portBox->mapToGlobal(at));
    if (chosen == nullptr) return;
    const std::string problem = ChangeNetworkAddress(this, port, chosen == clear, portDir);
    if (!problem.empty()) ShowErrorBox(QString::fromLocal8Bit(problem.c_str()), this);
    ShowPortTips(portBox, portDir);
}

void SetupDialog::ShowSettings() {
    // The port list shows the port in use, not the stored one.
    if (portInUse < 1 || portInUse > kPortCount) portInUse = 1;
    settings.port = portInUse;
    portBox->setCurrentIndex(static_cast<int>(portInUse - 1));

    if (BaudEntry(settings.baud) < 0) settings.baud = 9600;
    baudBox->setCurrentIndex(BaudEntry(settings.baud));

    // Unsigned on purpose: a negative number counts as too large.
    if (settings.parity > 2) settings.parity = 0;
    parityBox->setCurrentIndex(static_cast<int>(settings.parity));

    if (settings.byteSize < 5 || settings.byteSize > 8) settings.byteSize = 8;
    dataBitsBox->setCurrentIndex(static_cast<int>(settings.byteSize) - kFirstDataBits);

    settings.stopBits = 2;
    stopBitsBox->setCurrentIndex(kStopBitsTwo);

    keySoundBox->setChecked(settings.keySound != 0);
}

// The factory line values; the port list and the key-sound box go back to
// the settings, dropping any unconfirmed choice in them.
void SetupDialog::onDefaultClicked() {
    settings.baud = 9600;
    settings.parity = 0;
    settings.byteSize = 8;
    settings.stopBits = 2;
    ShowSettings();
}

void SetupDialog::onOkClicked() {
    portInUse = static_cast<uint32_t>(portBox->currentIndex() + 1);
    settings.port = portInUse;
    settings.baud = kTableBauds[baudBox->currentIndex()];
    settings.byteSize = static_cast<uint32_t>(dataBitsBox->currentIndex() + kFirstDataBits);
    settings.parity = static_cast<uint32_t>(parityBox->currentIndex());
    settings.stopBits = static_cast<uint32_t>(stopBitsBox->currentIndex() + 1);
    settings.keySound = keySoundBox->isChecked() ? 1 : 0;
    accept();
}

// The line always runs with two stop bits, so "1 Bit" never stays chosen.
void SetupDialog::onStopBitsChanged() {
    stopBitsBox->setCurrentIndex(kStopBitsTwo);
}

void SetupDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show is the window system restoring it, not a new showing.
    if (event->spontaneous()) return;
    CentreOnScreen(*this);
    ShowSettings();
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

}  // namespace vantiro
