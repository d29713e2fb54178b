#include "serial/network_transport.h"

#include <QHostInfo>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vantiro {
namespace {

void LookUpWithSystem(const QString& host, QObject* context, NetworkTransport::Found found) {
    QHostInfo::lookupHost(host, context, [found = std::move(found)](const QHostInfo& info) {
        found(info.addresses(),
              info.error() == QHostInfo::NoError ? QString() : info.errorString());
    });
}

uint8_t ParityCode(TParity parity) {
    switch (parity) {
        case ptOddParity: return telnet::kParityOdd;
        case ptEvenParity: return telnet::kParityEven;
        case ptMarkParity: return 4;
        case ptSpaceParity: return 5;
        default: return telnet::kParityNone;
    }
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// The line always runs with two stop bits.
ServerLineFormat ServerFormat(const PortLineFormat& format) {
    return {static_cast<uint32_t>(BaudRateValue(format.baud)),
            static_cast<uint8_t>(format.byteSize), ParityCode(format.parity), telnet::kStopTwo};
}

}  // namespace

NetworkTransport::NetworkTransport(HostLookup lookup, TimeLimits limits, NetworkClock* clock)
    : lookup_(lookup ? std::move(lookup) : HostLookup(LookUpWithSystem)),
      limits_(limits),
      ownClock_(clock ? nullptr : std::make_unique<SteadyNetworkClock>()),
      clock_(clock ? clock : ownClock_.get()) {
    clock_->OnAlarm([this] { OnAlarm(); });
}

NetworkTransport::~NetworkTransport() {
    clock_->OnAlarm({});
    clock_->ClearAlarm();
    if (socket_) {
        socket_->disconnect(&context_);
        socket_->abort();
        socket_.reset();
    }
    Disconnect();
}

std::string NetworkTransport::HostPort() const {
    const bool v6 = address_.host.find(':') != std::string::npos;
    return (v6 ? "[" + address_.host + "]" : address_.host) + ":" + std::to_string(address_.port);
}

void NetworkTransport::SetAddress(const NetworkAddress& address) {
    if (address == address_) return;
    Disconnect();
    address_ = address;
    failure_.clear();
    lost_.clear();
    printed_.clear();
}

void NetworkTransport::SetActive(bool active) {
    if (!active) {
        // The server's answers are waited for from the first asking still
        // unanswered, across closings: a search that reopens every 200 ms
        // must not wait on a server that never answers for ever.
        open_ = false;
        if (state_ == State::opening || state_ == State::ready) state_ = State::connected;
        return;
    }
    if (open_) return;
    lastAsked_ = clock_->Now();
    if (Connected()) {
        open_ = true;
        BeginOpening();
        return;
    }
    const bool calling = state_ == State::dialling;
    if (!failure_.empty()) {
        // Tried again at every refused opening: the link's next retry finds
        // the connection made.
        if (!calling) Connect();
        throw EComm32Error(failure_, failureKind_, HostPort());
    }
    if (!calling) Connect();
    // Open while the connection is being made: what is written waits for it.
    open_ = true;
}

void NetworkTransport::Connect() {
    Disconnect();
    state_ = State::dialling;
    codec_ = Rfc2217Codec();
    exchange_ = LineFormatExchange();
    serverLine_ = ServerLine::asked;
    notes_.clear();
    deadline_ = In(limits_.connectMs);
    Replan();
    const QString host = QString::fromStdString(address_.host);
    if (QHostAddress literal; literal.setAddress(host)) {
        ConnectTo({literal});
        return;
    }
    const uint64_t attempt = attempt_;
    lookup_(host, &context_,
            [this, attempt](const QList<QHostAddress>& found, const QString& error) {
                if (attempt != attempt_ || state_ != State::dialling) return;
                if (found.isEmpty()) {
                    ConnectionFailed("cannot find the host " + address_.host +
                                         (error.isEmpty() ? "" : " (" + error.toStdString() + ")"),
                                     PortRefusal::hostNotFound);
                    return;
                }
                ConnectTo(found);
            });
}

void NetworkTransport::ConnectTo(const QList<QHostAddress>& hosts) {
    uncalled_ = hosts;
    CallNext();
}

void NetworkTransport::CallNext() {
    nextCallAt_.reset();
    if (uncalled_.isEmpty()) return;
    const QHostAddress host = uncalled_.takeFirst();
    auto call = std::make_unique<QTcpSocket>();
    QTcpSocket* const socket = call.get();
    // Qt stops reading from the system while this much waits, so a flood
    // from the server costs no memory beyond it.
    socket->setReadBufferSize(4096);
    // A failed socket forgets whom it called.
    socket->setObjectName(host.toString());
    QObject::connect(socket, &QTcpSocket::connected, &context_,
                     [this, socket] { OnCallMade(socket); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &context_,
                     [this, socket] { OnCallFailed(socket); });
    calls_.push_back(std::move(call));
    if (!uncalled_.isEmpty()) nextCallAt_ = In(kHeadStartMs);
    Replan();
    socket->connectToHost(host, address_.port);
}

// A call that failed makes way for the next address at once; the last one
// to fail fails the connection, naming every address tried.
void NetworkTransport::OnCallFailed(QTcpSocket* call) {
    const auto found = std::find_if(calls_.begin(), calls_.end(),
                                    [call](const auto& c) { return c.get() == call; });
    if (found == calls_.end()) return;
    const bool refused = call->error() == QAbstractSocket::ConnectionRefusedError;
    const std::string why = refused ? "refused" : call->errorString().toStdString();
    callsFailed_.push_back(call->objectName().toStdString() + ": " + why);
    // Not deleted from inside its own signal.
    call->disconnect(&context_);
    found->release()->deleteLater();
    calls_.erase(found);
    if (!uncalled_.isEmpty()) {
        CallNext();
        return;
    }
    if (!calls_.empty()) return;
    // A name may have dozens of addresses: the message names a few.
    constexpr size_t kNamed = 4;
    std::vector<std::string> named(
        callsFailed_.begin(),
        callsFailed_.begin() + std::ptrdiff_t(std::min(kNamed, callsFailed_.size())));
    if (callsFailed_.size() > kNamed)
        named.push_back("and " + std::to_string(callsFailed_.size() - kNamed) + " more");
    const std::string tried =
        callsFailed_.size() > 1 ? " (tried " + Joined(named) + ")" : std::string();
    const bool allRefused = std::all_of(callsFailed_.begin(), callsFailed_.end(),
                                        [](const auto& f) { return f.ends_with(": refused"); });
    if (allRefused)
        ConnectionFailed(HostPort() +
                             " refused the connection (is the device server running, and is "
                             "that its port?)" +
                             tried,
                         PortRefusal::refused);
    else
        ConnectionFailed("cannot reach " + HostPort() + ": " + why + tried,
                         PortRefusal::unreachable);
}

void NetworkTransport::OnCallMade(QTcpSocket* call) {
    const auto found = std::find_if(calls_.begin(), calls_.end(),
                                    [call](const auto& c) { return c.get() == call; });
    if (found == calls_.end()) return;
    socket_ = std::move(*found);
    calls_.erase(found);
    for (auto& other : calls_) {
        other->disconnect(&context_);
        other->abort();
        other.release()->deleteLater();
    }
    calls_.clear();
    uncalled_.clear();
    callsFailed_.clear();
    nextCallAt_.reset();
    socket_->disconnect(&context_);
    QObject::connect(socket_.get(), &QTcpSocket::readyRead, &context_, [this] { TakeArrived(); });
    QObject::connect(socket_.get(), &QAbstractSocket::errorOccurred, &context_,
                     [this] { OnSocketError(); });
    QObject::connect(socket_.get(), &QAbstractSocket::disconnected, &context_, [this] {
        if (Connected()) ConnectionLost(HostPort() + " closed the connection");
    });
    OnConnected();
}

void NetworkTransport::OnConnected() {
    state_ = State::connected;
    madeAt_ = clock_->Now();
    deadline_.reset();
    failure_.clear();
    lost_.clear();
    // The link's messages are a few bytes each, and the instrument's answer
    // is waited for: each goes out at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (Rfc2217()) SendToServer(codec_.Offers());
    if (open_ && Connected()) BeginOpening();
}

void NetworkTransport::OnSocketError() {
    if (!Connected()) return;
    ConnectionLost(socket_->error() == QAbstractSocket::RemoteHostClosedError
                       ? HostPort() + " closed the connection"
                       : "the connection to " + HostPort() +
                             " broke: " + socket_->errorString().toStdString());
}

// The opening that waits for this connection stays open, and nothing moves
// through it; the next opening is refused with the reason. A refusal comes
// at once and costs the server nothing: it is asked again soon, so that the
// link's next opening finds the server that has come back meanwhile.
// Failures that take their time (no answer, no such host) are tried again
// at the next opening.
void NetworkTransport::ConnectionFailed(const std::string& reason, PortRefusal kind) {
    Disconnect();
    failure_ = reason;
    failureKind_ = kind;
    if (kind == PortRefusal::refused) RedialIfAsked();
}

// As an adapter pulled out: the port closes itself. A connection that had
// stood a while went with its server (restarted, say), which is called
// again soon; one that is hung up at once is called again at the next
// opening, not before, so that such a server is not called again and again.
void NetworkTransport::ConnectionLost(const std::string& reason, bool serverWent) {
    const bool stood = madeAt_ && clock_->Now() - *madeAt_ >= Time(kStoodMs);
    Disconnect();
    failure_ = reason;
    failureKind_ = PortRefusal::unreachable;
    lost_ = reason;
    open_ = false;
    lastAsked_ = clock_->Now();  // the port was open: as much asked for as can be
    if (serverWent && stood) RedialIfAsked();
}

void NetworkTransport::Disconnect() {
    state_ = State::idle;
    ++attempt_;
    deadline_.reset();
    redialAt_.reset();
    reportDue_.reset();
    readResumeAt_.reset();
    madeAt_.reset();
    nextCallAt_.reset();
    uncalled_.clear();
    callsFailed_.clear();
    Replan();
    for (auto& call : calls_) {
        call->disconnect(&context_);
        call->abort();
    }
    calls_.clear();
    if (socket_) {
        socket_->disconnect(&context_);
        socket_->abort();
        // Not deleted from inside one of its own signals.
        socket_.release()->deleteLater();
    }
}

// Whether the link still asks for the port: it tries a port that is not
// open again every second, and one left alone is not called.
bool NetworkTransport::Asked() const {
    return open_ || (lastAsked_ && clock_->Now() - *lastAsked_ < Time(limits_.askedWithinMs));
}

void NetworkTransport::RedialIfAsked() {
    if (!Asked()) return;
    state_ = State::redialling;
    redialAt_ = In(limits_.redialMs);
    Replan();
}

void NetworkTransport::BeginOpening() {
    state_ = State::opening;
    asked_ = false;
    if (!Rfc2217() || serverLine_ == ServerLine::takesNoLine) {
        Ready();
        return;
    }
    if (codec_.ComPortAgreed()) AskForLineFormat();
    if (state_ != State::opening) return;  // the server went meanwhile
    if (serverLine_ == ServerLine::late) {
        Ready();
        return;
    }
    if (!deadline_) {
        deadline_ = In(limits_.answerMs);
        Replan();
    }
}

void NetworkTransport::AskForLineFormat() {
    // The asking before is told as far as it was answered.
    TellLineFormat("");
    asked_ = true;
    reportDue_ = In(limits_.answerMs);
    Replan();
    SendToServer(exchange_.Ask(ServerFormat(line_.Format())));
    if (purgeOwed_ && Connected()) SendPurge();
}

void NetworkTransport::OnAlarm() {
    const Time now = clock_->Now();
    if (deadline_ && *deadline_ <= now) {
        deadline_.reset();
        OnDeadline();
    }
    if (reportDue_ && *reportDue_ <= now)
        TellLineFormat(" within " + std::to_string(limits_.answerMs) + " ms");
    if (redialAt_ && *redialAt_ <= now) {
        redialAt_.reset();
        if (state_ == State::redialling) {
            state_ = State::idle;
            if (!failure_.empty() && Asked()) Connect();
        }
    }
    if (const std::string heldBack = traceGate_.HeldBack(now); !heldBack.empty() && tell_)
        tell_(heldBack);
    if (nextCallAt_ && *nextCallAt_ <= now && state_ == State::dialling) CallNext();
    if (readResumeAt_ && *readResumeAt_ <= now) {
        readResumeAt_.reset();
        TakeArrived();
    }
    Replan();
}

void NetworkTransport::OnDeadline() {
    if (state_ == State::dialling) {
        ConnectionFailed("no answer from " + HostPort() + " within " +
                             std::to_string(limits_.connectMs) +
                             " ms (host down or unreachable, or a firewall in between)",
                         PortRefusal::unreachable);
        return;
    }
    if (!Connected()) return;
    // Named once, and not waited for again on this connection.
    if (serverLine_ == ServerLine::asked) serverLine_ = ServerLine::late;
    if (!codec_.ComPortAgreed()) {
        const std::string text =
            "the server has not agreed to take line settings (RFC 2217) within " +
            std::to_string(limits_.answerMs) + " ms; the line stays as it is";
        Note(text);
        Tell(text);
    } else if (const std::string unanswered = exchange_.Unanswered(); !unanswered.empty()) {
        Note("the server has not answered for the " + unanswered + " within " +
             std::to_string(limits_.answerMs) + " ms");
    }
    if (state_ == State::opening) Ready();
}

// The opening is done: what was written while closed goes now.
void NetworkTransport::Ready() {
    state_ = State::ready;
    deadline_.reset();
    if (queues_.SendsAtOpening()) SendQueued();
}

void NetworkTransport::Handle(const ComPortEvent& event) {
    switch (event.kind) {
        case ComPortEvent::Kind::agreed:
            // Late or not, the line of this opening is asked for.
            if (open_ && !asked_) AskForLineFormat();
            break;
        case ComPortEvent::Kind::refused: {
            serverLine_ = ServerLine::takesNoLine;
            const std::string text =
                "the server takes no line settings (it refused RFC 2217's com port option)";
            Note(text);
            Tell(text);
            if (state_ == State::opening) Ready();
            break;
        }
        case ComPortEvent::Kind::answered:
            if (const std::string note = exchange_.Answered(event.parameter, event.value);
                !note.empty())
                Note(note);
            if (!exchange_.Settled()) break;
            deadline_.reset();
            TellLineFormat("");
            if (state_ == State::opening && asked_) Ready();
            break;
    }
}

// Everything the system has is taken at once, so that the server's answers
// are heard while nothing reads; the line's bytes go to the receive queue
// only while the port is open and its line set.
void NetworkTransport::TakeArrived(bool deliver) {
    while (Connected() && socket_->bytesAvailable() > 0) {
        const Time now = clock_->Now();
        if (!readWindow_ || now - *readWindow_ >= Time(kReadWindowMs)) {
            readWindow_ = now;
            readInWindow_ = 0;
        }
        if (readInWindow_ >= kReadPerWindow) {
            // Left with the system until the next window; Qt stops reading
            // once its small buffer is full.
            readResumeAt_ = *readWindow_ + Time(kReadWindowMs);
            Replan();
            return;
        }
        const QByteArray chunk = socket_->read(kReadPerWindow - readInWindow_);
        readInWindow_ += static_cast<int>(chunk.size());
        // Bytes that came with the last answer came before anything this
        // opening sent.
        const bool take = deliver && state_ == State::ready;
        std::string data;
        if (Rfc2217()) {
            CodecOutput out;
            codec_.Take(std::string_view(chunk.constData(), static_cast<size_t>(chunk.size())),
                        out);
            if (!out.reply.empty()) SendToServer(out.reply);
            for (const ComPortEvent& event : out.events) Handle(event);
            data = std::move(out.data);
        } else {
            data.assign(chunk.constData(), static_cast<size_t>(chunk.size()));
        }
        if (take) queues_.Arrived(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
}

void NetworkTransport::SendQueued() {
    if (state_ != State::ready || queues_.UnsentSize() == 0) return;
    const std::string_view bytes(reinterpret_cast<const char*>(queues_.Unsent()),
                                 queues_.UnsentSize());
    std::string out;
    if (Rfc2217())
        Rfc2217Codec::Escape(bytes, out);
    else
        out = bytes;
    queues_.Sent(bytes.size());
    SendToServer(out);
}

void NetworkTransport::SendToServer(const std::string& bytes) {
    if (!socket_) return;
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (socket_->bytesToWrite() > kUnsentLimit)
        ConnectionLost(HostPort() + " takes nothing of what is sent to it", false);
}

void NetworkTransport::Note(const std::string& text) {
    if (std::find(notes_.begin(), notes_.end(), text) == notes_.end() && notes_.size() < 16)
        notes_.push_back(text);
    // Once for the address, however often the server is called again.
    if (std::find(printed_.begin(), printed_.end(), text) != printed_.end() ||
        printed_.size() > kPrintedNotes)
        return;
    printed_.push_back(text);
    const bool last = printed_.size() > kPrintedNotes;
    std::fprintf(stderr, "vantiro: COM%d (%s): %s\n", portNo_, address_.Text().c_str(),
                 last ? "further notes on this server are left out here; a trace (--trace) "
                        "has them"
                      : text.c_str());
}

void NetworkTransport::Tell(const std::string& text) {
    if (!tell_) return;
    if (traceGate_.Let(text, clock_->Now())) tell_(text);
    Replan();
}

// What the server made of the last asking, once: when it has answered it all,
// when its time has passed, or when the next asking comes. One a line
// search's step at the most, paced by the link and not by the server, so
// it passes no gate: a search's trace keeps every step.
void NetworkTransport::TellLineFormat(const std::string& suffix) {
    if (!reportDue_) return;
    reportDue_.reset();
    if (tell_) tell_(exchange_.Report() + suffix);
}

void NetworkTransport::Replan() {
    std::optional<Time> next;
    for (const std::optional<Time>& wait :
         {deadline_, reportDue_, redialAt_, readResumeAt_, nextCallAt_, traceGate_.Due()})
        if (wait && (!next || *wait < *next)) next = wait;
    if (next)
        clock_->SetAlarm(*next);
    else
        clock_->ClearAlarm();
}

std::string NetworkTransport::Description() const {
    std::string text = address_.Text();
    if (state_ == State::dialling) text += ", connecting";
    if (!lost_.empty()) text += ", " + lost_;
    for (const std::string& note : notes_) text += "; " + note;
    return text;
}

void NetworkTransport::SetPortNo(int portNo) {
    SetActive(false);
    portNo_ = portNo;
}

int NetworkTransport::Read(uint8_t* buffer, int max) {
    if (max <= 0) return 0;
    TakeArrived();
    return queues_.Read(buffer, max);
}

int NetworkTransport::Write(const uint8_t* data, int length) {
    const int accepted = queues_.Write(data, length);
    SendQueued();
    return accepted;
}

// What came before this opening is dropped here, and the server is asked to
// drop what it holds from the line and has not sent yet.
// An opening still waiting for the connection or for the server's consent
// asks once it has both.
void NetworkTransport::Purge() {
    if (!open_) return;
    if (Connected()) TakeArrived(false);
    if (!Rfc2217()) return;
    purgeOwed_ = true;
    if (asked_) SendPurge();
}

void NetworkTransport::SendPurge() {
    purgeOwed_ = false;
    SendToServer(Rfc2217Codec::PurgeData(telnet::kPurgeServerReceive));
}

}  // namespace vantiro
