// vantiro-sim: the field transmitter on a pseudo-terminal. See HelpText().
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/options.h"
#include "sim/pty_line.h"
#include "sim/simulator.h"
#include "sim/slave_symlink.h"
#include "sim/traffic_log.h"

namespace {

// Set in the signal handler and polled by Simulator::Run. A volatile sig_atomic_t is what a
// handler may portably write, and the handler does nothing beyond that one store.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) {
    stopRequested = 1;
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals stay blocked except while the simulator waits, so one
// that comes while a message is handled ends the wait that follows.
sigset_t TakeStopSignals() {
    sigset_t block, previous;
    sigemptyset(&block);
    for (const int s : kStopSignals) sigaddset(&block, s);
    // Blocked before the handlers go in, so a stop signal from here on stays pending until a wait
    // lets it in. The mask saved in previous is the one the process was started with.
    sigprocmask(SIG_BLOCK, &block, &previous);

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kStopSignals) sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a closed log pipe must not kill the line

    // The stop signals are taken out of the wait mask even if the process was started with them
    // blocked. Otherwise the wait would keep them out too and the loop would not see a stop.
    for (const int s : kStopSignals) sigdelset(&previous, s);
    return previous;
}

}  // namespace

int main(int argc, char** argv) {
    const sim::ParsedOptions parsed =
        sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::fprintf(stderr, "vantiro-sim: %s\n(vantiro-sim --help lists the options)\n",
                     parsed.error.c_str());
        return 2;
    }
    const sim::Options& options = *parsed.options;
    if (options.help) {
        std::fputs(sim::HelpText().c_str(), stdout);
        return 0;
    }

    // Comes before the pty and the symlink are made. A stop signal during set-up then waits for
    // Run, and main returns normally, so the destructors get to remove the link.
    const sigset_t waitMask = TakeStopSignals();

    std::string error;
    std::optional<sim::PtyLine> line = sim::PtyLine::Open(options.baud, &error);
    if (!line) {
        std::fprintf(stderr, "vantiro-sim: %s\n", error.c_str());
        return 1;
    }

    // Owns only a file opened here; logTo is the borrowed pointer that is used. With "-" this
    // stays null, so stdout is not closed through it, and without a log both stay null.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile(nullptr, std::fclose);
    std::FILE* logTo = nullptr;
    if (options.logPath == "-") {
        logTo = stdout;
    } else if (!options.logPath.empty()) {
        logFile.reset(std::fopen(options.logPath.c_str(), "a"));
        if (!logFile) {
            std::perror(("vantiro-sim: " + options.logPath).c_str());
            return 1;
        }
        logTo = logFile.get();
    }
    sim::TrafficLog log(logTo);

    const bool linked = !options.linkPath.empty();
    // Declared after line, so it is destroyed first: the link goes away before the pty it names is
    // closed.
    const std::optional<sim::SlaveSymlink> link =
        linked ? sim::SlaveSymlink::Create(options.linkPath, line->SlavePath(), &error)
               : std::nullopt;
    // An empty link can mean "not asked for" or "could not be made"; linked tells the two apart.
    if (linked && !link) {
        std::fprintf(stderr, "vantiro-sim: %s\n", error.c_str());
        return 1;
    }

    // The first line on standard output: the device the PC is to open.
    std::printf("%s\n", line->SlavePath().c_str());
    // Standard output is usually fully buffered when it is a pipe, so without the flush a program
    // waiting for the path could wait until exit. The link already exists by this point.
    std::fflush(stdout);

    log.Note("slave " + line->SlavePath() + (link ? ", link " + options.linkPath : std::string()) +
             "; " + std::to_string(options.baud) + " baud, parity " +
             sim::ParityName(options.parity) + " (a label: a pty carries no parity), language " +
             (options.language == sim::Language::Chinese ? "zh" : "en"));

    // The simulator keeps references to line and log, so both must be declared before it and
    // outlive it.
    sim::Simulator simulator(options, *line, log);
    return simulator.Run(&stopRequested, &waitMask);
}
