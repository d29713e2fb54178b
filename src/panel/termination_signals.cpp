/*
 * Turns termination signals into a Qt signal by way of a pipe. The first signal starts the alarm
 * and writes a byte, which wakes the notifier, so onReadable emits from the event loop rather than
 * inside the handler. The pipe and flag are file-wide because a handler gets no object pointer.
 */
#include "panel/termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace vantiro {
namespace {

int wakeUp[2] = {-1, -1};
// Never reset, so SIGTERM followed by SIGINT also ends the process at once.
volatile sig_atomic_t asked = 0;

[[noreturn]] void EndNow() {
    constexpr char kLine[] = "vantiro: ended without waiting for the close to finish\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kLine, sizeof kLine - 1);
    // Unlike exit, this runs no destructors or atexit handlers, which a signal handler must not
    // enter.
    _exit(1);
}

void OnSignal(int) {
    if (asked) EndNow();
    asked = 1;
    alarm(TerminationSignals::kGraceSeconds);
    // The interrupted code may still need errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wakeUp[1], &byte, 1);
    errno = saved;
}

void OnGraceOver(int) {
    EndNow();
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Without a pipe no handler is installed and the signals keep their previous effect.
    if (pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
    action.sa_handler = OnGraceOver;
    sigaction(SIGALRM, &action, nullptr);
}

// The grace goes on past this object: the way out after it (the box about
// a failed save, the session's end) is as bound by it as the close.
TerminationSignals::~TerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : kSignals) sigaction(signal, &action, nullptr);
}

void TerminationSignals::onReadable() {
    char bytes[16];
    // Drained until the non-blocking read fails, since leftover bytes would fire the notifier
    // again.
    while (read(wakeUp[0], bytes, sizeof bytes) > 0) {
    }
    emit terminationRequested();
}

}  // namespace vantiro
