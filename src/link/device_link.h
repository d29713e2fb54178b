#pragma once

#include <cstdint>
#include <string>

#include "link/display.h"
#include "link/display_mirror.h"
#include "link/language.h"
#include "link/line_settings.h"
#include "link/link_observer.h"
#include "link/link_supervisor.h"
#include "link/port_binding.h"
#include "link/reply_scanner.h"
#include "link/transport.h"
#include "link/typed_keys.h"

namespace vantiro {
// The device link: the port binding, the reply scanner (Timer0Timer, every
// 40 ms), the link supervisor (Timer1Timer, every 100 ms) and the display
// mirror, each keeping its own state. It reads no clock: whoever owns it
// calls the two ticks, so every timing rule is a count of calls. Everything
// runs on one thread, so the parts share no locks.
class DeviceLink {
public:
    DeviceLink(Transport& device, LcdDisplay& display);
    // The parts refer to one another.
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Serial binding.
    void OpenPort() { port_.OpenPort(); }    // applies activeSettings; outcome in PortOpen()
    void ClosePort() { port_.ClosePort(); }  // leaves PortOpen() as it is
    bool PortOpen() const { return port_.PortOpen(); }
    const std::string& WhyPortNotOpen() const { return port_.WhyNotOpen(); }
    const PortProblem& PortNotOpenProblem() const { return port_.Problem(); }

    const LineSettings& ActiveSettings() const { return port_.ActiveSettings(); }
    void SetActiveSettings(const LineSettings& settings) { port_.SetActiveSettings(settings); }
    // The port the next OpenPort opens; the line format stays.
    void SetPort(uint32_t port) { port_.SetPort(port); }

    // The language of the program's own texts and of the instrument's display.
    void SetLanguage(Language language) { mirror_.SetLanguage(language); }
    Language UiLanguage() const { return mirror_.language(); }

    // Puts a bare command text into the one-place slot, replacing one not yet
    // sent. Typed keys still queued go too: a click or a button comes after
    // them, and what was pressed last must not be overtaken by what was
    // typed before it.
    void QueueCommand(const std::string& command) {
        typedKeys_.Clear();
        supervisor_.QueueCommand(command);
    }
    // A key typed on the PC's keyboard: straight into an empty slot, else
    // behind the keys typed before it, at most TypedKeys::kCapacity of them.
    // False when it is dropped.
    bool TypeKey(const std::string& command);
    std::size_t TypedKeysWaiting() const { return typedKeys_.Size(); }
    bool CommandPending() const { return supervisor_.commandPending(); }
    const std::string& PendingCommand() const { return supervisor_.pendingCommand(); }

    // The instrument's cursor column as last received; 20 and above: no cursor.
    uint32_t CursorColumn() const { return scanner_.cursorColumn(); }

    // Writes the message in one Write and marks a reply as awaited.
    void SendToDevice(const std::string& message) { supervisor_.SendToDevice(message); }

    // Who hears every byte and every turn of the link (a line trace); none
    // when null. The observer outlives the link or is unset first.
    void SetObserver(LinkObserver* observer);

    // Timer1 ticks until the first that may do more than count, if no byte
    // arrives, nothing is pressed and the port stays as it is; kNeverDue
    // when none will. A drive may sleep until then and run the ticks it owes
    // late, in order.
    int64_t Timer1TicksUntilDue() const {
        return typedKeys_.Empty() ? supervisor_.TicksUntilDue() : 1;
    }

    // Timer0 ticks until the first that reads the port, if no message is
    // sent before it; the ones before it only count the quiet.
    int32_t Timer0TicksUntilRead() const { return scanner_.TicksUntilRead(); }
    // Whether what was gathered already holds what the next reading tick
    // takes with no further byte.
    bool GatheredHoldsNews() const {
        return scanner_.HoldsNews(supervisor_.linkPhase() == LinkPhase::searching);
    }

    void Timer0Timer();  // reply scanner
    void Timer1Timer();  // link supervisor, then the next typed key into an empty slot

    // The parts, to be watched: all their state is read-only from outside.
    const ReplyScanner& Scanner() const { return scanner_; }
    const LinkSupervisor& Supervisor() const { return supervisor_; }
    const DisplayMirror& Mirror() const { return mirror_; }

private:
    DisplayMirror mirror_;
    ReplyScanner scanner_;
    PortBinding port_;
    LinkSupervisor supervisor_;
    TypedKeys typedKeys_;
};

}  // namespace vantiro
