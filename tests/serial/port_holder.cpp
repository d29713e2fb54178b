// Holds a port from another process: opens COMn of the given directory,
// prints "open" or "refused: <reason>", and keeps the port until its standard
// input ends.
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#include "serial/serial_transport.h"

using namespace vantiro;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: port_holder <port directory> <port number>\n");
        return 2;
    }
    SerialTransport device(argv[1]);
    device.SetPortNo(std::atoi(argv[2]));
    try {
        device.SetActive(true);
    } catch (const EComm32Error& error) {
        std::printf("refused: %s\n", error.what());
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
