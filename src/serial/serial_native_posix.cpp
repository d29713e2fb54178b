// Linux: termios2, so that the rates set by QSerialPort (BOTHER for 14400)
// survive the format change. <termios.h> cannot be included beside it.
#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "serial/serial_native.h"

namespace vantiro {
namespace {

tcflag_t SizeFlag(int byteSize) {
    switch (byteSize) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

tcflag_t ParityFlags(TParity parity) {
    switch (parity) {
        case ptOddParity: return PARENB | PARODD;
        case ptEvenParity: return PARENB;
        case ptMarkParity: return PARENB | CMSPAR | PARODD;
        case ptSpaceParity: return PARENB | CMSPAR;
        default: return 0;
    }
}

}  // namespace

namespace serial_native {

// Slaves of the Unix 98 pseudo-terminals: majors 136 to 143.
bool IsPseudoTerminal(int device) {
    struct stat info;
    if (fstat(device, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int devMajor = major(info.st_rdev);
    return devMajor >= 136 && devMajor <= 143;
}

int ApplyCharacterFormat(int device, int byteSize, TParity parity,
                         bool (*mayKeepOtherFormat)(int)) {
    // Set with the ioctl, not tcsetattr: glibc's tcsetattr calls a change
    // refused when a pseudo-terminal keeps its 8 bits and nothing else in the
    // request differs from what the line has, which is every step of a line
    // search on a pty that was left raw.
    struct termios2 line;
    if (ioctl(device, TCGETS2, &line) == -1) return errno;
    const tcflag_t formatBits = CSIZE | PARENB | PARODD | CMSPAR;
    const tcflag_t wanted = SizeFlag(byteSize) | ParityFlags(parity);
    line.c_cflag = (line.c_cflag & ~formatBits) | wanted;
    if (ioctl(device, TCSETS2, &line) == -1) return errno;
    if (ioctl(device, TCGETS2, &line) == -1) return errno;
    // A driver answers a format it cannot run by silently keeping another;
    // only a pseudo-terminal, which has no line to get wrong, may do that.
    if ((line.c_cflag & (CSIZE | PARENB)) != (wanted & (CSIZE | PARENB)) &&
        !mayKeepOtherFormat(device))
        return EINVAL;
    return 0;
}

void DiscardInput(int device) {
    ioctl(device, TCFLSH, TCIFLUSH);
}

bool TakeWaiting(int device, const std::function<void(const uint8_t*, size_t)>& take) {
    for (;;) {
        // Asking first tells "nothing yet" from "gone": a read answers 0 to
        // both, a hung-up terminal refuses the question.
        int waiting = 0;
        if (ioctl(device, FIONREAD, &waiting) == -1) return false;
        if (waiting <= 0) return true;
        uint8_t chunk[512];
        const ssize_t got = read(device, chunk, std::min<size_t>(sizeof chunk, waiting));
        if (got > 0) {
            take(chunk, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // Nothing read where bytes were waiting means the terminal hung up;
        // EAGAIN only that another reader took them first.
        return got < 0 && errno == EAGAIN;
    }
}

long PutSome(int device, const uint8_t* data, size_t length) {
    for (;;) {
        const ssize_t put = write(device, data, length);
        if (put >= 0) return static_cast<long>(put);
        if (errno == EAGAIN) return 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace serial_native

}  // namespace vantiro
