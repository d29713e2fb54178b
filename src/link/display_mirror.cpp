#include "link/display_mirror.h"

#include "link/status_texts.h"

namespace vantiro {
void DisplayMirror::ShowPortError(int portNo) {
    const StatusTexts& texts = TextsFor(chineseUi_);
    display_.SetRowText(DisplayRow::Row1, texts.errorWord);
    display_.SetRowText(DisplayRow::Row2, texts.cantOpen + std::to_string(portNo));
    display_.SetRowText(DisplayRow::CursorRow, "");
}

void DisplayMirror::ShowSearchText() {
    const StatusTexts& texts = TextsFor(chineseUi_);
    display_.SetRowText(DisplayRow::Row1, texts.searching);
    for (int i = 0; i < 3; ++i) parityLabels_[i] = texts.parity[i];
}

void DisplayMirror::ShowStepLabel(const std::string& stepText, int parity) {
    display_.SetRowText(DisplayRow::Row2, stepText + parityLabels_[parity] + kStepLabelEnd);
}

// The glyph shows for five ticks and hides for five. blinkTicks goes on
// counting while there is no cursor, so a cursor that comes after a long
// pause is toggled at once; a cursor row left unchanged keeps its old column
// until the next toggle.
void DisplayMirror::MirrorDisplay(const std::string& lcdLine1, const std::string& lcdLine2,
                                  uint32_t cursorColumn) {
    display_.SetRowText(DisplayRow::Row1, lcdLine1);
    display_.SetRowText(DisplayRow::Row2, lcdLine2);
    ++blinkTicks_;
    if (cursorColumn >= kNoCursor) {
        cursorRowText_.clear();
        display_.SetRowText(DisplayRow::CursorRow, "");
        return;
    }
    // Rewritten in place: the string keeps its room from tick to tick.
    cursorRowText_.assign(cursorColumn, ' ');
    cursorRowText_ += kCursorGlyph;
    if (blinkTicks_ < 5) return;
    blinkTicks_ = 0;
    blinkOn_ = !blinkOn_;
    display_.SetRowText(DisplayRow::CursorRow, blinkOn_ ? cursorRowText_ : std::string());
}

}  // namespace vantiro
