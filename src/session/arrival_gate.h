#pragma once

#include <cstdint>
#include <string>

#include "link/port_queues.h"
#include "link/transport.h"

namespace vantiro {
// Stands between the port and the link, so that a tick run late reads only
// what had arrived by the time it stands for. The link reads what the drive
// has let in (Admit): bytes known to have arrived by then, which every tick
// from then on may read; bytes still in the port wait for the next
// admission. Everything else goes straight to the port.
//
// The 255-byte rule of the receive queue holds across the two: what the
// port brings while 255 admitted bytes wait unread is lost, as it would be
// in the queue; the oldest are kept.
//
// So does a port that goes away by itself: the link sees it gone from the
// admission that finds it gone, not in the ticks run late before it.
class ArrivalGate : public Transport {
public:
    explicit ArrivalGate(Transport& port) : port_(port) {}

    // Lets in what the port has received; how many bytes were kept.
    int Admit();
    // Bytes admitted and not yet read.
    int Waiting() const { return static_cast<int>(queue_.Size()); }
    // Count the bytes ever let in and the port's openings, so that news of
    // either can be told.
    int64_t Admitted() const { return admitted_; }
    int Openings() const { return openings_; }

    void SetActive(bool active) override;
    bool Active() const override { return active_; }
    void SetPortNo(int portNo) override {
        port_.SetPortNo(portNo);
        active_ = port_.Active();
    }
    int PortNo() const override { return port_.PortNo(); }
    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override { return port_.Write(data, length); }
    void Purge() override { port_.Purge(); }
    LineControl* Line() override { return port_.Line(); }
    ArrivalNotice* Arrivals() override { return port_.Arrivals(); }
    std::string Description() const override { return port_.Description(); }
    bool OverNetwork() const override { return port_.OverNetwork(); }
    bool Connected() const override { return active_ && port_.Connected(); }

private:
    Transport& port_;
    ByteQueue queue_;
    int64_t admitted_ = 0;
    bool active_ = false;  // as the last admission or call found the port
    int openings_ = 0;
};

}  // namespace vantiro
