// What the panel's three rows show: port error, search texts, step labels and
// the mirrored instrument display with its blinking cursor.
#include "link/device_link.h"
#include "link/status_texts.h"

namespace vantiro {
void DeviceLink::ShowPortError() {
    const StatusTexts& texts = TextsFor(state.chineseUi);
    display_.SetRowText(DisplayRow::Label_1, texts.errorWord);
    display_.SetRowText(DisplayRow::Label_2, texts.cantOpen + std::to_string(device_.PortNo()));
    display_.SetRowText(DisplayRow::Label_3, "");
}

void DeviceLink::ShowSearchText() {
    const StatusTexts& texts = TextsFor(state.chineseUi);
    display_.SetRowText(DisplayRow::Label_1, texts.searching);
    for (int i = 0; i < 3; ++i) state.parityLabels[i] = texts.parity[i];
}

void DeviceLink::ShowStepLabel(const std::string& stepText, int parity) {
    display_.SetRowText(DisplayRow::Label_2, stepText + state.parityLabels[parity] + kStepLabelEnd);
}

void DeviceLink::MirrorDisplay() {
    display_.SetRowText(DisplayRow::Label_1, state.lcdLine1);
    display_.SetRowText(DisplayRow::Label_2, state.lcdLine2);
    ++state.blinkTicks;
    if (state.cursorColumn >= kNoCursor) {
        state.cursorRowText.clear();
        display_.SetRowText(DisplayRow::Label_3, "");
        return;
    }
    state.cursorRowText = std::string(state.cursorColumn, ' ') + kCursorGlyph;
    if (state.blinkTicks < 5) return;
    state.blinkTicks = 0;
    if (state.blinkOn == 0) {
        state.blinkOn = 1;
        display_.SetRowText(DisplayRow::Label_3, state.cursorRowText);
    } else {
        state.blinkOn = 0;
        display_.SetRowText(DisplayRow::Label_3, "");
    }
}

}  // namespace vantiro
