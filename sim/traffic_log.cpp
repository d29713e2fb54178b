/*
 * Writes traffic events to a caller's open FILE as timestamped lines, one fprintf each, and does
 * nothing when the pointer is null.
 */
#include "sim/traffic_log.h"

#include <chrono>
#include <ctime>

namespace sim {

void TrafficLog::Write(std::string_view direction, std::string_view text) {
    if (!file_) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    std::fprintf(file_, "%02d:%02d:%02d.%03d %.*s %.*s\n", local.tm_hour, local.tm_min,
                 local.tm_sec, static_cast<int>(ms), static_cast<int>(direction.size()),
                 direction.data(), static_cast<int>(text.size()), text.data());
    // Flushed after each line, so what was logged can be read at once and stays if the program
    // then dies.
    std::fflush(file_);
}

}  // namespace sim
