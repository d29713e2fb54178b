#pragma once

#include <memory>
#include <string>
#include <utility>

#include "link/kept_line_format.h"
#include "link/port_queues.h"
#include "link/transport.h"
#include "serial/network_transport.h"

namespace vantiro {
// Port n as the user set it up: the serial port that n opens, or, where
// the "COMn" entry in the program's folder names an address, that port on
// the network. The entry is read at every opening, so a port is pointed
// elsewhere without a restart; the line format set counts for either.
//
// The link sees one transport whatever port n is, and so does the program's
// start: one place decides, at the moment of opening, what the port is.
class ComPortTransport : public Transport {
public:
    // serial opens the serial ports; network reaches the ports on the network.
    ComPortTransport(std::string portDir, std::unique_ptr<Transport> serial,
                     std::unique_ptr<NetworkTransport> network);

    void SetActive(bool active) override;
    bool Active() const override { return current_->Active(); }
    void SetPortNo(int portNo) override;
    int PortNo() const override { return portNo_; }
    int Read(uint8_t* buffer, int max) override { return current_->Read(buffer, max); }
    int Write(const uint8_t* data, int length) override;
    void Purge() override { current_->Purge(); }
    // Kept here and handed to the port that opens.
    LineControl* Line() override { return &line_; }
    // The notices of the port opened last, where it gives them.
    ArrivalNotice* Arrivals() override { return current_->Arrivals(); }
    // Only a port on the network learns anything of its line.
    void SetNoteHandler(NoteHandler handler) override {
        network_->SetNoteHandler(std::move(handler));
    }
    std::string Description() const override;
    bool OverNetwork() const override { return current_->OverNetwork(); }
    bool Connected() const override { return current_->Connected(); }

private:
    // Leaves the other transport closed; what it still held is not for this port.
    void UseFor(Transport* transport);

    std::string portDir_;
    std::unique_ptr<Transport> serial_;
    std::unique_ptr<NetworkTransport> network_;
    Transport* current_;
    int portNo_ = 2;
    KeptLineFormat line_{[this] { current_->SetActive(false); }};
    // Written while closed: handed to whichever port opens next, which
    // sends it by its own rule.
    ByteQueue unsent_;
    std::string entryProblem_;  // what is wrong with the entry the last opening read
};

}  // namespace vantiro
