// Takes the single-instance guard named on its command line, says "held" or
// "refused", and keeps the guard until its standard input ends. A second
// argument, on POSIX, stands in for /run/user.
#include <cstdio>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: single_instance_holder <guard name> [<runtime root>]\n");
        return 2;
    }
    vantiro::SingleInstanceGuard guard;
#ifndef _WIN32
    const bool held = argc == 3 ? guard.AcquireUnder(argv[1], argv[2]) : guard.Acquire(argv[1]);
#else
    const bool held = guard.Acquire(argv[1]);
#endif
    std::puts(held ? "held" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
