/*
 * Turns one message from the PC into reply frames and log notes. Handle first compares the line
 * rates, answers DL by itself, and otherwise cuts the text at each & and gives the tokens to Obey,
 * which changes the menu or leaves a note. LCD is only remembered, so the screen is rendered from
 * the menu's state after the last token. The menu's settings also hold the baud rate that the next
 * message is checked against.
 */
#include "sim/instrument.h"

#include <optional>
#include <utility>

#include "sim/frames.h"

namespace sim {

namespace {

constexpr uint32_t kBaudRateCodes[] = {2400, 4800, 9600, 19200};

std::string Quoted(std::string_view token) {
    return "\"" + std::string(token) + "\"";
}

}  // namespace

Instrument::Instrument(TransmitterSettings settings, PressureSource source)
    : menu_(std::move(settings)), pressure_(std::move(source)) {}

Reply Instrument::Handle(std::string_view text, uint32_t lineBaud, double seconds) {
    Reply reply;
    if (lineBaud != Baud()) {
        reply.notes.push_back("line at " + std::to_string(lineBaud) + " baud, instrument at " +
                              std::to_string(Baud()) + ": not understood");
        return reply;
    }
    // Only the bare text counts: in DL&LCD the DL reaches Obey and is noted as ignored.
    if (text == "DL") {
        reply.frames.push_back(UpReply());
        return reply;
    }

    const uint32_t baudBefore = Baud();
    bool wantsDisplay = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(start, end - start);
        if (token == "LCD") {
            wantsDisplay = true;
        } else {
            Obey(token, reply);
        }
        // After the last token this is one past the size and ends the loop; an empty text or a
        // trailing & yields one empty token, which Obey passes over.
        start = end + 1;
    }

    if (wantsDisplay) {
        const double kpa = pressure_.Sample(seconds, menu_.Settings().dampingSeconds);
        const Screen screen = menu_.Render(kpa);
        reply.frames.push_back(CursorFrame(screen.cursorColumn));
        reply.frames.push_back(DisplayFrame(screen.row1, screen.row2));
    }
    if (Baud() != baudBefore) {
        reply.notes.push_back("line rate " + std::to_string(Baud()) + " baud from now on");
    }
    return reply;
}

void Instrument::Obey(std::string_view token, Reply& reply) {
    auto argument = [&](std::string_view name,
                        std::size_t length) -> std::optional<std::string_view> {
        // The length must match exactly, so MENU01 is not read as an M token with a key.
        if (token.size() != name.size() + length || token.substr(0, name.size()) != name) {
            return std::nullopt;
        }
        return token.substr(name.size());
    };

    if (token == "BEEP") {
        reply.notes.push_back("beep");
    } else if (auto key = argument("M", 1)) {
        const char code = (*key)[0];
        if (code >= '0' && code <= '?') {
            menu_.PressKey(code);
        } else {
            reply.notes.push_back("no key " + Quoted(*key));
        }
    } else if (auto language = argument("LANGUAGE", 1)) {
        if (*language == "0") {
            menu_.SetLanguage(Language::English);
        } else if (*language == "1") {
            menu_.SetLanguage(Language::Chinese);
        } else {
            reply.notes.push_back("no language " + Quoted(*language));
        }
    } else if (auto page = argument("MENU", 2)) {
        if (!menu_.ShowPage(*page)) reply.notes.push_back("no menu page " + Quoted(*page));
    } else if (auto code = argument("BAUDRATE", 1)) {
        // A character below '0' wraps to a large unsigned number and fails the same bound as '4'
        // and above; '2' gives 9600.
        const unsigned index = static_cast<unsigned>((*code)[0] - '0');
        if (index < std::size(kBaudRateCodes)) {
            menu_.SetBaud(kBaudRateCodes[index]);
        } else {
            reply.notes.push_back("no baud rate code " + Quoted(*code));
        }
    } else if (!token.empty()) {
        reply.notes.push_back("ignored " + Quoted(token));
    }
}

}  // namespace sim
