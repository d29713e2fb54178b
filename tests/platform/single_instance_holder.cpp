// Takes the single-instance guard named on its command line, says "held" or
// "refused", and keeps the guard until its standard input ends. A second
// argument, on POSIX, stands in for /run/user. It leaves "copy PID" as its
// record, and says on a second line the record it left or, refused, the one
// the holder left.
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: single_instance_holder <guard name> [<runtime root>]\n");
        return 2;
    }
    vantiro::SingleInstanceGuard guard;
    const std::string record = "copy " + std::to_string(getpid());
#ifndef _WIN32
    const bool held =
        argc == 3 ? guard.AcquireUnder(argv[1], argv[2], record) : guard.Acquire(argv[1], record);
#else
    const bool held = guard.Acquire(argv[1], record);
#endif
    std::puts(held ? "held" : "refused");
    std::puts(held ? record.c_str() : guard.HolderRecord().c_str());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
