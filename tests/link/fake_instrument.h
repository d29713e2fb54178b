#pragma once

#include <string>
#include <vector>

#include "fake_transport.h"

namespace vantiro {
// A field transmitter on the far end of a FakeTransport. It hears only what
// is sent at its own baud and parity, answers the search probe with "UP" and
// every command with a cursor frame and a display frame, at once.
class FakeInstrument {
public:
    explicit FakeInstrument(FakeTransport& device, TBaudRate baud = br9600,
                            TParity parity = ptNoParity)
        : device_(device), baud(baud), parity(parity) {
        device_.onLine = [this](const std::string& bytes) { Hear(bytes); };
    }

    static std::string UpReply() { return "UP" + std::string(18, '-') + "\r\n"; }

    static std::string CursorFrame(int column) {
        std::string frame =
            "\x1A"
            "CC";
        frame += static_cast<char>('0' + column / 10);
        frame += static_cast<char>('0' + column % 10);
        return frame + "\r";
    }

    static std::string DisplayFrame(const std::string& row1, const std::string& row2) {
        auto pad = [](std::string row) {
            row.resize(20, ' ');
            return row;
        };
        return "\x01" + pad(row1) + "\r\n" + "x" + pad(row2) + "yy" + "\x1A\r\n";
    }

    void Hear(const std::string& bytes) {
        const auto& a = device_.applied;
        if (a.baud != baud || a.parity != parity) return;  // noise at the wrong settings
        heard.push_back(bytes);
        if (silent) return;
        if (ignoreNext > 0) {
            --ignoreNext;
            return;
        }
        std::string reply;
        if (bytes == "\r\r\rDL\r") {
            reply = UpReply();
        } else if (bytes.find("LCD") != std::string::npos) {
            if (cursor >= 0) reply = CursorFrame(cursor);
            reply += DisplayFrame(row1, row2);
        }
        if (hold)
            held += reply;
        else
            device_.Receive(reply);
    }

    // Lets the replies kept back by `hold` arrive.
    void Release() {
        device_.Receive(held);
        held.clear();
        hold = false;
    }

    FakeTransport& device_;
    TBaudRate baud;
    TParity parity;
    bool silent = false;
    int ignoreNext = 0;  // messages heard but left unanswered
    bool hold = false;   // keep replies back until Release()
    std::string held;
    int cursor = -1;  // no cursor frame
    std::string row1 = "  12.34 kPa", row2 = "MEASURE";
    std::vector<std::string> heard;
};

}  // namespace vantiro
