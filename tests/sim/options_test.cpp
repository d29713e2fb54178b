/*
 * Checks how command-line arguments become simulator options, and that bad ones are refused with
 * an error that says why. Each case hands ParseOptions a list of arguments without the program
 * name and gets back either options or an error text. Valid cases carry a predicate over the
 * options, invalid ones a fragment of the message. The first argument of each valid case is also
 * looked up in the help text, so an option with a case here cannot go unlisted.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "sim/options.h"

namespace {

using namespace std::chrono_literals;
using sim::Options;
using sim::ParseOptions;

TEST(Options, DefaultsAreAQuietInstrumentAt9600) {
    const auto parsed = ParseOptions({});
    ASSERT_TRUE(parsed.options);
    const Options& o = *parsed.options;
    EXPECT_EQ(o.baud, 9600u);
    EXPECT_EQ(o.parity, sim::Parity::None);
    EXPECT_EQ(o.language, sim::Language::English);
    EXPECT_TRUE(o.linkPath.empty());
    EXPECT_TRUE(o.logPath.empty());
    EXPECT_EQ(o.shaping.delay, 0ms);
    EXPECT_EQ(o.shaping.pieces, 1);
    EXPECT_FALSE(o.shaping.garbage);
    // These are tested for being set, not for their value: a limit of 0 replies is a real setting
    // and differs from no limit.
    EXPECT_FALSE(o.silence.afterReplies || o.silence.at || o.silence.seconds);
}

// Shared by the PrintTo of both case types. Each argument gets a leading space, so an empty list
// prints nothing.
void PrintArgs(const std::vector<std::string>& args, std::ostream* os) {
    for (const std::string& arg : args) *os << ' ' << arg;
}

struct ValidCase {
    const char* name;
    std::vector<std::string> args;
    // A predicate, since the cases look at different fields of different types.
    std::function<bool(const Options&)> holds;
};

void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name << ":";
    PrintArgs(c.args, os);
}

class ValidOptions : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidOptions, AreTakenAndListedInTheHelp) {
    const auto parsed = ParseOptions(GetParam().args);
    // Stops before the options are read, and shows the parser's reason.
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(GetParam().holds(*parsed.options));
    // Cuts "--baud=14400" down to "--baud". Without '=' find gives npos and substr keeps the whole
    // argument. The option under test must therefore come first in args.
    const std::string name = GetParam().args[0].substr(0, GetParam().args[0].find('='));
    EXPECT_NE(sim::HelpText().find(name), std::string::npos) << name;
}

// Every signal that stops it, as its main loop takes them.
TEST(HelpText, NamesEverySignalThatStopsIt) {
    for (const char* signal : {"SIGINT", "SIGTERM", "SIGHUP"})
        EXPECT_NE(sim::HelpText().find(signal), std::string::npos) << signal;
}

// A value may follow as its own argument or after '='. SilentAfter compares with 0u, which does
// not hold while the limit is unset, so it proves that a zero was taken. SilentFor also checks
// that no start time is made up when --silent-at is absent.
INSTANTIATE_TEST_SUITE_P(
    Each, ValidOptions,
    ::testing::Values(
        ValidCase{"Baud", {"--baud", "2400"}, [](const Options& o) { return o.baud == 2400; }},
        ValidCase{"BaudInline", {"--baud=14400"}, [](const Options& o) { return o.baud == 14400; }},
        ValidCase{"Parity",
                  {"--parity", "even"},
                  [](const Options& o) { return o.parity == sim::Parity::Even; }},
        ValidCase{"Language",
                  {"--language", "zh"},
                  [](const Options& o) { return o.language == sim::Language::Chinese; }},
        ValidCase{"Link",
                  {"--link", "build/COM1"},
                  [](const Options& o) { return o.linkPath == "build/COM1"; }},
        ValidCase{"SilentAfter",
                  {"--silent-after", "0"},
                  [](const Options& o) { return o.silence.afterReplies == 0u; }},
        ValidCase{"SilentAt",
                  {"--silent-at", "2.5", "--silent-for", "3"},
                  [](const Options& o) { return o.silence.at == 2.5 && o.silence.seconds == 3.0; }},
        ValidCase{"SilentFor",
                  {"--silent-for", "4"},
                  [](const Options& o) { return !o.silence.at && o.silence.seconds == 4.0; }},
        ValidCase{
            "Delay", {"--delay", "250"}, [](const Options& o) { return o.shaping.delay == 250ms; }},
        ValidCase{
            "Split", {"--split", "7"}, [](const Options& o) { return o.shaping.pieces == 7; }},
        ValidCase{"Garbage", {"--garbage"}, [](const Options& o) { return o.shaping.garbage; }},
        ValidCase{"LogStdout", {"--log", "-"}, [](const Options& o) { return o.logPath == "-"; }},
        ValidCase{"Help", {"--help"}, [](const Options& o) { return o.help; }}),
    [](const auto& info) { return info.param.name; });

struct InvalidCase {
    const char* name;
    std::vector<std::string> args;
    const char* reason;  // part of the error message
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name << ":";
    PrintArgs(c.args, os);
    *os << " -> \"" << c.reason << '"';
}

class InvalidOptions : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidOptions, AreRefusedWithAReason) {
    const auto parsed = ParseOptions(GetParam().args);
    EXPECT_FALSE(parsed.options);
    // Looks for a part of the message only, so the wording around it may change.
    EXPECT_NE(parsed.error.find(GetParam().reason), std::string::npos) << parsed.error;
}

// A number must fill its whole argument: 9600x is refused just like fast. An unknown argument is
// quoted in full, with its =value if it has one. A flag such as --garbage refuses a value, while
// --baud refuses to go without one.
INSTANTIATE_TEST_SUITE_P(
    Each, InvalidOptions,
    ::testing::Values(
        InvalidCase{"Unknown", {"--bogus"}, "unknown option --bogus"},
        InvalidCase{"UnknownWithValue", {"--bogus=1"}, "unknown option --bogus=1"},
        InvalidCase{"Positional", {"COM1"}, "unknown option COM1"},
        InvalidCase{"MissingValue", {"--baud"}, "--baud: needs a value"},
        InvalidCase{"BaudNotANumber", {"--baud", "fast"}, "not a baud rate"},
        InvalidCase{"BaudTrailingJunk", {"--baud", "9600x"}, "not a baud rate"},
        InvalidCase{"BaudZero", {"--baud", "0"}, "not a baud rate"},
        InvalidCase{"Parity", {"--parity", "mark"}, "not mark"},
        InvalidCase{"Language", {"--language", "de"}, "not de"},
        InvalidCase{"NegativeDelay", {"--delay", "-5"}, "not milliseconds"},
        InvalidCase{"SplitZero", {"--split", "0"}, "1 to 49"},
        InvalidCase{"SilentForNegative", {"--silent-for", "-1"}, "not a number of seconds"},
        InvalidCase{"SilentAtNotANumber", {"--silent-at", "soon"}, "not a number of seconds"},
        InvalidCase{"GarbageWithValue", {"--garbage=yes"}, "takes no value"},
        InvalidCase{"EmptyLink", {"--link="}, "needs a path"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
