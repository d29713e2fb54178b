#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vantiro {
// Link phases (linkPhase).
inline constexpr int32_t kRunning = 0;
inline constexpr int32_t kSearching = 1;
inline constexpr int32_t kFound = 2;
inline constexpr int32_t kLanguage = 3;

// Reply states (replyState).
inline constexpr int32_t kReplied = 0;
inline constexpr int32_t kAwaiting = 1;
inline constexpr int32_t kQuiet = 66;

// Cursor column that means "no cursor".
inline constexpr uint32_t kNoCursor = 20;

// The state shared by the scanner, the supervisor, the mirror, the keypad and
// the title-bar buttons. Everything runs on one thread, so these are plain
// values; the names and widths are the ones the protocol rules are stated in.
struct LinkState {
    int32_t linkPhase = kSearching;
    int32_t replyState = kReplied;
    int32_t quietTicks = 0;   // Timer0 ticks counted while replied
    int32_t quietLimit = 0;   // Timer0 ticks of quiet after a reply (pacing)
    uint32_t pollTicks = 0;   // Timer1 ticks: poll period, time-out, greeting delay
    uint32_t phaseTicks = 0;  // Timer1 ticks since the last step, send or poll slot
    int32_t waitTicks = 0;    // running ticks in a row spent awaiting a reply
    int32_t retryCount = 0;   // time-outs since start or since the last fall-back
    int32_t searchStep = 0;   // next row of the line search, 0..32
    int32_t languageSent = 0;
    std::string lastMessage;  // what a repeat sends again

    // The one-place command slot filled by keys and buttons.
    std::string pendingCommand;
    int32_t commandPending = 0;

    int32_t chineseUi = 0;  // 1 Chinese texts, 0 English

    // Reply side.
    std::array<uint8_t, 256> rxChunk{};
    std::array<uint8_t, 256> rxBuffer{};
    int32_t rxLength = 0;  // 0..254
    std::string lcdLine1, lcdLine2;
    uint32_t cursorColumn = kNoCursor;

    // Display side.
    std::array<std::string, 3> parityLabels;
    std::string cursorRowText;
    uint32_t blinkTicks = 0;
    uint8_t blinkOn = 0;
};

}  // namespace vantiro
