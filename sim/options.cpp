/*
 * Turns the argument list into an Options value in one pass from left to right, stopping at the
 * first mistake. Each round splits a "--name=value" argument, deals with the flags that need no
 * value, checks the name against a list, fetches the value and then converts it according to the
 * name. Either a filled Options or an error text comes back, so the caller tests the optional
 * before using it. The help text is separate and has to be kept in step with the parser by hand.
 */
#include "sim/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace sim {

namespace {

// Parses a whole number within min to max, both included. On failure *value is left as it was.
template <typename T>
bool ParseWhole(std::string_view text, T min, T max, T* value) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that does not fit, so the end check is what refuses
    // "9600x". An empty text or a number too large for T comes back as an error code.
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    *value = v;
    return true;
}

bool ParseSeconds(const std::string& text, double* value) {
    // For an empty text strtod leaves end on the terminating zero, which the check below would
    // accept as the number 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", which isfinite turns away; anything left over after the
    // number fails the first test.
    if (*end != '\0' || !std::isfinite(v) || v < 0.0) return false;
    *value = v;
    return true;
}

}  // namespace

const char* ParityName(Parity parity) {
    switch (parity) {
        case Parity::Odd: return "odd";
        case Parity::Even: return "even";
        case Parity::None: break;
    }
    // Reached for None through the break, and for a value outside the enum.
    return "none";
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Split at the first "=", so "--log=a=b" gives the name "--log" and the value "a=b". An
        // argument that does not begin with "--" is left whole.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            // The value has to be copied out before the name is cut short.
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // Captures name by reference, so the message starts with the option as it stands after the
        // split, without its value.
        auto fail = [&](const std::string& why) {
            return ParsedOptions{std::nullopt, name + ": " + why};
        };

        if (name == "--help" || name == "-h") {
            // Parsing goes on after this, so a mistake later on the command line still wins over
            // the help text.
            o.help = true;
            continue;
        }
        if (name == "--garbage") {
            if (inlineValue) return fail("takes no value");
            o.shaping.garbage = true;
            continue;
        }

        // Names are checked before a value is fetched, so a misspelt last option is reported as
        // unknown and not as lacking a value. A new option with a value needs an entry here as
        // well as a branch below.
        static const std::string_view kTakeValues[] = {
            "--baud",      "--parity",     "--language", "--link",  "--silent-after",
            "--silent-at", "--silent-for", "--delay",    "--split", "--log"};
        if (std::find(std::begin(kTakeValues), std::end(kTakeValues), name) ==
            std::end(kTakeValues)) {
            return ParsedOptions{std::nullopt, "unknown option " + args[i]};
        }

        std::string value;
        // Tests whether "=" was given, not whether text follows it: "--link=" yields an empty
        // value, which the branch below refuses, and does not swallow the next argument.
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, and moves i on so that it is not
            // read again as an option.
            value = args[++i];
        } else {
            return fail("needs a value");
        }

        if (name == "--baud") {
            // Writes straight into o, which is harmless on failure because o is then discarded.
            if (!ParseWhole<uint32_t>(value, 50, 4000000, &o.baud))
                return fail("not a baud rate: " + value);
        } else if (name == "--parity") {
            if (value == "none")
                o.parity = Parity::None;
            else if (value == "odd")
                o.parity = Parity::Odd;
            else if (value == "even")
                o.parity = Parity::Even;
            else
                return fail("none, odd or even, not " + value);
        } else if (name == "--language") {
            if (value == "en")
                o.language = Language::English;
            else if (value == "zh")
                o.language = Language::Chinese;
            else
                return fail("en or zh, not " + value);
        } else if (name == "--link") {
            if (value.empty()) return fail("needs a path");
            o.linkPath = value;
        } else if (name == "--silent-after") {
            unsigned n = 0;
            if (!ParseWhole<unsigned>(value, 0, 1000000000, &n))
                return fail("not a count: " + value);
            // Setting the optional matters even for 0: no answers are then given at all, while an
            // unset value means no limit.
            o.silence.afterReplies = n;
        } else if (name == "--silent-at" || name == "--silent-for") {
            double s = 0.0;
            // Both options take seconds as a decimal number, and the name then picks the field to
            // set.
            if (!ParseSeconds(value, &s)) return fail("not a number of seconds: " + value);
            (name == "--silent-at" ? o.silence.at : o.silence.seconds) = s;
        } else if (name == "--delay") {
            int ms = 0;
            if (!ParseWhole<int>(value, 0, 600000, &ms)) return fail("not milliseconds: " + value);
            o.shaping.delay = std::chrono::milliseconds(ms);
        } else if (name == "--split") {
            if (!ParseWhole<int>(value, 1, 49, &o.shaping.pieces))
                return fail("1 to 49, not " + value);
        } else if (name == "--log") {
            if (value.empty()) return fail("needs a file, or - for standard output");
            o.logPath = value;
        }
    }
    // A repeated option has overwritten the earlier value by now, so the last one counts.
    return ParsedOptions{o, {}};
}

std::string HelpText() {
    return R"(Usage: vantiro-sim [options]

Plays the field transmitter on a pseudo-terminal, for the Vantiro front panel
to find and operate. Prints the slave device path (/dev/pts/N) as its first
line on standard output once ready, then runs until SIGINT, SIGTERM or SIGHUP.

  --baud N            line rate of the instrument (default 9600); it answers
                      only while the PC's side of the line runs at this rate
  --parity P          none, odd or even (default none); a label for the log
                      only, since a pseudo-terminal carries no parity
  --language L        display language at start, en or zh (default en)
  --link PATH         make PATH a symlink to the slave device (e.g. build/COM1),
                      replacing an earlier symlink there; removed at exit
  --silent-after N    stop answering after N answers
  --silent-at T       stop answering T seconds after start (with --silent-for:
                      for that long; without it: for good)
  --silent-for D      stop answering for D seconds (from --silent-at, or from
                      the start)
  --delay MS          answer MS milliseconds late
  --split N           send each frame in N pieces, 25 ms apart
  --garbage           put 1 to 6 random bytes before each frame
  --log FILE          log every message received and sent, with a timestamp,
                      appending to FILE; - is standard output (after the
                      first line)
  --help              this text

Exit status: 0 after a signal or --help, 1 if the pseudo-terminal or the
link cannot be made, 2 for a wrong command line.
)";
}

}  // namespace sim
