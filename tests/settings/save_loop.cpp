// Saves the two records in turn into the directory given, with the panel's
// own save, until it is killed: the process the crash test kills halfway
// through a save.
#include <cstdio>
#include <string>

#include "save_records.h"
#include "settings/config_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_loop DIRECTORY\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (;;) {
        if (!vantiro::SaveConfig(dir, vantiro::kFirstRecord)) return 1;
        if (!vantiro::SaveConfig(dir, vantiro::kSecondRecord)) return 1;
    }
}
