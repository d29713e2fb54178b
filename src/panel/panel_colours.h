#pragma once

#include <QColor>

namespace vantiro {
// The grey of the display recess in the background picture; the display
// panel lies on it in the same colour, so its edge does not show.
inline constexpr QColor kDisplayGrey(100, 100, 100);
// The version label, quiet on the light blue face.
inline constexpr QColor kVersionGrey(128, 128, 128);
// In its place a demo's label, which must not go unseen.
inline constexpr QColor kDemoRed(192, 0, 0);

// The setup dialog: navy captions, and each button's caption in its own
// colour so the three read apart at a glance.
inline constexpr QColor kCaptionNavy(0, 0, 128);
inline constexpr QColor kOkRed(255, 0, 0);
inline constexpr QColor kCancelGreen(0, 128, 0);
inline constexpr QColor kDefaultBlue(0, 0, 255);

}  // namespace vantiro
