#include "settings/config_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/make_directories.h"
#include "platform/replace_file.h"

namespace vantiro {
namespace {

constexpr size_t kRecordBytes = 24;
using RecordBytes = std::array<uint8_t, kRecordBytes>;

// The file is little-endian whatever the host, one field after the other.
RecordBytes Encode(const SettingsRecord& record) {
    const uint32_t fields[] = {record.port,     record.baud,     record.parity,
                               record.byteSize, record.stopBits, record.keySound};
    RecordBytes bytes{};
    for (size_t f = 0; f < 6; ++f)
        for (size_t b = 0; b < 4; ++b)
            bytes[f * 4 + b] = static_cast<uint8_t>(fields[f] >> (8 * b));
    return bytes;
}

SettingsRecord Decode(const RecordBytes& bytes) {
    uint32_t fields[6] = {};
    for (size_t f = 0; f < 6; ++f)
        for (size_t b = 0; b < 4; ++b)
            fields[f] |= static_cast<uint32_t>(bytes[f * 4 + b]) << (8 * b);
    return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
}

// A short file overlays only the bytes it has, so a field it cuts off keeps
// the rest of what the record held before.
bool ReadOverlay(const std::string& path, SettingsRecord& record) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    RecordBytes bytes = Encode(record);
    // How many bytes arrive does not matter: those not read keep the record's.
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    static_cast<void>(got);
    // A name that opens but cannot be read (a directory, an I/O error) counts
    // as no file, as it would where such a name does not open at all.
    const bool readable = !std::ferror(file);
    std::fclose(file);
    if (!readable) return false;
    record = Decode(bytes);
    return true;
}

}  // namespace

std::string ConfigPath(const std::string& appDir) {
#ifdef _WIN32
    constexpr char kSeparator = '\\';
#else
    constexpr char kSeparator = '/';
#endif
    // A root directory already ends in its separator.
    if (!appDir.empty() && appDir.back() == kSeparator) return appDir + "Vantiro.cfg";
    return appDir + kSeparator + "Vantiro.cfg";
}

void LoadConfig(const std::string& appDir, SettingsRecord& savedSettings,
                LineSettings& activeSettings) {
    if (!ReadOverlay(ConfigPath(appDir), savedSettings)) savedSettings = kDefaultSettings;

    activeSettings = {savedSettings.port, savedSettings.baud, savedSettings.parity,
                      savedSettings.byteSize, savedSettings.stopBits};
    // Unsigned on purpose: a negative number in the file counts as too large.
    if (activeSettings.port < 1 || activeSettings.port > 8) activeSettings.port = 1;
    if (!IsTableBaud(activeSettings.baud)) activeSettings.baud = 9600;
    // 3 passes here; opening the port applies it as no parity.
    if (activeSettings.parity > 3) activeSettings.parity = 0;
    if (activeSettings.byteSize < 5 || activeSettings.byteSize > 8) activeSettings.byteSize = 8;
}

bool SaveConfig(const std::string& appDir, const SettingsRecord& savedSettings, std::string* why) {
    // A per-user directory does not exist before the first save; one that
    // cannot be made fails the save like a file that cannot be written.
    errno = 0;
    const RecordBytes bytes = Encode(savedSettings);
    if (MakeDirectories(appDir) && ReplaceFileContents(ConfigPath(appDir), bytes)) return true;
    if (why) *why = errno != 0 ? std::strerror(errno) : "it could not be written";
    return false;
}

}  // namespace vantiro
