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
// activeSettings and portOpen belong to the main window; the link applies the
// one and reports through the other.
class DeviceLink {
public:
    DeviceLink(CommDevice& device, LcdDisplay& display, LineSettings& activeSettings,
               int32_t& portOpen);

    LinkState state;

    // Serial binding.
    void OpenPort();   // applies activeSettings; outcome in portOpen
    void ClosePort();  // leaves portOpen as it is

    // Puts a bare command text into the one-place slot, replacing one not yet sent.
    void QueueCommand(const std::string& command);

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
    LineSettings& activeSettings_;
    int32_t& portOpen_;
};

}  // namespace vantiro
