#include "link/display_mirror.h"

#include "link/status_texts.h"

namespace vantiro {
void DisplayMirror::Show(DisplayRow row, const std::string& text) {
    std::string& shown = shown_[static_cast<int>(row)];
    if (shown != text) shown = text;
    display_.SetRowText(row, text);
}

bool DisplayMirror::ShowsPortError(int portNo) const {
    const StatusTexts& texts = TextsFor(language_);
    return shown_[0] == texts.errorWord && shown_[1] == texts.cantOpen + std::to_string(portNo) &&
           shown_[2].empty();
}

bool DisplayMirror::ShowsSearchText() const {
    return shown_[0] == TextsFor(language_).searching;
}

bool DisplayMirror::Mirrors(const std::string& lcdLine1, const std::string& lcdLine2,
                            uint32_t cursorColumn) const {
    return shown_[0] == lcdLine1 && shown_[1] == lcdLine2 &&
           (cursorColumn < kNoCursor || shown_[2].empty());
}

void DisplayMirror::ShowPortError(int portNo) {
    const StatusTexts& texts = TextsFor(language_);
    Show(DisplayRow::Row1, texts.errorWord);
    Show(DisplayRow::Row2, texts.cantOpen + std::to_string(portNo));
    Show(DisplayRow::CursorRow, "");
}

void DisplayMirror::ShowSearchText() {
    const StatusTexts& texts = TextsFor(language_);
    Show(DisplayRow::Row1, texts.searching);
    for (int i = 0; i < 3; ++i) parityLabels_[i] = texts.parity[i];
}

void DisplayMirror::ShowStepLabel(const std::string& stepText, int parity) {
    Show(DisplayRow::Row2, stepText + parityLabels_[parity] + kStepLabelEnd);
}

// The glyph shows for five ticks and hides for five. blinkTicks goes on
// counting while there is no cursor, so a cursor that comes after a long
// pause is toggled at once; a cursor row left unchanged keeps its old column
// until the next toggle.
void DisplayMirror::MirrorDisplay(const std::string& lcdLine1, const std::string& lcdLine2,
                                  uint32_t cursorColumn) {
    Show(DisplayRow::Row1, lcdLine1);
    Show(DisplayRow::Row2, lcdLine2);
    ++blinkTicks_;
    if (cursorColumn >= kNoCursor) {
        cursorRowText_.clear();
        Show(DisplayRow::CursorRow, "");
        return;
    }
    // Rewritten in place: the string keeps its room from tick to tick.
    cursorRowText_.assign(cursorColumn, ' ');
    cursorRowText_ += kCursorGlyph;
    if (blinkTicks_ < 5) return;
    blinkTicks_ = 0;
    blinkOn_ = !blinkOn_;
    Show(DisplayRow::CursorRow, blinkOn_ ? cursorRowText_ : std::string());
}

}  // namespace vantiro
