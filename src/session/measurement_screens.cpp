/*
 * Lets a screen's values through if it came unprompted, is known by its labels or has a learnt
 * shape; passing teaches the shape.
 */
#include "session/measurement_screens.h"

#include <algorithm>

namespace vantiro {

std::vector<DisplayValue> MeasurementScreens::Values(const DisplayReading& reading, bool mirrored) {
    if (!mirrored) return {};
    std::vector<DisplayValue> values = ScreenValues(reading);
    if (values.empty()) return {};
    const QString shape = ScreenShape(reading);
    if (quietTicks_ < kQuietTicks && DisplayValues(reading).empty() && !Learnt(shape)) return {};
    Learn(shape);
    return values;
}

bool MeasurementScreens::Learnt(const QString& shape) const {
    return std::find(shapes_.begin(), shapes_.end(), shape) != shapes_.end();
}

void MeasurementScreens::Learn(const QString& shape) {
    // Erasing first moves a known shape to the back, so the front is the one least recently seen.
    std::erase(shapes_, shape);
    shapes_.push_back(shape);
    if (shapes_.size() > kShapesKept) shapes_.pop_front();
}

}  // namespace vantiro
