#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/pressure_signal.h"
#include "sim/transmitter_menu.h"

namespace sim {

struct Reply {
    std::vector<std::string> frames;  // in the order they go on the line
    std::vector<std::string> notes;   // what happened, for the traffic log
};

// The instrument behind the line: understands the messages the PC sends
// (their text without the CR/LF framing) and composes its answers.
//
// "DL" is answered with the "UP" reply. Any other text is a list of tokens
// joined by "&", acted on from left to right:
//   BEEP          sounds the buzzer (a note in the log)
//   Mc            key c ('0'..'9', ':', ';', '<', '=', '>', '?')
//   LANGUAGEd     display language, 0 English, 1 Chinese
//   MENUnn        shows menu page nn, 00 being the measurement screen
//   BAUDRATEd     line rate 0 2400, 1 4800, 2 9600, 3 19200
//   LCD           asks for the display: a cursor frame and a display
//                 frame, showing the state after all the tokens
// A text without LCD is obeyed but not answered.
class Instrument {
public:
    explicit Instrument(TransmitterSettings settings, PressureSource source = DriftingPressure);

    // lineBaud is the rate the PC's side of the line runs at; at any other
    // rate than the instrument's own the message arrives as noise and is
    // neither obeyed nor answered. A new line rate (BAUDRATE, or the baud
    // rate parameter) counts from the next message on: this one's answer
    // still goes out at the old rate.
    Reply Handle(std::string_view text, uint32_t lineBaud, double seconds);

    uint32_t Baud() const { return menu_.Settings().baud; }
    const TransmitterMenu& Menu() const { return menu_; }

private:
    void Obey(std::string_view token, Reply& reply);

    TransmitterMenu menu_;
    DampedPressure pressure_;
};

}  // namespace sim
