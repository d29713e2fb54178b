/*
 * Runs a single-threaded loop that waits on the pty master, feeds what arrives to the instrument
 * and writes out the answers once they are due. Received bytes go through the message reader, the
 * silence check and the instrument into the outbox. Bytes that have fallen due move from there to
 * unsent_, which holds whatever the line has not yet taken. The loop ends on the stop flag, or
 * with status 1 when the wait or a read fails.
 */
#include "sim/simulator.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {

namespace {

// Sets only the baud rate and language from the options; the other settings keep their defaults.
TransmitterSettings InitialSettings(const Options& options) {
    TransmitterSettings settings;
    settings.baud = options.baud;
    settings.language = options.language;
    return settings;
}

// Longest wait with nothing to do: also the pace at which a line without a
// peer is looked at again and the exclusive mode is cleared.
constexpr std::chrono::milliseconds kIdleWait{100};

}  // namespace

Simulator::Simulator(const Options& options, PtyLine& line, TrafficLog& log)
    : line_(line),
      log_(log),
      instrument_(InitialSettings(options)),
      outbox_(options.shaping),
      silence_(options.silence),
      start_(Clock::now()) {}

int Simulator::Run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask) {
    bool peerGone = false;
    while (!*stop) {
        auto wait = kIdleWait;
        if (const auto due = outbox_.NextDue()) {
            // Rounded up, so that 12.3 ms becomes 13 and the loop does not wake just before the
            // chunk is due and spin. Overdue chunks give 0, and distant ones are cut to the idle
            // wait.
            wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now()),
                              std::chrono::milliseconds(0), kIdleWait);
        }
        // Without a peer the master reports a hang-up at once and for good:
        // it is left out of the wait so that the loop does not spin.
        pollfd pfd{peerGone ? -1 : line_.MasterFd(),
                   static_cast<short>(POLLIN | (unsent_.empty() ? 0 : POLLOUT)), 0};
        // The wait is at most 100 ms, which is 100,000,000 ns. The nanosecond field must stay
        // below one second, so an idle wait of 1 s or more would need the seconds field too.
        const timespec timeout{0, static_cast<long>(wait.count()) * 1000000L};
        // EINTR is how a stop signal ends the wait, so it goes on to the check of *stop.
        if (::ppoll(&pfd, 1, &timeout, waitMask) < 0 && errno != EINTR) {
            log_.Note(std::string("ppoll: ") + std::strerror(errno));
            return 1;
        }
        if (*stop) break;
        // Receive and Send share this time, so with no delay an answer is due at exactly now and
        // goes out in the same round.
        const auto now = Clock::now();

        // Without a peer the descriptor is not polled and reports no events, so a read is tried on
        // each round to notice when someone opens the line.
        if (peerGone || (pfd.revents & (POLLIN | POLLHUP | POLLERR))) {
            const ReadResult read = line_.Read();
            switch (read.status) {
                case ReadStatus::Data: Receive(read.bytes, now); break;
                case ReadStatus::Nothing: break;
                case ReadStatus::NoPeer:
                    // Noted once per loss of the peer, not on every later try.
                    if (!peerGone) log_.Note("no one has the line open");
                    break;
                case ReadStatus::Failed:
                    log_.Note(std::string("read: ") + std::strerror(errno));
                    return 1;
            }
            peerGone = read.status == ReadStatus::NoPeer;
        }
        // Runs whatever ended the wait, since a chunk may have fallen due by time alone.
        Send(now);
        line_.ClearExclusive();
    }
    log_.Note("stopped");
    return 0;
}

void Simulator::Receive(const std::string& bytes, Clock::time_point now) {
    // All messages from one read are judged at the same time since start.
    const double seconds = std::chrono::duration<double>(now - start_).count();
    for (const Message& message : reader_.Feed(bytes)) {
        log_.Received(message.raw);
        // Checked for each message and before the instrument sees it, so a silent period leaves
        // the settings alone. With --silent-after 2, a third message in the same read already goes
        // unanswered.
        if (silence_.Silent(seconds)) {
            log_.Note("silent");
            continue;
        }
        // Read afresh for each message, because the PC can change the rate while the simulator
        // runs.
        const auto baud = line_.LineRate();
        if (!baud) {
            log_.Note(std::string("line rate unreadable: ") + std::strerror(errno));
            continue;
        }
        const Reply reply = instrument_.Handle(message.text, *baud, seconds);
        for (const std::string& note : reply.notes) log_.Note(note);
        // A reply without frames does not count towards --silent-after. One with frames counts
        // when it is queued, not when it has been sent.
        if (!reply.frames.empty()) {
            outbox_.Queue(reply.frames, now);
            silence_.CountReply();
        }
    }
    if (const std::size_t dropped = reader_.TakeDropped()) {
        log_.Note(std::to_string(dropped) + " bytes without framing dropped");
    }
}

void Simulator::Send(Clock::time_point now) {
    // Appended behind what an earlier partial write left over, which keeps the bytes in order.
    unsent_ += outbox_.TakeDue(now);
    if (unsent_.empty()) return;
    const long n = line_.Write(unsent_);
    // Only the bytes the line took are logged and removed. With 0 everything stays, and the next
    // wait also watches for room to write.
    if (n > 0) {
        log_.Sent(std::string_view(unsent_).substr(0, static_cast<std::size_t>(n)));
        unsent_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0) {
        // EIO: no one has the slave open, so no one would read this.
        log_.Note(std::to_string(unsent_.size()) + " bytes dropped: " + std::strerror(errno));
        unsent_.clear();
    }
}

}  // namespace sim
