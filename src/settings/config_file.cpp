#include "settings/config_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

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
// the rest of what the record held before. How many bytes the file holds,
// up to one more than a record; nothing when there is no readable file.
std::optional<size_t> ReadOverlay(const std::string& path, SettingsRecord& record) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    RecordBytes bytes = Encode(record);
    // Those not read keep the record's.
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    if (got == bytes.size() && std::fgetc(file) != EOF) ++got;
    // A name that opens but cannot be read (a directory, an I/O error) counts
    // as no file, as it would where such a name does not open at all.
    const bool readable = !std::ferror(file);
    std::fclose(file);
    if (!readable) return std::nullopt;
    record = Decode(bytes);
    return got;
}

// What was wrong with a file read, for the user; "" when nothing was.
std::string Damage(const std::string& path, size_t size, const SettingsRecord& saved,
                   const LineSettings& active) {
    std::string wrong;
    if (size > kRecordBytes)
        wrong = "holds more than " + std::to_string(kRecordBytes) + " bytes";
    else if (size < kRecordBytes)
        wrong = "holds " + std::to_string(size) + " bytes, not " + std::to_string(kRecordBytes);
    std::string outOfRange;
    const auto check = [&outOfRange](const char* name, uint32_t stored, uint32_t used) {
        if (stored == used) return;
        outOfRange += (outOfRange.empty() ? "" : ", ") + std::string(name) + " " +
                      std::to_string(static_cast<int32_t>(stored));
    };
    check("port", saved.port, active.port);
    check("baud", saved.baud, active.baud);
    check("parity", saved.parity, active.parity);
    check("data bits", saved.byteSize, active.byteSize);
    if (!outOfRange.empty())
        wrong +=
            (wrong.empty() ? "" : " and ") + std::string("has ") + outOfRange + " out of range";
    if (wrong.empty()) return {};
    return "the settings file " + path + " " + wrong +
           ": the defaults stand for what it lacks or holds out of range";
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
                LineSettings& activeSettings, std::string* note) {
    const std::optional<size_t> size = ReadOverlay(ConfigPath(appDir), savedSettings);
    if (!size) savedSettings = kDefaultSettings;

    activeSettings = {savedSettings.port, savedSettings.baud, savedSettings.parity,
                      savedSettings.byteSize, savedSettings.stopBits};
    // Unsigned on purpose: a negative number in the file counts as too large.
    if (activeSettings.port < 1 || activeSettings.port > 8) activeSettings.port = 1;
    if (!IsTableBaud(activeSettings.baud)) activeSettings.baud = 9600;
    // 3 passes here; opening the port applies it as no parity.
    if (activeSettings.parity > 3) activeSettings.parity = 0;
    if (activeSettings.byteSize < 5 || activeSettings.byteSize > 8) activeSettings.byteSize = 8;
    if (note) *note = size ? Damage(ConfigPath(appDir), *size, savedSettings, activeSettings) : "";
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
