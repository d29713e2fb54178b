/*
 * Turns a Telnet stream into the serial line's bytes, and line settings into Telnet commands. Take
 * runs a state machine one byte at a time; finished option requests go through Negotiate, which
 * answers by the us_ and them_ tables, and finished subnegotiations go to EndSubnegotiation, which
 * makes events of the server's answers. Offers fills in the same tables, so that the server's
 * agreement is later recognised as an answer and not as a new request. The command builders are
 * static and touch none of this state.
 */
#include "link/rfc2217_codec.h"

namespace vantiro {
namespace {

using namespace telnet;

void Put(std::string& out, uint8_t verb, uint8_t option) {
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

// Frames one command; SetDataSize(8) gives 255 250 44 2 8 255 240. The value is escaped because a
// bare 255 in it would read as the start of a command.
std::string ComPortCommand(uint8_t command, std::string_view value) {
    std::string out;
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSb);
    out += static_cast<char>(kComPortOption);
    out += static_cast<char>(command);
    Rfc2217Codec::Escape(value, out);
    out += static_cast<char>(kIac);
    out += static_cast<char>(kSe);
    return out;
}

std::string OneByte(uint8_t value) {
    return std::string(1, static_cast<char>(value));
}

}  // namespace

// Each option is marked asked as its request is written, so the answer settles it without a
// further reply.
std::string Rfc2217Codec::Offers() {
    std::string out;
    us_[kComPortOption] = Side::asked;
    Put(out, kWill, kComPortOption);
    us_[kBinary] = Side::asked;
    Put(out, kWill, kBinary);
    them_[kBinary] = Side::asked;
    Put(out, kDo, kBinary);
    return out;
}

void Rfc2217Codec::Take(std::string_view bytes, CodecOutput& out) {
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        // The state outlives the call, so a piece may end anywhere, even between an IAC and its
        // verb.
        switch (state_) {
            case State::data:
                if (b == kIac)
                    state_ = State::command;
                else
                    out.data += c;
                break;
            case State::subnegotiation:
                if (b == kIac) {
                    state_ = State::subnegotiationCommand;
                } else if (subnegotiation_.size() < kSubnegotiationLimit) {
                    subnegotiation_ += c;
                } else {
                    // The bytes past the limit are dropped, and the flag makes EndSubnegotiation
                    // ignore the whole of it rather than read a truncated value.
                    subnegotiationTooLong_ = true;
                }
                break;
            case State::subnegotiationCommand:
                // A doubled IAC is one 255 of the value, not the end of the subnegotiation.
                if (b == kIac) {
                    if (subnegotiation_.size() < kSubnegotiationLimit)
                        subnegotiation_ += c;
                    else
                        subnegotiationTooLong_ = true;
                    state_ = State::subnegotiation;
                    break;
                }
                if (b == kSe) {
                    EndSubnegotiation(out);
                    state_ = State::data;
                    break;
                }
                // Any other command ends a subnegotiation that was cut
                // short, and counts as itself.
                state_ = State::command;
                [[fallthrough]];
            case State::command:
                if (b == kIac) {
                    out.data += c;
                    state_ = State::data;
                } else if (b >= kWill) {
                    // Only WILL, WONT, DO and DONT (251 to 254) get here, as 255 was taken above;
                    // the verb waits in verb_ for the option byte.
                    verb_ = b;
                    state_ = State::option;
                } else if (b == kSb) {
                    subnegotiation_.clear();
                    subnegotiationTooLong_ = false;
                    state_ = State::subnegotiation;
                } else {
                    // NOP, GA, BREAK, a stray SE and the rest carry nothing
                    // for the line.
                    state_ = State::data;
                }
                break;
            case State::option:
                Negotiate(verb_, b, out);
                state_ = State::data;
                break;
        }
    }
}

void Rfc2217Codec::Negotiate(uint8_t verb, uint8_t option, CodecOutput& out) {
    switch (verb) {
        case kWill: TheirSide(true, option, out); break;
        case kWont: TheirSide(false, option, out); break;
        case kDo: OurSide(true, option, out); break;
        default: OurSide(false, option, out); break;
    }
}

void Rfc2217Codec::TheirSide(bool will, uint8_t option, CodecOutput& out) {
    Side& side = them_[option];
    if (will) {
        if (side == Side::yes) return;
        // The server accepts what Offers requested; replying to that could set off an endless
        // exchange.
        if (side == Side::asked) {
            side = Side::yes;
        } else if (option == kBinary || option == kSuppressGoAhead) {
            side = Side::yes;
            Put(out.reply, kDo, option);
        } else if (!refusedThem_[option]) {
            // The side stays at no, so without this flag each repeated WILL would draw another
            // DONT.
            refusedThem_[option] = true;
            Put(out.reply, kDont, option);
        }
        return;
    }
    // Only an option that was on needs its end confirmed; a WONT that declines our request, or
    // repeats a no, gets no reply.
    if (side == Side::yes) Put(out.reply, kDont, option);
    side = Side::no;
}

void Rfc2217Codec::OurSide(bool doIt, uint8_t option, CodecOutput& out) {
    Side& side = us_[option];
    const bool comPort = option == kComPortOption;
    if (doIt) {
        if (side == Side::yes) return;
        if (side == Side::asked) {
            side = Side::yes;
        } else if (option == kBinary || option == kSuppressGoAhead || comPort) {
            side = Side::yes;
            Put(out.reply, kWill, option);
        } else {
            if (!refusedUs_[option]) {
                refusedUs_[option] = true;
                Put(out.reply, kWont, option);
            }
            return;
        }
        // Reached only when the option changes to yes, so a repeated DO brings no second event.
        if (comPort) out.events.push_back({ComPortEvent::Kind::agreed});
        return;
    }
    // A DONT for an option already off changes nothing, so refused is told only after an offer or
    // an agreement.
    if (side == Side::no) return;
    if (side == Side::yes) Put(out.reply, kWont, option);
    side = Side::no;
    if (comPort) out.events.push_back({ComPortEvent::Kind::refused});
}

// The server's answers to the line settings; everything else it may say
// (signature, line and modem state, flow control) the client does not use.
void Rfc2217Codec::EndSubnegotiation(CodecOutput& out) {
    const std::string_view sb = subnegotiation_;
    // The shortest useful content is three bytes: the option, the command and one byte of value.
    if (subnegotiationTooLong_ || sb.size() < 3 || static_cast<uint8_t>(sb[0]) != kComPortOption)
        return;
    const auto command = static_cast<uint8_t>(sb[1]);
    const std::string_view value = sb.substr(2);
    uint32_t number = 0;
    // Most significant byte first: 0, 0, 37, 128 gives 37 * 256 + 128 = 9600. A value over four
    // bytes would lose its top bits here, but the size checks below discard it.
    for (const char c : value) number = number << 8 | static_cast<uint8_t>(c);
    switch (command) {
        case kServerAnswer + kSetBaudRate:
            if (value.size() == 4)
                out.events.push_back(
                    {ComPortEvent::Kind::answered, LineParameter::baudRate, number});
            break;
        case kServerAnswer + kSetDataSize:
        case kServerAnswer + kSetParity:
        case kServerAnswer + kSetStopSize:
            // LineParameter has the client's command codes as its values, so taking off
            // kServerAnswer names the setting: 103 - 100 = 3 is parity.
            if (value.size() == 1)
                out.events.push_back({ComPortEvent::Kind::answered,
                                      static_cast<LineParameter>(command - kServerAnswer), number});
            break;
        default: break;
    }
}

void Rfc2217Codec::Escape(std::string_view data, std::string& out) {
    for (const char c : data) {
        out += c;
        // A 255 in the data goes out twice, the form Take turns back into one.
        if (static_cast<uint8_t>(c) == kIac) out += c;
    }
}

std::string Rfc2217Codec::SetBaudRate(uint32_t baud) {
    // Four bytes, most significant first, each cast keeping the low eight bits: 115200 becomes 0,
    // 1, 194, 0.
    const std::string value{static_cast<char>(baud >> 24), static_cast<char>(baud >> 16),
                            static_cast<char>(baud >> 8), static_cast<char>(baud)};
    return ComPortCommand(kSetBaudRate, value);
}

std::string Rfc2217Codec::SetDataSize(uint8_t bits) {
    return ComPortCommand(kSetDataSize, OneByte(bits));
}

std::string Rfc2217Codec::SetParity(uint8_t parity) {
    return ComPortCommand(kSetParity, OneByte(parity));
}

std::string Rfc2217Codec::SetStopSize(uint8_t stopSize) {
    return ComPortCommand(kSetStopSize, OneByte(stopSize));
}

std::string Rfc2217Codec::SetControl(uint8_t control) {
    return ComPortCommand(kSetControl, OneByte(control));
}

std::string Rfc2217Codec::PurgeData(uint8_t what) {
    return ComPortCommand(kPurgeData, OneByte(what));
}

}  // namespace vantiro
