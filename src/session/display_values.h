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
    other,          // any further value, known by its name and unit: "SV", "TEMP", "T2"...
};

// One value the display shows.
struct DisplayValue {
    Quantity quantity;
    QString unit;                 // as the display shows it: "kPa", "BAR", "degC", "m3/h"
    std::optional<double> value;  // none where the display shows "-----" or "*****"
    int decimals = 0;             // as many as the display shows
    // The words before it on its row ("PV", "TEMP", "T2"), or those of the
    // value before it on the row when it has none; empty when the row has none.
    QString name;

    friend bool operator==(const DisplayValue&, const DisplayValue&) = default;
};

// Every value a screen shows, in reading order, whether or not the screen
// is a measurement: each number with a unit-like word after it (spaced or
// glued: "12.432mA", "25.3 C", "7.1 m3/h"; a known unit in any case, or a
// short word of letters, digits, "/", "%" and degree signs), named by the
// words before it on its row. The known labels (PV, OUT, 压力, 电流...)
// and the units mA and % say which is the process value and which the
// output; with no label for it, the first other value is the process value,
// and the rest are others. Dashes and overflow marks ("-----", "*****") are
// values the display cannot show. None while a cursor shows (a parameter
// being edited).
//
// Menu pages show numbers with units too ("21 RANGE LO" / "0.0 kPa"): which
// screens are measurements takes what the instrument shows by itself
// (measurement_screens.h).
std::vector<DisplayValue> ScreenValues(const DisplayReading& reading);

// The screen with its numbers, marks and bar graphs masked, spaces
// collapsed: what stays the same on a measurement screen while its values
// move ("PV # kPa\nOUT #mA #%").
QString ScreenShape(const DisplayReading& reading);

// The values of a screen that the panel's own lists of labels and units
// tell for a measurement, in reading order; none for any other screen: a
// menu, a parameter being edited (the cursor shows then), the search, the
// port's error, a blank display, and any screen with a word the lists do
// not know. It needs no history, and says nothing of other instruments'
// screens: ScreenValues and MeasurementScreens do.
//
// Such a measurement screen has only value rows, blank rows and bar graphs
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
