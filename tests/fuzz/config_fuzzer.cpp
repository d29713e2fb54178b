// Reads arbitrary bytes as the configuration file, as the window does at its
// start, and checks what the panel gets from them: line values it can apply,
// a record that keeps the file's bytes, and a save that reads back the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../link/fake_transport.h"
#include "link/display_mirror.h"
#include "link/port_binding.h"
#include "settings/config_file.h"

using namespace vantiro;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// One private directory for the whole run, removed at its end. In memory
// where there is a place for it: a save syncs its file to the disk, and a
// disk would bring the run down to a few executions a second.
struct ScratchDir {
    ScratchDir() {
        const std::filesystem::path memory = "/dev/shm";
        std::error_code error;
        const std::filesystem::path base = std::filesystem::is_directory(memory, error)
                                               ? memory
                                               : std::filesystem::temp_directory_path();
        path = (base / "vantiro-config-fuzz-XXXXXX").string();
        if (mkdtemp(path.data()) == nullptr) std::abort();
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "the scratch file opens");
    Check(size == 0 || std::fwrite(data, 1, size, file) == size, "the scratch file is written");
    std::fclose(file);
}

// The record's first bytes are the file's, least significant first; a
// field the file cuts off keeps the zeros the window starts with.
bool HoldsTheFilesBytes(const SettingsRecord& record, const uint8_t* data, size_t size) {
    const uint32_t fields[] = {record.port,     record.baud,     record.parity,
                               record.byteSize, record.stopBits, record.keySound};
    for (size_t i = 0; i < 24; ++i) {
        const uint8_t byte = static_cast<uint8_t>(fields[i / 4] >> (8 * (i % 4)));
        if (byte != (i < size ? data[i] : 0)) return false;
    }
    return true;
}

bool IsApplicable(const LineSettings& s) {
    return s.port >= 1 && s.port <= 8 && IsTableBaud(s.baud) && s.parity <= 3 && s.byteSize >= 5 &&
           s.byteSize <= 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ScratchDir scratch;
    const std::string& dir = scratch.path;
    WriteFile(ConfigPath(dir), data, size);

    SettingsRecord saved;  // all zeros, as in a new window
    LineSettings active;
    LoadConfig(dir, saved, active);
    Check(HoldsTheFilesBytes(saved, data, size), "the record holds the file's first 24 bytes");
    Check(IsApplicable(active), "the line values are within what the port takes");

    // Opening the port brings them into the port's own tables.
    FakeTransport device;
    FakeDisplay display;
    DisplayMirror mirror(display);
    PortBinding binding(device, mirror);
    binding.SetActiveSettings(active);
    binding.OpenPort();
    const LineSettings& applied = binding.ActiveSettings();
    Check(binding.PortOpen(), "the port opens");
    Check(IsApplicable(applied) && applied.parity <= 2 && applied.stopBits == 2,
          "the applied line is one of the port's");
    Check(device.applied.portNo == static_cast<int>(applied.port) &&
              device.applied.byteSize == static_cast<int>(applied.byteSize) &&
              device.applied.stopBits == sbTwoStopBit,
          "the port runs with the applied values");

    // Saving writes the record back; reading that gives the same again.
    Check(SaveConfig(dir, saved), "the record is saved");
    SettingsRecord again;
    LineSettings againActive;
    LoadConfig(dir, again, againActive);
    Check(again == saved && againActive == active, "a saved record reads back the same");
    Check(std::filesystem::file_size(ConfigPath(dir)) == 24, "a saved file has 24 bytes");
    return 0;
}
