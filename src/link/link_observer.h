#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/language.h"
#include "link/line_search.h"
#include "link/line_settings.h"

namespace vantiro {
// Follows what the link says and does: the bytes it hands to the port and
// takes from it, and its turns between them. Every call comes from inside a
// tick or a port operation, in the order things happen, so a trace built on
// it shows events and bytes exactly interleaved. The parts call only when an
// observer is set: a link nobody watches pays one pointer test per event.
class LinkObserver {
public:
    virtual ~LinkObserver() = default;

    // Bytes the port's transmit queue took (bytes written while the port is
    // closed wait there and go out after the next opening).
    virtual void BytesSent(std::string_view) {}
    // Bytes taken from the port's receive queue.
    virtual void BytesReceived(std::string_view) {}

    // The port opened with these settings, already brought into range;
    // what it is, for people, when the port says (empty otherwise).
    virtual void PortOpened(const LineSettings&, const std::string& /*description*/) {}
    // The port would not open with these settings; why, in words.
    virtual void PortNotOpened(const LineSettings&, const std::string& /*reason*/) {}
    // The open port was closed: to be opened afresh, or held for the setup dialog.
    virtual void PortClosed(uint32_t /*port*/) {}
    // The device went away under the open port.
    virtual void PortLost(uint32_t /*port*/, const std::string& /*description*/) {}
    // A line for the user who started the program, once for each change:
    // why the port cannot be opened and what to do about it, that it went
    // away, that it is open again.
    virtual void PortReported(const std::string& /*line*/) {}

    // A line-search step (0..32) is about to open the port with its settings.
    virtual void SearchStepTaken(int /*index*/, const SearchStep&) {}
    // The "UP" reply came: the instrument is on these settings.
    virtual void InstrumentFound(const LineSettings&) {}
    // The greeting and the language command, each just before its bytes.
    virtual void GreetingDue() {}
    virtual void LanguageDue(Language) {}
    // A reply timed out; retryCount counts since the last fall-back (1..3).
    virtual void ReplyTimedOut(int32_t /*retryCount*/) {}
    // The last message goes out again, its bytes next.
    virtual void RepeatDue() {}
    // The third time-out: back to the search.
    virtual void FellBackToSearch() {}
};

}  // namespace vantiro
