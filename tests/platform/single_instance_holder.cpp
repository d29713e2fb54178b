// Takes the single-instance guard named on its command line, says "held" or
// "refused", and keeps the guard until its standard input ends.
#include <cstdio>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: single_instance_holder <guard name>\n");
        return 2;
    }
    vantiro::SingleInstanceGuard guard;
    std::puts(guard.Acquire(argv[1]) ? "held" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
