#pragma once

#include "settings/settings_record.h"

namespace vantiro {
// The two records the save loop writes in turn. Every one of their 24 bytes
// differs, so that a file holding parts of both cannot pass for either.
inline constexpr SettingsRecord kFirstRecord{0x01010101, 0x02020202, 0x03030303,
                                             0x04040404, 0x05050505, 0x06060606};
inline constexpr SettingsRecord kSecondRecord{0xF1F1F1F1, 0xF2F2F2F2, 0xF3F3F3F3,
                                              0xF4F4F4F4, 0xF5F5F5F5, 0xF6F6F6F6};

}  // namespace vantiro
