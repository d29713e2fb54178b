#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "session/display_reading.h"

namespace vantiro {
// What a number on a transmitter's measurement screen stands for.
enum class Quantity {
    processValue,   // "PV" (压力): the measured value in its engineering unit
    outputCurrent,  // "OUT" (电流) in mA: the loop current
    outputPercent,  // "OUT" (电流) in %: the output as per cent of the range
};

// One value the display shows.
struct DisplayValue {
    Quantity quantity;
    QString unit;                 // spelt as the program spells it: "kPa", "mA", "%"
    std::optional<double> value;  // none where the display shows "-----" or "*****"
    int decimals = 0;             // as many as the display shows

    friend bool operator==(const DisplayValue&, const DisplayValue&) = default;
};

// The values of a measurement screen, in reading order; none for any other
// screen: a menu, a parameter being edited (the cursor shows then), the
// search, the port's error, a blank display.
//
// A measurement screen has only value rows, blank rows and bar graphs
// ("[#####     ]"), and at least one value row. A value row is one or more
// numbers, each with its unit after it (spaced or glued: "12.432mA"), each
// named by the label before it on its row ("PV", "OUT", 压力, 电流) or, with
// none, by its unit: mA and % are the output, anything else the process
// value. A row holding any other word, a number without a known unit, or a
// quantity twice on the screen is no measurement: a false point on a trend
// is worse than a gap. Dashes and overflow marks ("-----", "*****") are
// values the display cannot show, with or without a unit.
std::vector<DisplayValue> DisplayValues(const DisplayReading& reading);

// The value as the display shows it: "52.040", "-1.3"; empty for none.
QString ShownNumber(const DisplayValue& value);

}  // namespace vantiro
