#pragma once

#include <QString>
#include <cstddef>
#include <deque>
#include <vector>

#include "session/display_reading.h"
#include "session/display_values.h"

namespace vantiro {
// Tells an instrument's measurement screens from its menu pages, which show
// numbers with units too ("21 RANGE LO" / "0.0 kPa", "12 DAMPING" /
// "2.0 s"), for instruments whose wording the panel has never seen.
//
// A measurement screen is what the instrument shows by itself: a screen
// that comes with no key pressed for a while (the first one once the link
// has found the instrument, the one it returns to from a menu left alone,
// each new reading of numbers that move) has its shape (ScreenShape: the
// text with the numbers masked) learnt as a measurement's. A menu page
// comes only after a key, and holds still while it is left alone, so its
// shape is never learnt. A screen of a learnt shape is a measurement from
// then on, however it was reached, and so is any screen the panel's own
// lists of labels and units know for one (DisplayValues).
//
// What it cannot tell: a screen first reached by keys on a steady process
// (a second measurement view whose numbers hold still) is no measurement
// until the instrument shows it by itself or its numbers move; and a menu
// page that the instrument already showed when the link found it is taken
// for a measurement.
class MeasurementScreens {
public:
    // A screen that comes within this many supervisor ticks (100 ms) of the
    // last key going out may be the key's doing: 5 s, room for the key's
    // command and the next poll's answer.
    static constexpr int kQuietTicks = 50;
    // The shapes remembered, the least recently seen forgotten first.
    static constexpr std::size_t kShapesKept = 64;

    // A key pressed, or keys still waiting to go to the instrument.
    void KeyPressed() { quietTicks_ = 0; }
    // A supervisor tick has passed.
    void Tick() {
        if (quietTicks_ < kQuietTicks) ++quietTicks_;
    }

    // The values of what the display shows now, told at each change of it;
    // none when it is no measurement. mirrored: the display mirrors the
    // instrument, rather than showing the panel's own texts (the search,
    // the port's error).
    std::vector<DisplayValue> Values(const DisplayReading& reading, bool mirrored);

    bool Learnt(const QString& shape) const;

private:
    void Learn(const QString& shape);

    int quietTicks_ = kQuietTicks;  // none pressed yet
    std::deque<QString> shapes_;    // the most recently seen last
};

}  // namespace vantiro
