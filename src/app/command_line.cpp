/*
 * Sorts argv into a CommandLine by way of one table, kOptions, which also supplies the help text.
 * ParseCommandLine looks each argument up with FindOption, and the row found says whether to set a
 * flag or hand a value to Store. Unknown arguments gather in ignored, and a missing value puts a
 * message in refused; parsing goes on to the end in both cases, so the caller has to look at
 * refused before acting on the rest. Nothing is printed here: the texts are returned for the
 * caller to write.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vantiro {
namespace {

// One row an option. A switch sets `flag`; an option with a value (one with
// a valueName) fills `value`. New options are a new row here and a field in
// CommandLine.
struct Option {
    std::string_view name;
    std::string_view valueName;
    std::string_view help;
    // Each row sets exactly one of flag, value and values. ParseCommandLine tests flag first, and
    // Store takes value whenever values is null, so a row with none of them would write through a
    // null member pointer.
    bool CommandLine::*flag = nullptr;
    std::optional<std::string> CommandLine::*value = nullptr;
    // The value, if any, only after "=": alone the option sets it empty.
    bool valueOptional = false;
    // An option that may be given again and again, each value kept.
    std::vector<std::string> CommandLine::*values = nullptr;
    // Values the option takes one after the other ("--compare A B"), into
    // values.
    int valueCount = 1;
};

// HelpText prints the rows in this order. The valueName of an optional value carries its own "[=",
// because it is printed right against the name.
constexpr Option kOptions[] = {
    {"--trace", "FILE",
     "write the line's bytes and the link's events to FILE (- for standard error: on Windows the "
     "console the program was started from, none when started from the desktop)",
     nullptr, &CommandLine::traceFile},
    {"--record", "FILE", "append the display's rows to FILE as CSV each time they change", nullptr,
     &CommandLine::recordFile},
    {"--demo", "[=CHOICES]",
     "run on a simulated instrument, opening no port and keeping no settings; CHOICES, comma-"
     "separated: garbage, delay=MS, split=N, silent-at=T, silent-for=D, silent-after=N, baud=N, "
     "parity=P",
     nullptr, &CommandLine::demo, true},
    {"--trend", "", "open the trend of the display's values with the panel", &CommandLine::trend},
    {"--list-ports", "", "print what COM1 to COM8 open, and end", &CommandLine::listPorts},
    {"--network-port", "COMn=ADDRESS",
     "make COMn the port on the network at ADDRESS (rfc2217://host:port or socket://host:port; "
     "nothing after = makes it a serial port again), and end",
     nullptr, &CommandLine::networkPort},
    {"--run", "FILE",
     "run the procedure FILE (Lua) on the instrument with no window, printing each step; "
     "status 0 passed, 1 failed, 2 could not run",
     nullptr, &CommandLine::run},
    {"--port", "COMn", "the port --run runs on, instead of the one the setup dialog stored",
     nullptr, nullptr, false, &CommandLine::ports},
    {"--set", "NAME=VALUE", "give the procedure params.NAME = VALUE (again for more)", nullptr,
     nullptr, false, &CommandLine::sets},
    {"--params", "FILE",
     "run on each unit FILE names (CSV: a header, a \"port\" column of COMn, a column a param) "
     "with its row's params, or on the --port ports given, each needing its row",
     nullptr, &CommandLine::paramsFile},
    {"--report", "PATH",
     "write each run's report as PATH.json and PATH.html, or named by procedure, port, tag and "
     "time in the folder PATH",
     nullptr, &CommandLine::reportPath},
    {"--verify-audit", "[=FILE]",
     "check the chain of the audit trail of procedure runs (the user's own, or FILE), and end; "
     "status 0 whole, 1 broken",
     nullptr, &CommandLine::verifyAudit, true},
    {"--compare", "A.json B.json",
     "list the values two run reports noted, each same or different, and end; status 0 all the "
     "same, 1 any different, 2 a report unread",
     nullptr, nullptr, false, &CommandLine::compare, 2},
    {"--help", "", "print this list, and end", &CommandLine::help},
    {"--version", "", "print the version, and end", &CommandLine::version},
};

// Matches whole names only, so "--rec" does not find "--record". The result points into the
// constant table and stays valid for the whole run.
const Option* FindOption(std::string_view name) {
    for (const Option& option : kOptions)
        if (option.name == name) return &option;
    return nullptr;
}

std::string Shown(std::string_view argument) {
    // Quotes make an empty argument visible and show where one with spaces begins and ends.
    const bool quote = argument.empty() || argument.find(' ') != std::string_view::npos;
    std::string shown = quote ? "\"" : "";
    for (const char c : argument) {
        // Where char is signed, the bytes of UTF-8 text beyond ASCII would be negative and pass
        // for control bytes. As unsigned they are 0x80 and up, and go through as they are.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            // Room for a backslash, an x, two hex digits and the final null: a tab becomes \x09.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    if (quote) shown += '"';
    return shown;
}

// Said before any window, with status 1: the value was meant for something,
// and starting without it would lose it without a word.
std::string MissingValueLine(const Option& option, std::string_view next) {
    // An empty next means that no argument followed, and leaves out the second half. For "--trace
    // --trend" the line says that --trace needs its value, that --trend is an option, and that
    // --trace=--trend would make it the value.
    const std::string name(option.name);
    std::string text =
        "vantiro: " + name + " needs its value: " + name + " " + std::string(option.valueName);
    if (!next.empty())
        text += "; " + Shown(next) + " is an option, not its value (" + name + "=" + Shown(next) +
                " makes it the value)";
    return text + "\n";
}

// Appends for a repeatable option and overwrites for a single one, so "--port COM3 --port COM4"
// keeps both, while a second "--trace" replaces the first.
void Store(CommandLine& line, const Option& option, std::string value) {
    if (option.values != nullptr)
        (line.*(option.values)).push_back(std::move(value));
    else
        line.*(option.value) = std::move(value);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Only the first "=" divides name from value, so "--set=gain=2" gives --set the value
        // "gain=2".
        const size_t equals = argument.find('=');
        const bool joined = argument.starts_with("--") && equals != std::string_view::npos;
        const Option* option = FindOption(joined ? argument.substr(0, equals) : argument);
        // A switch takes no value, so "--help=x" is ignored whole instead of being read as
        // "--help".
        if (option == nullptr || (option->flag != nullptr && joined)) {
            line.ignored.emplace_back(argument);
        } else if (option->flag != nullptr) {
            line.*(option->flag) = true;
        } else if (option->valueCount > 1) {
            // Takes the arguments that follow until there are enough, the line ends or one begins
            // with "--". Moving i on keeps the outer loop from reading them again. The "=" form
            // has room for one value only and is refused.
            int taken = 0;
            for (; taken < option->valueCount && i + 1 < argc &&
                   !std::string_view(argv[i + 1]).starts_with("--");
                 ++taken)
                Store(line, *option, argv[++i]);
            if (joined || (taken < option->valueCount && line.refused.empty()))
                line.refused = MissingValueLine(*option, i + 1 < argc ? argv[i + 1] : "");
        } else if (option->valueOptional) {
            // Alone, the option never takes the next argument: "--demo split=3" sets demo to ""
            // and leaves "split=3" to be ignored.
            line.*(option->value) = joined ? std::string(argument.substr(equals + 1)) : "";
        } else if (joined && equals + 1 < argument.size()) {
            Store(line, *option, std::string(argument.substr(equals + 1)));
        } else if (!joined && i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--")) {
            Store(line, *option, std::string(argv[++i]));
        } else if (line.refused.empty()) {
            line.refused = MissingValueLine(*option, joined || i + 1 >= argc ? "" : argv[i + 1]);
        }
    }
    return line;
}

std::string HelpText() {
    std::string text =
        "Usage: vantiro [OPTION]...\n"
        "The PC front panel of the field transmitter.\n\n";
    for (const Option& option : kOptions) {
        std::string left = "  " + std::string(option.name);
        if (!option.valueName.empty())
            left += (option.valueOptional ? "" : " ") + std::string(option.valueName);
        // Pads the left part to 20 columns, or to two spaces past its end if it is longer: "
        // --trace FILE" has 14 characters and grows to 20, "  --network-port COMn=ADDRESS" has 29
        // and grows to 31.
        left.resize(std::max<size_t>(left.size() + 2, 20), ' ');
        text += left + std::string(option.help) + "\n";
    }
    text += "\nAnything else on the command line is ignored.\n";
    return text;
}

std::string IgnoredLine(const std::vector<std::string>& ignored) {
    if (ignored.empty()) return {};
    std::string text = "vantiro: ignored:";
    for (const std::string& argument : ignored) text += " " + Shown(argument);
    return text + "\n";
}

}  // namespace vantiro
