#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A private directory for "COMn" links, as the program finds its ports
// beside the executable; removed with everything in it.
class PortDir {
public:
    PortDir();
    ~PortDir();
    PortDir(const PortDir&) = delete;
    PortDir& operator=(const PortDir&) = delete;

    const std::string& Path() const { return path_; }
    void Link(int portNo, const std::string& target);

private:
    std::string path_;
    std::vector<std::string> links_;
};

// The instrument's end of a pseudo-terminal whose slave is linked as COMn.
//
// The peer keeps a descriptor of the slave open, never reading from it: it
// keeps the pty from hanging up while the port is closed, and it shows how
// many bytes wait in the system's buffer for the port's reader.
class PtyPeer {
public:
    explicit PtyPeer(int portNo = 3);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& PortDirPath() const { return dir_.Path(); }
    const std::string& SlavePath() const { return slavePath_; }
    void LinkAlso(int portNo) { dir_.Link(portNo, slavePath_); }

    void Send(std::string_view bytes);
    int Waiting() const;                 // received by the slave, not yet read by anyone
    bool AwaitWaiting(int count) const;  // false if they do not arrive within 2 s

    std::string Take();  // whatever the port has put on the line by now
    std::string Receive(size_t count, int timeoutMs = 2000);

    // The slave's line settings as the master reads them back.
    struct Line {
        uint32_t inputRate;
        uint32_t outputRate;
        bool twoStopBits;
        bool rtsCts;
        bool xonXoff;
    };
    Line Applied() const;

    // Raw, 9600 bits/s, receiver on, two stop bits: the state an earlier
    // opener that did not restore the line (or the simulator) leaves.
    void LeaveRaw();

    // The far end goes away, as an unplugged USB adapter does.
    void Hangup();

private:
    PortDir dir_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
