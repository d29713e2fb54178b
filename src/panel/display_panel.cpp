#include "panel/display_panel.h"

#include <QMenu>

#include "panel/display_menu_texts.h"
#include "panel/lcd_row.h"
#include "panel/panel_colours.h"
#include "panel/procedure_texts.h"

namespace vantiro {
namespace {

// Where the display lies on the face, in window coordinates.
constexpr QRect kDisplayPanel(68, 124, 290, 63);
// Row 2 and the cursor row share one box, so that the n-th cell of the
// cursor row lies on the n-th character of row 2.
constexpr QRect kRow1(4, 6, 286, 27);
constexpr QRect kRow2(4, 35, 286, 27);

LcdRow* MakeRow(QWidget* display, const char* name, const QRect& box) {
    auto* row = new LcdRow(display);
    row->setObjectName(QLatin1String(name));
    row->setGeometry(box);
    return row;
}

}  // namespace

DisplayPanel::DisplayPanel(std::function<DisplayMenuState()> menuState, QWidget* parent)
    : QWidget(parent), menuState_(std::move(menuState)) {
    setObjectName(QStringLiteral("display"));
    setGeometry(kDisplayPanel);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kDisplayGrey);
    setPalette(palette);
    setAutoFillBackground(true);
    // Empty until the port's error or the mirror writes them.
    rows_ = {MakeRow(this, "row1", kRow1), MakeRow(this, "row2", kRow2),
             MakeRow(this, "cursorRow", kRow2)};
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { ShowMenu(mapToGlobal(at)); });
}

void DisplayPanel::ShowRows(const DisplayRows& bytes) {
    for (size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setText(QByteArrayView(bytes[i].data(), static_cast<qsizetype>(bytes[i].size())));
}

// The menu is built afresh each time, in the language of the panel's texts
// then, and goes when it closes.
void DisplayPanel::ShowMenu(QPoint at) {
    const DisplayMenuState state = menuState_();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("displayMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](const char* name, const MenuText& text, void (DisplayPanel::*chosen)()) {
        QAction* action = menu->addAction(Shown(text, state.language), this, chosen);
        action->setObjectName(QLatin1String(name));
    };
    add("copyDisplayAction", kCopyDisplayText, &DisplayPanel::copyRequested);
    add("savePictureAction", kSavePictureText, &DisplayPanel::savePictureRequested);
    add("trendAction", kTrendText, &DisplayPanel::trendRequested);
    if (state.recording)
        add("recordAction", kStopRecordingText, &DisplayPanel::stopRecordingRequested);
    else
        add("recordAction", kRecordDisplayText, &DisplayPanel::startRecordingRequested);
    if (state.tracing)
        add("traceAction", kStopTraceText, &DisplayPanel::stopTraceRequested);
    else
        add("traceAction", kTraceLineText, &DisplayPanel::startTraceRequested);
    menu->addSeparator();
    if (state.recordingProcedure)
        add("recordProcedureAction", kStopRecordingProcedureText,
            &DisplayPanel::stopProcedureRecordingRequested);
    else
        add("recordProcedureAction", kRecordProcedureText,
            &DisplayPanel::startProcedureRecordingRequested);
    add("runProcedureAction", kRunProcedureText, &DisplayPanel::runProcedureRequested);
    menu->popup(at);
}

}  // namespace vantiro
