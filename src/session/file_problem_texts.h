#pragma once

namespace vantiro {
// What the program says when the trace, the recording or the settings' save
// fails; %1 is the file, %2 the reason. English in either language of the
// panel.
inline constexpr char kTraceFailedText[] = "Cannot write the line trace to %1: %2";
inline constexpr char kRecordFailedText[] = "Cannot record the display into %1: %2";
inline constexpr char kSettingsFailedText[] = "Cannot save the settings to %1: %2";

}  // namespace vantiro
