#include "demo/demo_choices.h"

#include <algorithm>
#include <iterator>

namespace vantiro {
namespace {

// The simulator's options that a demo can take: those about the
// pseudo-terminal, its symlink and a log file have nothing to act on, and
// the display's language is the panel's to set once it finds the
// instrument.
constexpr std::string_view kChoiceNames[] = {"garbage",   "delay",      "split", "silent-after",
                                             "silent-at", "silent-for", "baud",  "parity"};

bool IsChoice(std::string_view choice) {
    const std::string_view name = choice.substr(0, choice.find('='));
    return std::find(std::begin(kChoiceNames), std::end(kChoiceNames), name) !=
           std::end(kChoiceNames);
}

}  // namespace

DemoChoices ParseDemoChoices(std::string_view choices) {
    DemoChoices parsed;
    std::vector<std::string> arguments{"--baud=" + std::to_string(kDemoBaud)};
    size_t start = 0;
    while (start <= choices.size()) {
        const size_t end = std::min(choices.find(',', start), choices.size());
        const std::string choice(choices.substr(start, end - start));
        start = end + 1;
        if (choice.empty()) continue;
        if (!IsChoice(choice)) {
            parsed.ignored.push_back(choice + ": no such choice");
            continue;
        }
        // Each is tried alone, so that one wrong choice leaves the others.
        const std::string argument = "--" + choice;
        if (const sim::ParsedOptions alone = sim::ParseOptions({argument}); !alone.options) {
            parsed.ignored.push_back(choice + ": " + alone.error);
            continue;
        }
        arguments.push_back(argument);
    }
    parsed.instrument = *sim::ParseOptions(arguments).options;
    return parsed;
}

}  // namespace vantiro
