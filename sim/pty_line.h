#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

enum class ReadStatus {
    Data,     // bytes came
    Nothing,  // nothing waiting
    NoPeer,   // no one has the slave open (EIO): wait, someone may open it
    Failed,
};

struct ReadResult {
    ReadStatus status;
    std::string bytes;
};

// One non-blocking read from a pty master.
ReadResult ReadMaster(int masterFd);

// The instrument's end of the line: the master side of a pseudo-terminal,
// whose slave the PC opens as its serial port.
//
// The line keeps a descriptor of the slave open for as long as it lives, so
// that the pty is not hung up each time the PC closes the port (which the PC
// does at every step of its line search). It never reads from it: all the
// PC's bytes are for the master.
class PtyLine {
public:
    // The slave starts raw (no echo, no CR/LF translation) at the given rate.
    // Empty, with the reason in *error, when the pty cannot be made.
    static std::optional<PtyLine> Open(uint32_t baud, std::string* error);

    PtyLine(PtyLine&& other) noexcept;
    PtyLine& operator=(PtyLine&&) = delete;
    ~PtyLine();

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }

    // The rate the slave's user has set; empty if it cannot be read.
    std::optional<uint32_t> LineRate() const;

    ReadResult Read() const { return ReadMaster(master_); }

    // Bytes taken, 0 when the line cannot take any now, -1 on an error.
    long Write(std::string_view bytes) const;

    // A port opener that ends without closing its port properly leaves the
    // slave in exclusive mode (TIOCEXCL), and since this line keeps the slave
    // open the mode would outlive it and refuse the next opener. Clearing it
    // now and then keeps the line usable.
    void ClearExclusive() const;

private:
    PtyLine(int master, int slave, std::string slavePath);

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace sim
