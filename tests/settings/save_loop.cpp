// Saves the two records in turn into the directory given, with the panel's
// own save, until it is killed: the process the crash test kills halfway
// through a save. The first save writes the record the file does not hold,
// so that every save changes the file. The second file given keeps the
// number of the save under way (see save_number.h).
#include <cstdio>
#include <string>

#include "save_number.h"
#include "save_records.h"
#include "settings/config_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_loop DIRECTORY SAVE-NUMBER-FILE\n");
        return 2;
    }
    const std::string dir = argv[1];
    SaveNumber number(argv[2]);
    if (!number.ok()) return 2;
    vantiro::SettingsRecord held;
    vantiro::LineSettings unused;
    vantiro::LoadConfig(dir, held, unused);
    const bool firstHeld = held == vantiro::kFirstRecord;
    for (uint32_t save = 1;; ++save) {
        number.Set(save);
        const bool first = (save % 2 == 1) != firstHeld;
        if (!vantiro::SaveConfig(dir, first ? vantiro::kFirstRecord : vantiro::kSecondRecord))
            return 1;
    }
}
