#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/serial_ports.h"

namespace vantiro {
// The numbers that ports keep for the rest of the run.
//
// COMn counts the ports present, so pulling the first of two adapters would
// hand its number to the second, and the panel would go on with another
// instrument without a word. Once a number has opened a port found on the
// machine, the numbers stay as they were then: each port present keeps its
// own until the program ends, and while a port is away its number names it
// and opens nothing else. Ports that come later are counted around them.
//
// Until then nothing is kept: the numbers follow the ports present, so an
// adapter plugged in after the start takes the number it would have had had
// it been there from the start.
class PortAssignments {
public:
    // A number has opened port (as PortFor gave it). When that is one of
    // the ports present, an adapter by its by-id name or a built-in port,
    // every port present keeps the number it has now; an entry or the old
    // name of a port keeps nothing.
    void Opened(const SerialPort& port, const std::vector<SerialPort>& present);

    // What port n is among the ports present: the port it holds, as present
    // now or, when it is away, with no device behind its name; else, n being
    // the k-th number that holds nothing, the k-th present port that no
    // number holds. Nothing past those.
    std::optional<SerialPort> PortNumbered(int portNo,
                                           const std::vector<SerialPort>& present) const;

private:
    std::map<int, SerialPort> held_;
};

// This run's: the serial port records its openings here, and every list of
// the ports numbers them with it.
PortAssignments& ThisRunsAssignments();

}  // namespace vantiro
