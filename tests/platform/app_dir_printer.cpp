// Says where the program would keep its settings when run from where this
// copy lies, with the environment it was given.
#include <cstdio>

#include "platform/app_dir.h"

int main() {
    std::puts(vantiro::AppDir().c_str());
    return 0;
}
