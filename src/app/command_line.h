#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantiro {

// What the command line asks of the program. Whatever is not an option below
// is collected in `ignored` and the start goes on; an option that lacks its
// value stops it, since the value it was meant to have would otherwise be
// lost without a word.
struct CommandLine {
    bool help = false;
    bool version = false;
    bool listPorts = false;
    bool trend = false;                      // "--trend": the trend window opens with the panel
    std::optional<std::string> traceFile;    // "--trace FILE"; "-" is standard error
    std::optional<std::string> recordFile;   // "--record FILE"
    std::optional<std::string> demo;         // "--demo[=CHOICES]": "" when no choices are given
    std::optional<std::string> networkPort;  // "--network-port COMn=ADDRESS"
    std::optional<std::string> run;          // "--run FILE": a procedure, with no window
    std::vector<std::string> ports;          // "--port COMn", each as given
    std::vector<std::string> sets;           // "--set NAME=VALUE", each as given
    std::optional<std::string> paramsFile;   // "--params FILE": a batch's units and their params
    std::optional<std::string> reportPath;   // "--report PATH": where runs' reports go
    std::optional<std::string> verifyAudit;  // "--verify-audit[=FILE]": "" for the user's own
    std::vector<std::string> compare;        // "--compare A.json B.json"
    std::vector<std::string> ignored;        // verbatim, in the order given
    // The line that refuses the command line, ending in a newline: an option
    // without its value. Empty when the line stands.
    std::string refused;
};

// Reads argv[1..argc-1]. An option with a value takes it as "--name VALUE"
// or as "--name=VALUE"; a repeated one keeps its last value. The next
// argument is no value when it begins with "--" ("--trace --trend" is two
// options, the first without its value); "-" is one, for standard error. A
// value that begins with "--" goes after "=".
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The option list "--help" prints, one option a line.
std::string HelpText();

// The one line on standard error that names what was ignored, ending in a
// newline; empty when nothing was. Control bytes are escaped so a stray
// argument cannot upset the terminal.
std::string IgnoredLine(const std::vector<std::string>& ignored);

}  // namespace vantiro
