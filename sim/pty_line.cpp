/*
 * Creates a pseudo-terminal, sets its slave up as a raw serial line and wraps non-blocking reads
 * and writes on the master. Open does the set-up in the order the system needs and hands over a
 * PtyLine that owns both descriptors. Reads and writes turn errno into a few outcomes, so the
 * caller can tell "try later" from a real failure. On a failure errno is left for the caller to
 * report.
 */
#include "sim/pty_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sim/line_rate.h"

namespace sim {

ReadResult ReadMaster(int masterFd) {
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
        if (n > 0) return {ReadStatus::Data, std::string(buffer, static_cast<std::size_t>(n))};
        if (n == 0) return {ReadStatus::Nothing, {}};
        // A signal cut the call short before any data came, so it is simply repeated.
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {ReadStatus::Nothing, {}};
        if (errno == EIO) return {ReadStatus::NoPeer, {}};
        return {ReadStatus::Failed, {}};
    }
}

std::optional<PtyLine> PtyLine::Open(uint32_t baud, std::string* error) {
    // The message is built before the return destroys line, so the closing of descriptors cannot
    // change the errno it reports.
    auto fail = [&](const char* what) {
        *error = std::string(what) + ": " + std::strerror(errno);
        return std::nullopt;
    };

    // O_NOCTTY, here and on the slave, keeps the terminal from becoming the controlling terminal
    // of this process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return fail("posix_openpt");
    PtyLine line(master, -1, {});  // closes what is open on every way out

    // O_NONBLOCK is added to the flags already set. Without it a read or write on the master could
    // hold up the simulator's single loop.
    if (::fcntl(master, F_SETFD, FD_CLOEXEC) != 0 ||
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
        return fail("fcntl");
    }
    if (::grantpt(master) != 0) return fail("grantpt");
    // The slave cannot be opened until the pty is unlocked, so this has to come before the open
    // below.
    if (::unlockpt(master) != 0) return fail("unlockpt");
    char path[128];
    if (::ptsname_r(master, path, sizeof path) != 0) return fail("ptsname_r");
    line.slavePath_ = path;

    line.slave_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line.slave_ < 0) return fail(path);

    // Starts from the current settings because cfmakeraw changes only some of the flags.
    termios t{};
    if (::tcgetattr(line.slave_, &t) != 0) return fail("tcgetattr");
    ::cfmakeraw(&t);
    // CLOCAL ignores modem control lines and CREAD enables the receiver.
    t.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(line.slave_, TCSANOW, &t) != 0) return fail("tcsetattr");
    // Set last: the settings written above still carry the rate that was read before, and would
    // put it back.
    if (!WriteLineRate(line.slave_, baud)) return fail("line rate");

    return line;
}

PtyLine::PtyLine(int master, int slave, std::string slavePath)
    : master_(master), slave_(slave), slavePath_(std::move(slavePath)) {}

PtyLine::PtyLine(PtyLine&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      slave_(std::exchange(other.slave_, -1)),
      slavePath_(std::move(other.slavePath_)) {}

PtyLine::~PtyLine() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

std::optional<uint32_t> PtyLine::LineRate() const {
    return ReadLineRate(master_);
}

long PtyLine::Write(std::string_view bytes) const {
    for (;;) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        // May be fewer bytes than were given; the caller has to keep the rest and offer it again.
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
}

// The result of the ioctl is ignored, as Run calls this again on each round.
void PtyLine::ClearExclusive() const {
    ::ioctl(slave_, TIOCNXCL);
}

}  // namespace sim
