// termios2 reads the rate back as set, 14400 included; <termios.h> cannot be
// included beside it.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "pty_peer.h"

namespace {

// Reads errno, so it must be called straight after the call that failed, before anything else can
// overwrite it.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PortDir::PortDir() {
    char pattern[] = "/tmp/vantiro-ports-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("mkdtemp");
    path_ = pattern;
}

PortDir::~PortDir() {
    // rmdir removes only an empty directory, so the links recorded by Link have to go first.
    for (const std::string& link : links_) unlink(link.c_str());
    rmdir(path_.c_str());
}

// symlink does not overwrite, so linking the same port number twice in one directory throws. Port
// 3 becomes path_/COM3.
void PortDir::Link(int portNo, const std::string& target) {
    const std::string link = path_ + "/COM" + std::to_string(portNo);
    if (symlink(target.c_str(), link.c_str()) != 0) Fail("symlink " + link);
    links_.push_back(link);
}

PtyPeer::PtyPeer(int portNo) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) Fail("posix_openpt");
    // The slave cannot be opened until the master has been unlocked, so this comes before the open
    // below. O_NONBLOCK on the master is what lets Take stop at an empty line and Send notice a
    // full one.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("unlockpt");
    slavePath_ = ptsname(master_);
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0) Fail("open " + slavePath_);
    dir_.Link(portNo, slavePath_);
}

PtyPeer::~PtyPeer() {
    Hangup();
}

// A write may take only part of the bytes, so the rest is offered again, after a 1 ms pause when
// the buffer is full. There is no time limit: someone has to read the slave if the bytes exceed
// what the system buffers.
void PtyPeer::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = write(master_, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<size_t>(put));
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            Fail("write to master");
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// Gives -1 when the query fails, as it does after Hangup, which AwaitWaiting treats like too few
// bytes.
int PtyPeer::Waiting() const {
    int waiting = 0;
    if (ioctl(slave_, FIONREAD, &waiting) != 0) return -1;
    return waiting;
}

bool PtyPeer::AwaitWaiting(int count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (Waiting() < count) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string PtyPeer::Take() {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(master_, chunk, sizeof chunk);
        // Nothing left (EAGAIN), end of file and a real error all end the loop alike; the caller
        // just gets what was read so far.
        if (got <= 0) return bytes;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

// Returns early once count bytes are there, possibly with more than count, and with fewer when the
// time runs out.
std::string PtyPeer::Receive(size_t count, int timeoutMs) {
    std::string bytes = Take();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Checked before poll, for which a negative timeout means waiting forever.
        if (left.count() <= 0) break;
        pollfd ready{master_, POLLIN, 0};
        poll(&ready, 1, static_cast<int>(left.count()));
        bytes += Take();
    }
    return bytes;
}

PtyPeer::Line PtyPeer::Applied() const {
    // On Linux the master's termios requests act on the slave.
    struct termios2 line;
    if (ioctl(master_, TCGETS2, &line) != 0) Fail("TCGETS2");
    // Positional, so the order must match the fields of Line. Either of IXON and IXOFF is enough
    // to report xonXoff.
    return {line.c_ispeed, line.c_ospeed, (line.c_cflag & CSTOPB) != 0,
            (line.c_cflag & CRTSCTS) != 0, (line.c_iflag & (IXON | IXOFF)) != 0};
}

void PtyPeer::LeaveRaw() {
    struct termios2 line;
    if (ioctl(master_, TCGETS2, &line) != 0) Fail("TCGETS2");
    line.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_iflag |= IGNPAR;
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // Character size and rate are codes of several bits, so the old ones are cleared before CS8
    // and B9600 are or'ed in.
    line.c_cflag &= ~(CSIZE | PARENB | CBAUD | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL | CSTOPB | B9600;
    line.c_ispeed = line.c_ospeed = 9600;
    // With both at zero a read returns at once, even with no bytes.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (ioctl(master_, TCSETS2, &line) != 0) Fail("TCSETS2");
}

void PtyPeer::Hangup() {
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    // Marks both as closed, so the destructor's call after an explicit Hangup does not close
    // descriptors that may since have been reused.
    master_ = slave_ = -1;
}
