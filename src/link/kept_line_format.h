#pragma once

#include <functional>
#include <utility>

#include "link/transport.h"

namespace vantiro {
// The five values of a port's line format.
struct PortLineFormat {
    TBaudRate baud = br115200;
    TParity parity = ptNoParity;
    int byteSize = 8;
    TStopBits stopBits = sbTwoStopBit;
    TFlowControl flowControl = fcNone;
    friend bool operator==(const PortLineFormat&, const PortLineFormat&) = default;
};

// The line format a port keeps for its next opening. Every setting closes
// the open port first, whether or not the value changes: a port never runs
// on a format it was not opened with.
class KeptLineFormat final : public LineControl {
public:
    // closePort closes the port's device when it is open, and does nothing otherwise.
    explicit KeptLineFormat(std::function<void()> closePort) : closePort_(std::move(closePort)) {}

    void SetBaud(TBaudRate baud) override { Keep(&PortLineFormat::baud, baud); }
    void SetParity(TParity parity) override { Keep(&PortLineFormat::parity, parity); }
    void SetByteSize(int byteSize) override { Keep(&PortLineFormat::byteSize, byteSize); }
    void SetStopBits(TStopBits stopBits) override { Keep(&PortLineFormat::stopBits, stopBits); }
    void SetFlowControl(TFlowControl flowControl) override {
        Keep(&PortLineFormat::flowControl, flowControl);
    }

    const PortLineFormat& Format() const { return format_; }

    // Hands every value on to the line of the port that is about to open,
    // for a port that stands in front of others.
    void ApplyTo(LineControl& line) const {
        line.SetBaud(format_.baud);
        line.SetParity(format_.parity);
        line.SetByteSize(format_.byteSize);
        line.SetStopBits(format_.stopBits);
        line.SetFlowControl(format_.flowControl);
    }

private:
    template <typename Value>
    void Keep(Value PortLineFormat::*member, Value value) {
        closePort_();
        format_.*member = value;
    }

    std::function<void()> closePort_;
    PortLineFormat format_;
};

}  // namespace vantiro
