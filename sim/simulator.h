#pragma once

#include <signal.h>

#include <csignal>

#include "sim/instrument.h"
#include "sim/message_reader.h"
#include "sim/options.h"
#include "sim/outbox.h"
#include "sim/pty_line.h"
#include "sim/silence.h"
#include "sim/traffic_log.h"

namespace sim {

// Moves bytes between the line and the instrument: reads the PC's messages
// from the master, has the instrument answer those that came at its rate,
// and writes the answers as the shaping options say.
class Simulator {
public:
    Simulator(const Options& options, PtyLine& line, TrafficLog& log);

    // Runs until *stop is set. Signals are let in only while waiting, with
    // waitMask as the signal mask, so a stop is never missed between a
    // check and a wait. Returns the exit status.
    int Run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask);

private:
    using Clock = Outbox::Clock;

    void Receive(const std::string& bytes, Clock::time_point now);
    void Send(Clock::time_point now);

    PtyLine& line_;
    TrafficLog& log_;
    Instrument instrument_;
    MessageReader reader_;
    Outbox outbox_;
    Silence silence_;
    std::string unsent_;
    Clock::time_point start_;
};

}  // namespace sim
