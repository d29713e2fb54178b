#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/display.h"
#include "link/language.h"

namespace vantiro {
// What the panel's three rows show: the port error, the search texts, the
// step labels, and in the running phase the instrument's rows with its
// blinking cursor. It holds the language of the program's own texts.
class DisplayMirror {
public:
    explicit DisplayMirror(LcdDisplay& display) : display_(display) {}

    void SetLanguage(Language language) { language_ = language; }
    Language language() const { return language_; }

    // Rows 1 and 2 name the port that cannot be opened; the cursor row is emptied.
    void ShowPortError(int portNo);
    // Row 1 and the parity labels in the current language, on every searching
    // tick, so that a change of language shows on the next one.
    void ShowSearchText();
    // Row 2 at each search step: the step text, the parity label, " 2".
    void ShowStepLabel(const std::string& stepText, int parity);
    // The end of every running tick: the rows as last received, and the cursor.
    void MirrorDisplay(const std::string& lcdLine1, const std::string& lcdLine2,
                       uint32_t cursorColumn);

    // Whether the next tick's texts would leave the rows as they are: the
    // port error, the search text on row 1, the instrument's rows with no
    // cursor or the cursor row as it is until its next toggle.
    bool ShowsPortError(int portNo) const;
    bool ShowsSearchText() const;
    bool Mirrors(const std::string& lcdLine1, const std::string& lcdLine2,
                 uint32_t cursorColumn) const;
    // Running ticks until the cursor's next toggle, while a cursor shows.
    uint32_t TicksUntilBlink() const { return blinkTicks_ >= 5 ? 1 : 5 - blinkTicks_; }

    const std::array<std::string, 3>& parityLabels() const { return parityLabels_; }
    const std::string& cursorRowText() const { return cursorRowText_; }
    uint32_t blinkTicks() const { return blinkTicks_; }
    bool blinkOn() const { return blinkOn_; }

private:
    // Writes a row and keeps what it shows.
    void Show(DisplayRow row, const std::string& text);

    LcdDisplay& display_;
    std::array<std::string, 3> shown_;  // the rows as last written
    Language language_ = Language::english;
    std::array<std::string, 3> parityLabels_;  // indexed by parity code
    std::string cursorRowText_;
    uint32_t blinkTicks_ = 0;  // running ticks since the last blink toggle
    bool blinkOn_ = false;     // the last toggle showed the glyph
};

}  // namespace vantiro
