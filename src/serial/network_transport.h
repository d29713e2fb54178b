#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/kept_line_format.h"
#include "link/line_format_exchange.h"
#include "link/port_queues.h"
#include "link/rfc2217_codec.h"
#include "link/transport.h"
#include "platform/port_entry.h"
#include "serial/network_clock.h"
#include "serial/note_gate.h"

namespace vantiro {
// How long making a connection, and a server's answers for the line format,
// may take; and how soon a server that refused, or went, is called again
// while openings keep asking for it, and for how long after the last one.
struct NetworkTimeLimits {
    int connectMs = 5000;
    int answerMs = 1000;
    int redialMs = 200;
    int askedWithinMs = 2000;
};

// A port on the network: the serial line of a device server, reached over
// TCP, with the line format set through RFC 2217 or fixed at the server (a
// plain socket). It keeps the rules of the serial component: Read and Write
// never wait, the 255-byte queues survive closing, bytes written while
// closed go out first once it is open, and it closes itself when the
// connection is lost.
//
// Nothing waits for the network. The connection is made in the background,
// within TimeLimits::connectMs: the first opening counts as open at once and holds what
// is written until the connection is made and the server has answered for
// the line format (within TimeLimits::answerMs), so that nothing goes out at the old
// settings. When the connection cannot be made, the next opening is refused
// with the reason, and each refused opening tries once more in the
// background, so that the link's retries pick it up once it is made.
//
// A server that refused the connection, or that went after the connection
// had stood a while (restarted, say), is called again every
// TimeLimits::redialMs for as long as openings keep asking for the port
// (one within TimeLimits::askedWithinMs), so that the first opening after it
// is back finds the connection made instead of only starting it. A server
// that hangs up at once is called again at the next opening only.
//
// Every wait is kept on a NetworkClock, the system's unless one is given.
//
// Closing and opening again, as the line search does at every step, keeps
// the connection: it is one TCP connection for the program's run, made
// afresh only when it is lost or the address changes. Bytes from the line
// that come while the port is closed are not received, as on a serial port.
class NetworkTransport : public Transport {
public:
    using TimeLimits = NetworkTimeLimits;
    // A server that takes nothing of what is sent has gone as far as the
    // client is concerned.
    static constexpr qint64 kUnsentLimit = 64 * 1024;
    // A connection that stood this long before it went was not hung up at once.
    static constexpr int kStoodMs = 1000;
    // The most taken from the connection in one window of the link's reading
    // tick: the link takes at most 255 bytes a tick, a 19200-baud line
    // brings 77, and Telnet's doubling and answers add little. A server that
    // floods is read no faster, so it costs the panel next to nothing and
    // TCP's own window holds it back; its Telnet answers are still heard, in
    // their turn.
    static constexpr int kReadWindowMs = 40;
    static constexpr int kReadPerWindow = 1024;
    // A name with several addresses is called address by address in the
    // resolver's order, each next one this long after the one before unless
    // that one failed sooner (RFC 8305's head start); the first connection
    // made wins, all within TimeLimits::connectMs.
    static constexpr int kHeadStartMs = 250;
    // Notes on one address said on standard error, each once; the trace has
    // the rest.
    static constexpr size_t kPrintedNotes = 16;

    // Looks a host name up in the background and calls back with its
    // addresses, or with none and why; a test may stand in for the system's
    // resolver. The callback comes through context's thread and never after
    // context is gone.
    using Found = std::function<void(const QList<QHostAddress>& addresses, const QString& error)>;
    using HostLookup = std::function<void(const QString& host, QObject* context, Found found)>;

    // Without a clock, on the system's own; a clock given outlives the port.
    explicit NetworkTransport(HostLookup lookup = {}, TimeLimits limits = {},
                              NetworkClock* clock = nullptr);
    NetworkTransport(const NetworkTransport&) = delete;
    NetworkTransport& operator=(const NetworkTransport&) = delete;
    ~NetworkTransport() override;

    // The address the next opening reaches; another one than before drops
    // the connection.
    void SetAddress(const NetworkAddress& address);
    const NetworkAddress& Address() const { return address_; }

    void SetActive(bool active) override;
    bool Active() const override { return open_; }
    void SetPortNo(int portNo) override;
    int PortNo() const override { return portNo_; }
    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    void Purge() override;
    // A plain socket has no line to set: its settings only close the port,
    // as on a serial port.
    LineControl* Line() override { return &line_; }
    // Told, for each asking of the line format, what the server set once it
    // has answered, or what it had answered when its time passed or the
    // next asking came; and that a server takes no line settings.
    void SetNoteHandler(NoteHandler handler) override { tell_ = std::move(handler); }
    std::string Description() const override;

    // Whether the connection is made.
    bool Connected() const override { return state_ >= State::connected; }
    bool OverNetwork() const override { return true; }

private:
    using Time = NetworkClock::Time;

    // Where the connection and the port's opening on it stand.
    enum class State {
        idle,        // no connection, and none being made
        redialling,  // none: the server that refused or went is called again at redialAt_
        dialling,    // the name looked up and the connection made, until deadline_
        connected,   // made, and the port closed
        opening,     // made, the port open: waiting for the server's consent and answers
        ready,       // made, the port open and its line set: bytes go both ways
    };
    // What the server does with the line format, as far as it has shown.
    enum class ServerLine {
        asked,       // it answers, or has not shown otherwise yet: its answers are waited for
        late,        // it let an answer pass its time: not waited for again
        takesNoLine  // it refused RFC 2217's com port option
    };

    bool Rfc2217() const { return address_.protocol == NetworkAddress::Protocol::rfc2217; }
    std::string HostPort() const;
    void Connect();
    void ConnectTo(const QList<QHostAddress>& hosts);
    void CallNext();
    void OnCallFailed(QTcpSocket* call);
    void OnCallMade(QTcpSocket* call);
    void OnConnected();
    void OnSocketError();
    void ConnectionFailed(const std::string& reason, PortRefusal kind);
    void ConnectionLost(const std::string& reason, bool serverWent = true);
    void Disconnect();
    bool Asked() const;
    void RedialIfAsked();
    void BeginOpening();
    void AskForLineFormat();
    void OnAlarm();
    void OnDeadline();
    void Ready();
    // Takes what the system has; the line's bytes reach the receive queue
    // only when deliver says so and the port is ready.
    void TakeArrived(bool deliver = true);
    void Handle(const ComPortEvent& event);
    void SendQueued();
    void SendPurge();
    void SendToServer(const std::string& bytes);
    void Note(const std::string& text);
    void Tell(const std::string& text);
    void TellLineFormat(const std::string& suffix);
    // Sets the clock's alarm to the earliest of the waits.
    void Replan();
    Time In(int ms) const { return clock_->Now() + Time(ms); }

    HostLookup lookup_;
    TimeLimits limits_;
    std::unique_ptr<NetworkClock> ownClock_;  // when no clock was given
    NetworkClock* clock_;
    QObject context_;                     // owns the connections and lookups of this transport
    std::unique_ptr<QTcpSocket> socket_;  // the connection, once made
    // While dialling: the calls under way, the addresses not called yet, and
    // how each call that failed ended ("::1: refused").
    std::vector<std::unique_ptr<QTcpSocket>> calls_;
    QList<QHostAddress> uncalled_;
    std::vector<std::string> callsFailed_;
    std::optional<Time> nextCallAt_;
    NetworkAddress address_;
    int portNo_ = 2;
    KeptLineFormat line_{[this] { SetActive(false); }};

    State state_ = State::idle;
    ServerLine serverLine_ = ServerLine::asked;
    bool open_ = false;       // as the link sees it; what is written waits for ready
    bool asked_ = false;      // the line format of this opening has been asked for
    bool purgeOwed_ = false;  // the server is to be asked to drop what it holds
    uint64_t attempt_ = 0;    // a lookup answering for an older attempt is not heard
    std::string failure_;     // why the last connection was not made or was lost
    PortRefusal failureKind_ = PortRefusal::unreachable;
    std::string lost_;  // why the connection went, for the description

    // The waits, on the clock.
    std::optional<Time> deadline_;   // of the connection being made, or of the server's answers
    std::optional<Time> reportDue_;  // of the answers to the last asking, for the notes
    std::optional<Time> redialAt_;   // the next call to a server that refused or went
    std::optional<Time> lastAsked_;  // the last opening
    std::optional<Time> madeAt_;     // the connection

    NoteHandler tell_;
    NoteGate traceGate_;  // what the server does, told once per change, a few a minute
    std::vector<std::string> printed_;  // the notes said on standard error for this address
    // Reading under a flood: the window's start, what was taken in it, and
    // when reading goes on once the window's share is taken.
    std::optional<Time> readWindow_;
    int readInWindow_ = 0;
    std::optional<Time> readResumeAt_;
    Rfc2217Codec codec_;
    LineFormatExchange exchange_;
    std::vector<std::string> notes_;  // what this connection's server did otherwise than asked
    PortQueues queues_{HeldWrites::atOpening};
};

}  // namespace vantiro
