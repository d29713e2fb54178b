#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/display_texts.h"
#include "sim/outbox.h"
#include "sim/silence.h"

namespace sim {

enum class Parity { None, Odd, Even };

const char* ParityName(Parity parity);

struct Options {
    uint32_t baud = 9600;
    Parity parity = Parity::None;  // a label only: a pty carries no parity
    Language language = Language::English;
    std::string linkPath;  // empty: no link
    Shaping shaping;
    SilenceRule silence;
    std::string logPath;  // empty: no log; "-": standard output
    bool help = false;
};

struct ParsedOptions {
    std::optional<Options> options;  // empty when the command line is wrong
    std::string error;
};

// Arguments without the program name. Each option takes its value as the
// next argument or after "=".
ParsedOptions ParseOptions(const std::vector<std::string>& args);

std::string HelpText();

}  // namespace sim
