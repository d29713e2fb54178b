// Linux: termios2, which sets any rate (BOTHER for 14400 and the other rates
// without a constant). <termios.h> cannot be included beside it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/file.h>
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

// The rate's own constant where it has one (older drivers know only those),
// BOTHER with the number otherwise.
tcflag_t RateFlag(int rate) {
    switch (rate) {
        case 110: return B110;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return BOTHER;
    }
}

int Descriptor(serial_native::DeviceHandle device) {
    return static_cast<int>(device);
}

}  // namespace

namespace serial_native {

// Slaves of the Unix 98 pseudo-terminals: majors 136 to 143.
bool IsPseudoTerminal(const std::string& device) {
    struct stat info;
    if (stat(device.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int devMajor = major(info.st_rdev);
    return devMajor >= 136 && devMajor <= 143;
}

int OpenDevice(const std::string& device, DeviceHandle& handle) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    // The descriptor lock first: the exclusive mode stays on the terminal
    // until its last close, and set on a device another program holds it
    // would keep that program from opening it again.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return EBUSY;
    }
    // Not a terminal at all refuses this; the line settings will say so.
    ioctl(fd, TIOCEXCL);
    handle = fd;
    return 0;
}

void CloseDevice(DeviceHandle device) {
    // Another descriptor (a pseudo-terminal's other end) may keep the
    // terminal open: the exclusive mode would outlive this close.
    ioctl(Descriptor(device), TIOCNXCL);
    close(Descriptor(device));
}

int ApplyLine(DeviceHandle device, int rate, int byteSize, TParity parity,
              bool mayKeepOtherFormat) {
    const int fd = Descriptor(device);
    // Set with the ioctl, not tcsetattr: glibc's tcsetattr calls a change
    // refused when a pseudo-terminal keeps its 8 bits and nothing else in the
    // request differs from what the line has, which is every step of a line
    // search on a pty that was left raw.
    struct termios2 line;
    if (ioctl(fd, TCGETS2, &line) == -1) return errno;
    // Raw: no translation, no echo, no signals, no software flow control;
    // the parity bit is stripped but not checked.
    line.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_iflag |= IGNPAR;
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    const tcflag_t wanted = SizeFlag(byteSize) | ParityFlags(parity);
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CRTSCTS | CBAUD | CIBAUD);
    // No input rate of its own (CIBAUD 0): the line receives at its output rate.
    line.c_cflag |= wanted | RateFlag(rate) | CSTOPB | CREAD | CLOCAL;
    line.c_ispeed = line.c_ospeed = static_cast<speed_t>(rate);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &line) == -1) return errno;
    if (ioctl(fd, TCGETS2, &line) == -1) return errno;
    // A driver answers a format it cannot run by silently keeping another;
    // only a pseudo-terminal, which has no line to get wrong, may do that.
    if ((line.c_cflag & (CSIZE | PARENB)) != (wanted & (CSIZE | PARENB)) && !mayKeepOtherFormat)
        return EINVAL;
    // Devices without modem lines (pseudo-terminals, some adapters) refuse
    // this; their line works all the same.
    const int modemLines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &modemLines);
    return 0;
}

void DiscardInput(DeviceHandle device) {
    ioctl(Descriptor(device), TCFLSH, TCIFLUSH);
}

bool TakeWaiting(DeviceHandle device, const std::function<void(const uint8_t*, size_t)>& take) {
    const int fd = Descriptor(device);
    for (;;) {
        // Asking first tells "nothing yet" from "gone": a read answers 0 to
        // both, a hung-up terminal refuses the question.
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) == -1) return false;
        if (waiting <= 0) return true;
        uint8_t chunk[512];
        const ssize_t got = read(fd, chunk, std::min<size_t>(sizeof chunk, waiting));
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

long PutSome(DeviceHandle device, const uint8_t* data, size_t length) {
    for (;;) {
        const ssize_t put = write(Descriptor(device), data, length);
        if (put >= 0) return static_cast<long>(put);
        if (errno == EAGAIN) return 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace serial_native

}  // namespace vantiro
