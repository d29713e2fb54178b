#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/display_texts.h"

namespace sim {

enum class Unit { kPa, MPa, bar, psi };

// The transmitter's configuration. Pressures are kept in kPa and shown in
// the selected unit.
struct TransmitterSettings {
    Unit unit = Unit::kPa;
    double dampingSeconds = 2.0;
    double rangeLowKpa = 0.0;
    double rangeHighKpa = 100.0;
    std::string tag = "PT-101  ";  // always 8 characters
    int address = 0;
    uint32_t baud = 9600;
    Language language = Language::English;
};

// What the display shows: two rows of exactly 20 bytes and the cursor
// column on row 2 (20 = no cursor).
struct Screen {
    std::string row1;
    std::string row2;
    int cursorColumn = 20;
};

// The front panel of the transmitter: a measurement screen, and a menu of
// parameters browsed with the arrows and edited in place.
//
// Key codes: '0'..'9' digits, ':' decimal point, ';' left, '<' MENU,
// '=' ENT, '>' up/plus, '?' down/minus.
//
//   measurement  MENU opens the menu; up/down switch row 2 between the
//                loop current and a bar graph.
//   menu         up/down step through the parameters; ENT edits the one
//                shown; MENU returns to the measurement.
//   editing      ENT stores the value (a value out of its limits is refused
//                and the edit stays open, marked ERR); MENU drops the edit.
//                Numbers: the first digit or point replaces the old value,
//                left deletes the character before the cursor, minus and
//                plus set the sign of a range value. Choices (unit, baud
//                rate, language): up/down step through them. Tag: up/down
//                change the character at the cursor, a digit writes itself
//                and moves right, the point moves right, left moves left.
class TransmitterMenu {
public:
    explicit TransmitterMenu(TransmitterSettings settings = {});

    void PressKey(char code);

    // Jumps to a menu page by its two-digit number ("00" is the measurement
    // screen); any edit under way is dropped. False for an unknown page.
    bool ShowPage(std::string_view number);

    void SetLanguage(Language language) { settings_.language = language; }
    void SetBaud(uint32_t baud) { settings_.baud = baud; }

    const TransmitterSettings& Settings() const { return settings_; }

    Screen Render(double pressureKpa) const;

private:
    enum class Mode { Measurement, Menu, Editing };

    void PressInMenu(char code);
    void PressWhileEditing(char code);
    void BeginEdit();
    bool Commit();
    void EditNumber(char code);
    void EditTag(char code);

    Screen RenderMeasurement(double pressureKpa) const;
    std::string ItemHeading() const;
    std::string ValueText() const;
    std::string EditText() const;
    int EditCursor() const;

    TransmitterSettings settings_;
    Mode mode_ = Mode::Measurement;
    int item_ = 0;
    bool barGraph_ = false;

    // The edit under way.
    std::string buffer_;   // number or tag being typed
    int choice_ = 0;       // index into the choices of a choice parameter
    int tagPosition_ = 0;  // cursor within the tag
    bool replaceOnType_ = false;
    bool rejected_ = false;
};

}  // namespace sim
