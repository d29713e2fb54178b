#pragma once

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/rfc2217_codec.h"

namespace vantiro {
// Runs the event loop until done() holds or ms pass; whether it held.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets the event loop take what the system already holds, without waiting
// for anything more.
inline void Turns(int count = 3) {
    for (int i = 0; i < count; ++i) QCoreApplication::processEvents();
}

// A device server on 127.0.0.1 for the tests: one client at a time, whose
// stream it takes apart into the line's bytes and the Telnet commands. As an
// RFC 2217 server it greets as a common one does and answers each setting
// with the value asked, unless told to leave one unanswered or to answer
// another value; as a plain socket it passes bytes as they are.
class FakeDeviceServer {
public:
    struct Command {
        uint8_t code;       // COM-PORT-OPTION command
        std::string value;  // its value, doubling undone
    };

    explicit FakeDeviceServer(bool rfc2217) : rfc2217_(rfc2217) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
    }

    uint16_t Port() const { return server_.serverPort(); }
    void Close() { server_.close(); }
    bool Listen(uint16_t port) { return server_.listen(QHostAddress::LocalHost, port); }

    bool HasClient() const { return client_ != nullptr; }
    int Accepted() const { return accepted_; }
    void DropClient() {
        if (client_) client_->abort();
        client_.reset();
    }
    void Send(const std::string& bytes) {
        client_->write(bytes.data(), static_cast<qint64>(bytes.size()));
        client_->flush();
    }
    // Whether everything sent has reached the client's system, which has
    // acknowledged it: one turn of the client's event loop then reads it.
    bool Delivered() const {
        if (!client_) return true;
        if (client_->bytesToWrite() > 0) return false;
        int unacknowledged = 0;
        ioctl(static_cast<int>(client_->socketDescriptor()), SIOCOUTQ, &unacknowledged);
        return unacknowledged == 0;
    }
    // Returns once the client's event loop has taken everything sent.
    void AwaitDelivered() {
        WaitFor([this] { return Delivered(); });
        Turns();
    }
    // Whether everything of the client's that has reached this system has
    // been taken apart.
    bool CaughtUp() const {
        if (!client_) return true;
        int waiting = 0;
        ioctl(static_cast<int>(client_->socketDescriptor()), FIONREAD, &waiting);
        return waiting == 0 && client_->bytesAvailable() == 0;
    }
    // Returns once both sides have taken what the other has sent.
    void AwaitQuiet() {
        Turns();
        WaitFor([this] { return CaughtUp() && Delivered(); });
        Turns();
    }
    // The line's bytes for an RFC 2217 client: 0xFF doubled.
    void SendData(const std::string& data) {
        std::string out;
        if (rfc2217_)
            Rfc2217Codec::Escape(data, out);
        else
            out = data;
        Send(out);
    }

    // Everything received, as it came; and taken apart.
    std::string raw;
    std::string data;
    std::vector<Command> commands;
    std::vector<std::pair<uint8_t, uint8_t>> negotiation;  // verb, option
    // The offset into data at which each command arrived.
    std::vector<size_t> commandAt;

    // Settings left unanswered, and answers given instead of the value asked.
    std::vector<uint8_t> unanswered;
    std::function<std::string(uint8_t code, const std::string& value)> answerWith;
    bool greet = true;
    bool answerPurge = true;
    bool hangUp = false;  // closes each connection as soon as it is made

    bool Got(uint8_t code) const {
        for (const Command& c : commands)
            if (c.code == code) return true;
        return false;
    }

private:
    void Accept() {
        std::unique_ptr<QTcpSocket> next(server_.nextPendingConnection());
        if (!next) return;
        ++accepted_;
        if (hangUp) {
            next->abort();
            return;
        }
        client_ = std::move(next);
        state_ = 0;
        QObject::connect(client_.get(), &QTcpSocket::readyRead, client_.get(), [this] { Take(); });
        if (rfc2217_ && greet) {
            using namespace telnet;
            Send(std::string{char(kIac), char(kWill), char(kSuppressGoAhead), char(kIac), char(kDo),
                             char(kSuppressGoAhead), char(kIac), char(kWill), char(kEcho),
                             char(kIac), char(kDo), char(kBinary), char(kIac), char(kWill),
                             char(kBinary), char(kIac), char(kDo), char(kComPortOption)});
        }
    }

    void Take() {
        const QByteArray bytes = client_->readAll();
        raw.append(bytes.constData(), static_cast<size_t>(bytes.size()));
        if (!rfc2217_) {
            data.append(bytes.constData(), static_cast<size_t>(bytes.size()));
            return;
        }
        using namespace telnet;
        for (const char c : bytes) {
            const auto b = static_cast<uint8_t>(c);
            switch (state_) {
                case 0:
                    if (b == kIac)
                        state_ = 1;
                    else
                        data += c;
                    break;
                case 1:
                    if (b == kIac) {
                        data += c;
                        state_ = 0;
                    } else if (b == kSb) {
                        sb_.clear();
                        state_ = 3;
                    } else if (b >= kWill) {
                        verb_ = b;
                        state_ = 2;
                    } else {
                        state_ = 0;
                    }
                    break;
                case 2:
                    negotiation.emplace_back(verb_, b);
                    state_ = 0;
                    break;
                case 3:
                    if (b == kIac)
                        state_ = 4;
                    else
                        sb_ += c;
                    break;
                case 4:
                    if (b == kIac) {
                        sb_ += c;
                        state_ = 3;
                    } else {
                        state_ = 0;
                        Subnegotiation();
                    }
                    break;
            }
        }
    }

    void Subnegotiation() {
        if (sb_.size() < 2 || static_cast<uint8_t>(sb_[0]) != telnet::kComPortOption) return;
        const auto code = static_cast<uint8_t>(sb_[1]);
        const std::string value = sb_.substr(2);
        commands.push_back({code, value});
        commandAt.push_back(data.size());
        if (code == telnet::kSetControl) return;  // as a server in front of a pseudo-terminal
        if (code == telnet::kPurgeData && !answerPurge) return;
        for (const uint8_t left : unanswered)
            if (left == code) return;
        const std::string answer = answerWith ? answerWith(code, value) : value;
        std::string out{char(telnet::kIac), char(telnet::kSb), char(telnet::kComPortOption),
                        char(code + telnet::kServerAnswer)};
        Rfc2217Codec::Escape(answer, out);
        out += std::string{char(telnet::kIac), char(telnet::kSe)};
        Send(out);
    }

    bool rfc2217_;
    QTcpServer server_;
    std::unique_ptr<QTcpSocket> client_;
    int accepted_ = 0;
    int state_ = 0;
    uint8_t verb_ = 0;
    std::string sb_;
};

}  // namespace vantiro
