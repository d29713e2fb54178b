#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/display.h"
#include "link/transport.h"

namespace vantiro {
// A serial port in memory, with the queue rules of the real one: 255
// unread bytes at most, and a transmit queue that waits while closed.
class FakeTransport : public Transport, public LineControl {
public:
    void SetActive(bool active) override {
        if (!active) {
            active_ = false;
            return;
        }
        if (active_) return;
        ++openCount;
        if (failOpen) throw EComm32Error(refusalText, refusal);
        active_ = true;
        applied = {portNo_, baud_, parity_, byteSize_, stopBits_};
    }
    bool Active() const override { return active_; }
    void SetPortNo(int portNo) override {
        Close();
        portNo_ = portNo;
    }
    int PortNo() const override { return portNo_; }
    void SetBaud(TBaudRate baud) override {
        Close();
        baud_ = baud;
    }
    void SetParity(TParity parity) override {
        Close();
        parity_ = parity;
    }
    void SetByteSize(int byteSize) override {
        Close();
        byteSize_ = byteSize;
    }
    void SetStopBits(TStopBits stopBits) override {
        Close();
        stopBits_ = stopBits;
    }
    void SetFlowControl(TFlowControl flowControl) override {
        Close();
        flowControl_ = flowControl;
    }
    // What reached the port before the opening is dropped; what the receive
    // queue holds stays.
    void Purge() override {
        ++purgeCount;
        if (purgeDrops) rx.clear();
    }
    LineControl* Line() override { return hasLine ? this : nullptr; }
    bool OverNetwork() const override { return overNetwork; }
    bool Connected() const override { return active_ && connected; }
    void SetNoteHandler(NoteHandler handler) override { tell = std::move(handler); }

    int Read(uint8_t* buffer, int max) override {
        int n = 0;
        while (n < max && !rx.empty()) {
            buffer[n++] = rx.front();
            rx.pop_front();
        }
        return n;
    }

    int Write(const uint8_t* data, int length) override {
        int accepted = 0;
        for (; accepted < length && tx.size() < 255; ++accepted) tx.push_back(data[accepted]);
        if (active_) {
            std::string line(tx.begin(), tx.end());
            tx.clear();
            writes.push_back(line);
            if (onLine) onLine(line);
        }
        return accepted;
    }

    // The adapter pulled out: the component closes the open port by itself,
    // and openings fail until PlugIn().
    void Unplug() {
        active_ = false;
        failOpen = true;
        refusal = PortRefusal::absent;
        refusalText = "no such port";
    }
    void PlugIn() { failOpen = false; }

    // Bytes arriving from the line: those beyond 255 unread are lost.
    void Receive(const std::string& bytes) {
        for (unsigned char c : bytes)
            if (rx.size() < 255) rx.push_back(c);
    }

    struct Applied {
        int portNo;
        TBaudRate baud;
        TParity parity;
        int byteSize;
        TStopBits stopBits;
    } applied{};

    bool failOpen = false;  // openings throw refusalText with refusal
    PortRefusal refusal = PortRefusal::absent;
    std::string refusalText = "no such port";
    int openCount = 0;
    NoteHandler tell;  // as the session set it
    int purgeCount = 0;
    bool purgeDrops = false;   // a purge also empties rx (bytes waiting on the line)
    bool hasLine = true;       // false: a socket without a line format
    bool overNetwork = false;  // a port on the network: open before it is connected
    bool connected = true;     // the connection an open port on the network waits for
    std::deque<uint8_t> rx, tx;
    std::vector<std::string> writes;                 // what reached the line, one entry per Write
    std::function<void(const std::string&)> onLine;  // the instrument's ear

private:
    void Close() { active_ = false; }

    bool active_ = false;
    int portNo_ = 2;
    TBaudRate baud_ = br115200;
    TParity parity_ = ptNoParity;
    int byteSize_ = 8;
    TStopBits stopBits_ = sbOneStopBit;
    TFlowControl flowControl_ = fcNone;
};

class FakeDisplay : public LcdDisplay {
public:
    void SetRowText(DisplayRow row, const std::string& bytes) override {
        rows[static_cast<int>(row)] = bytes;
    }
    const std::string& Row1() const { return rows[0]; }
    const std::string& Row2() const { return rows[1]; }
    const std::string& CursorRow() const { return rows[2]; }
    std::string rows[3];
};

}  // namespace vantiro
