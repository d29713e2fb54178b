#pragma once

#include <QColor>
#include <algorithm>
#include <cstdlib>

namespace vantiro {

// How much of a pixel a line of the colour drawn over white covers: 0 for
// none, 1 for all. Antialiasing blends a line's edges with the white, in
// the same measure in every channel; a pixel of another colour, or of the
// white's grey grid, does not fit such a blend.
inline double LineCoverage(const QColor& shown, const QColor& colour) {
    const int reach[] = {255 - colour.red(), 255 - colour.green(), 255 - colour.blue()};
    const int away[] = {255 - shown.red(), 255 - shown.green(), 255 - shown.blue()};
    const int widest = static_cast<int>(std::max_element(reach, reach + 3) - reach);
    const double share = static_cast<double>(away[widest]) / reach[widest];
    for (int c = 0; c < 3; ++c)
        if (std::abs(away[c] - share * reach[c]) > 24) return 0.0;
    return share;
}

// Whether the pixel is part of a line of the colour.
inline bool OnLine(const QColor& shown, const QColor& colour) {
    return LineCoverage(shown, colour) >= 0.3;
}

}  // namespace vantiro
