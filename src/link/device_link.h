#pragma once

#include <cstdint>
#include <string>

#include "link/comm_device.h"
#include "link/display.h"
#include "link/line_settings.h"
#include "link/link_state.h"

namespace vantiro {
// The device link: the serial binding, the message sender, the reply scanner
// (Timer0Timer, every 40 ms), the link supervisor (Timer1Timer, every 100 ms)
// and the display mirror. It reads no clock: whoever owns it calls the two
// ticks, so every timing rule is a count of calls.
//
// The link owns the line settings in use (activeSettings): the window gives
// it those of the configuration file, the setup dialog's port choice goes
// through SetPort, and the line search changes baud and parity as it goes.
class DeviceLink {
public:
    DeviceLink(CommDevice& device, LcdDisplay& display);

    LinkState state;

    // Serial binding.
    void OpenPort();   // applies activeSettings; outcome in PortOpen()
    void ClosePort();  // leaves PortOpen() as it is
    bool PortOpen() const { return portOpen_; }

    const LineSettings& ActiveSettings() const { return activeSettings_; }
    void SetActiveSettings(const LineSettings& settings) { activeSettings_ = settings; }
    // The port the next OpenPort opens; the line format stays.
    void SetPort(uint32_t port) { activeSettings_.port = port; }

    // The language of the program's own texts and of the instrument's display.
    void SetLanguage(bool chinese) { state.chineseUi = chinese ? 1 : 0; }
    bool ChineseUi() const { return state.chineseUi == 1; }

    // Puts a bare command text into the one-place slot, replacing one not yet sent.
    void QueueCommand(const std::string& command);
    bool CommandPending() const { return state.commandPending == 1; }
    const std::string& PendingCommand() const { return state.pendingCommand; }

    // The instrument's cursor column as last received; 20 and above: no cursor.
    uint32_t CursorColumn() const { return state.cursorColumn; }

    // Writes the message in one Write and marks a reply as awaited.
    void SendToDevice(const std::string& message);

    void Timer0Timer();  // reply scanner
    void Timer1Timer();  // link supervisor

    // Display operations, called by the supervisor at fixed points of its tick.
    void ShowPortError();
    void ShowSearchText();
    void ShowStepLabel(const std::string& stepText, int parity);
    void MirrorDisplay();

private:
    void SearchingTick();
    void FoundTick();
    void LanguageTick();
    void RunningTick();
    void ApplyPacing(uint32_t baud, uint32_t* dwell);

    CommDevice& device_;
    LcdDisplay& display_;
    LineSettings activeSettings_;
    bool portOpen_ = false;
};

}  // namespace vantiro
