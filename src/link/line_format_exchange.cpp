/*
 * Asks a device server for a line format and matches its answers to the askings by counting. Ask
 * adds one open asking to each setting; Answered takes one off and keeps the value only when the
 * count reaches zero. Report and Unanswered put the same counts and kept values into words.
 */
#include "link/line_format_exchange.h"

namespace vantiro {
namespace {

size_t Index(LineParameter parameter) {
    // Codes 1 to 4 become indexes 0 to 3, the order that kNames, AskedValue and both member arrays
    // share.
    return static_cast<size_t>(parameter) - 1;
}

const char* ParameterName(size_t index) {
    constexpr const char* kNames[] = {"baud rate", "data bits", "parity", "stop bits"};
    return kNames[index];
}

}  // namespace

std::string DescribeSetting(LineParameter parameter, uint32_t value) {
    switch (parameter) {
        case LineParameter::baudRate: return std::to_string(value) + " baud";
        case LineParameter::dataSize: return std::to_string(value) + " data bits";
        case LineParameter::parity: {
            constexpr const char* kParities[] = {"no", "odd", "even", "mark", "space"};
            // Codes count from 1, so 3 gives "even parity"; one outside 1..5 is shown as its
            // number.
            if (value >= 1 && value <= 5) return std::string(kParities[value - 1]) + " parity";
            return "parity " + std::to_string(value);
        }
        case LineParameter::stopSize:
            if (value == 1) return "1 stop bit";
            if (value == 2) return "2 stop bits";
            if (value == 3) return "1.5 stop bits";
            return "stop size " + std::to_string(value);
    }
    return {};
}

std::string LineFormatExchange::Ask(const ServerLineFormat& format) {
    asked_ = format;
    // Values kept for the previous format are dropped, but the counts below go on, since answers
    // to earlier askings may still arrive.
    answers_ = {};
    everAsked_ = true;
    for (uint32_t& askings : unanswered_) ++askings;
    return Rfc2217Codec::SetBaudRate(format.baud) + Rfc2217Codec::SetDataSize(format.dataSize) +
           Rfc2217Codec::SetParity(format.parity) + Rfc2217Codec::SetStopSize(format.stopSize) +
           Rfc2217Codec::SetControl(telnet::kNoFlowControl) +
           Rfc2217Codec::SetControl(telnet::kDtrOn) + Rfc2217Codec::SetControl(telnet::kRtsOn);
}

std::string LineFormatExchange::Answered(LineParameter parameter, uint32_t value) {
    uint32_t& askings = unanswered_[Index(parameter)];
    // An answer without an open asking must not wrap the unsigned count below zero.
    if (askings == 0) return {};
    // After two askings the first answer takes the count from 2 to 1 and is dropped; the second
    // brings it to 0 and is kept.
    if (--askings > 0) return {};
    answers_[Index(parameter)] = value;
    const uint32_t asked = AskedValue(Index(parameter));
    if (value == asked) return {};
    return "the server runs " + DescribeSetting(parameter, value) + " when asked for " +
           DescribeSetting(parameter, asked);
}

uint32_t LineFormatExchange::AskedValue(size_t index) const {
    const uint32_t values[] = {asked_.baud, asked_.dataSize, asked_.parity, asked_.stopSize};
    return values[index];
}

std::string LineFormatExchange::Report() const {
    if (!everAsked_) return {};
    std::string set;
    for (size_t i = 0; i < answers_.size(); ++i) {
        if (!answers_[i]) continue;
        const auto parameter = static_cast<LineParameter>(i + 1);
        if (!set.empty()) set += ", ";
        set += DescribeSetting(parameter, *answers_[i]);
        if (*answers_[i] != AskedValue(i))
            set += " (asked for " + DescribeSetting(parameter, AskedValue(i)) + ")";
    }
    const std::string unanswered = Unanswered();
    // With no value kept, each of the four counts is still above zero, so the list of names cannot
    // be empty here.
    if (set.empty()) return "no answer from the server for the " + unanswered;
    return "the server set " + set +
           (unanswered.empty() ? "" : "; no answer for the " + unanswered);
}

std::string LineFormatExchange::Unanswered() const {
    std::string names;
    for (size_t i = 0; i < unanswered_.size(); ++i) {
        if (unanswered_[i] == 0) continue;
        if (!names.empty()) names += ", ";
        names += ParameterName(i);
    }
    return names;
}

}  // namespace vantiro
