#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <cstdint>
#include <functional>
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
    static constexpr qint64 kStoodMs = 1000;

    // Looks a host name up in the background and calls back with its
    // addresses, or with none and why; a test may stand in for the system's
    // resolver. The callback comes through context's thread and never after
    // context is gone.
    using Found = std::function<void(const QList<QHostAddress>& addresses, const QString& error)>;
    using HostLookup = std::function<void(const QString& host, QObject* context, Found found)>;

    explicit NetworkTransport(HostLookup lookup = {}, TimeLimits limits = {});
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

    // Whether the connection is made; for people and tests.
    bool Connected() const { return phase_ == Phase::connected; }

private:
    enum class Phase { idle, connecting, connected };

    bool Rfc2217() const { return address_.protocol == NetworkAddress::Protocol::rfc2217; }
    std::string HostPort() const;
    void Connect();
    void ConnectTo(const QHostAddress& host);
    void OnConnected();
    void OnSocketError();
    void ConnectionFailed(const std::string& reason, PortRefusal kind);
    void ConnectionLost(const std::string& reason, bool serverWent = true);
    void Disconnect();
    bool Asked() const;
    void RedialIfAsked();
    void OnRedial();
    void BeginOpening();
    void AskForLineFormat();
    void OnDeadline();
    void Ready();
    void TakeArrived();
    void Handle(const ComPortEvent& event);
    void SendQueued();
    void SendPurge();
    void SendToServer(const std::string& bytes);
    void Note(const std::string& text);
    void Tell(const std::string& text);
    void TellLineFormat(const std::string& suffix);

    HostLookup lookup_;
    TimeLimits limits_;
    QObject context_;  // owns the connections and lookups of this transport
    QTcpSocket socket_;
    QTimer deadline_;          // of the connection being made, or of the server's answers
    QTimer reportDue_;         // of the answers to the last asking, for the notes
    QTimer redial_;            // the next call to a server that refused or went
    QElapsedTimer lastAsked_;  // since the last opening
    QElapsedTimer standing_;   // since the connection was made
    NetworkAddress address_;
    int portNo_ = 2;
    KeptLineFormat line_{[this] { SetActive(false); }};

    Phase phase_ = Phase::idle;
    uint64_t attempt_ = 0;  // a lookup answering for an older attempt is not heard
    std::string failure_;   // why the last connection was not made or was lost
    PortRefusal failureKind_ = PortRefusal::unreachable;
    std::string lost_;  // why the connection went, for the description
    bool open_ = false;
    bool held_ = false;       // what is written waits for the connection or the server's answers
    bool purgeOwed_ = false;  // the server is to be asked to drop what it holds
    bool purging_ = false;    // what arrives now came before the opening
    bool asked_ = false;      // the line format of this opening has been asked for
    bool comPortRefused_ = false;
    bool answersLate_ = false;  // this server has let an answer pass its time: no more waiting
    bool reportOwed_ = false;   // the last asking's answers are yet to be told
    NoteHandler tell_;
    Rfc2217Codec codec_;
    LineFormatExchange exchange_;
    std::vector<std::string> notes_;  // what this connection's server did otherwise than asked
    PortQueues queues_{HeldWrites::atOpening};
};

}  // namespace vantiro
