/*
 * Chooses between a serial and a network transport each time the port is opened, by reading the
 * port's entry afresh. Until then, written bytes and the line format are kept here; the opening
 * hands both to the chosen transport before activating it. Other calls go mostly to the transport
 * chosen last.
 */
#include "serial/com_port_transport.h"

#include <utility>

#include "platform/port_entry.h"

namespace vantiro {

ComPortTransport::ComPortTransport(std::string portDir, std::unique_ptr<Transport> serial,
                                   std::unique_ptr<NetworkTransport> network)
    : portDir_(std::move(portDir)),
      serial_(std::move(serial)),
      network_(std::move(network)),
      current_(serial_.get()) {}

void ComPortTransport::SetActive(bool active) {
    if (!active) {
        current_->SetActive(false);
        return;
    }
    if (current_->Active()) return;
    const PortEntry entry = ReadPortEntry(portNo_, portDir_);
    entryProblem_.clear();
    switch (entry.kind) {
        case PortEntry::Kind::network:
            UseFor(network_.get());
            network_->SetAddress(entry.address);
            break;
        case PortEntry::Kind::malformed:
            // Mended by hand while the program runs, it is read again at the
            // next retry.
            entryProblem_ = entry.problem;
            // Thrown before any switch, so the bytes held in unsent_ wait for a later opening.
            throw EComm32Error(entry.problem, PortRefusal::malformedEntry, entry.path);
        default: UseFor(serial_.get()); break;
    }
    if (LineControl* line = current_->Line()) line_.ApplyTo(*line);
    current_->Write(unsent_.Data(), static_cast<int>(unsent_.Size()));
    // Cleared before the opening, which may throw, so that a retry does not hand the same bytes
    // over twice.
    unsent_.Clear();
    current_->SetActive(true);
}

int ComPortTransport::Write(const uint8_t* data, int length) {
    if (current_->Active()) return current_->Write(data, length);
    return length <= 0 ? 0 : static_cast<int>(unsent_.Append(data, static_cast<size_t>(length)));
}

void ComPortTransport::UseFor(Transport* transport) {
    if (transport == current_) return;
    current_->SetActive(false);
    current_ = transport;
}

void ComPortTransport::SetPortNo(int portNo) {
    serial_->SetPortNo(portNo);
    network_->SetPortNo(portNo);
    portNo_ = portNo;
}

std::string ComPortTransport::Description() const {
    // After a malformed entry current_ is still the earlier choice, so its description would
    // mislead.
    return entryProblem_.empty() ? current_->Description() : std::string();
}

}  // namespace vantiro
