/*
 * Checks how the program reads its arguments, what it says about the ones it ignores, and its help
 * text. Each table row goes through one parameterised test, which builds an argv, parses it and
 * compares the result with the fields the row holds, so a field set by mistake fails as surely as
 * one left unset. The options of a procedure's run have a test of their own at the end. The
 * functions are called directly, without starting the program, and a refusal is read as text from
 * the parsed result.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"

using namespace vantiro;

namespace {

// Every field has its default, so a row names only what it expects.
struct ParseCase {
    std::string name;
    std::vector<std::string> arguments = {};
    // A switch that a row leaves out is expected to be false, so each row also checks that its
    // arguments turn on nothing else.
    bool help = false;
    bool version = false;
    bool listPorts = false;
    bool trend = false;
    // nullopt expects the option to be absent or refused. A refused --trace leaves no file name
    // behind, not an empty one.
    std::optional<std::string> traceFile = std::nullopt;
    std::optional<std::string> recordFile = std::nullopt;
    // Has three states: nullopt without --demo, "" for --demo alone, and the text after "=" when
    // choices are given.
    std::optional<std::string> demo = std::nullopt;
    // Compared as a vector, so the order counts: the ignored arguments must come back as they
    // stood on the command line.
    std::vector<std::string> ignored = {};
    // The complaint in full, with its closing newline, or empty when nothing is refused.
    std::string refused = {};
};

// A failure names the row, not the case's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

// The fields are compared with EXPECT, not ASSERT, so one failing row shows all its differences at
// once. The fields run, ports and sets have no place in a row; the last test of the file reads
// them.
TEST_P(ParseCommandLineTest, SetsWhatItUnderstandsAndCollectsTheRest) {
    const ParseCase& c = GetParam();
    // The first entry stands for the program's name, which the parse must skip: the row without
    // arguments expects nothing ignored.
    std::vector<const char*> argv{"vantiro"};
    // Stores pointers into the row's own strings, which outlive the parse. Looping by reference
    // matters: a copy made for each step would be gone before ParseCommandLine reads it.
    for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
    // No null pointer ends this argv, so the parse has to stop by the count. With {"--list-ports",
    // "--network-port"} the count is 3, and looking for the last option's value at index 3 would
    // read past the vector.
    const CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.listPorts, c.listPorts);
    EXPECT_EQ(line.trend, c.trend);
    EXPECT_EQ(line.traceFile, c.traceFile);
    EXPECT_EQ(line.recordFile, c.recordFile);
    EXPECT_EQ(line.demo, c.demo);
    EXPECT_EQ(line.ignored, c.ignored);
    EXPECT_EQ(line.refused, c.refused);
}

// A refusal does not end the parse: after "--trace --trend" the trend is still set, and after
// "--network-port --nosuch" the second word still lands in ignored. A value after "=" runs from
// the first "=" to the end, so "--trace=a=b" gives "a=b". Designated initialisers must follow the
// order of ParseCase's fields, so a new field needs its place in both.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParseCommandLineTest,
    ::testing::Values(
        ParseCase{.name = "Nothing"},
        ParseCase{.name = "Help", .arguments = {"--help"}, .help = true},
        ParseCase{.name = "Version", .arguments = {"--version"}, .version = true},
        ParseCase{.name = "ListPortsAmongStrayWords",
                  .arguments = {"--anything", "--list-ports", "x"},
                  .listPorts = true,
                  .ignored = {"--anything", "x"}},
        ParseCase{.name = "TrendBesideARecording",
                  .arguments = {"--trend", "--record", "rows.csv"},
                  .trend = true,
                  .recordFile = "rows.csv"},
        ParseCase{.name = "TraceTakesTheNextArgument",
                  .arguments = {"--trace", "line.txt"},
                  .traceFile = "line.txt"},
        ParseCase{.name = "TraceToStandardError", .arguments = {"--trace", "-"}, .traceFile = "-"},
        ParseCase{.name = "ValueAfterEquals",
                  .arguments = {"--record=rows.csv", "--trace=a=b"},
                  .traceFile = "a=b",
                  .recordFile = "rows.csv"},
        // "--trace --trend" is two options: the first has lost its value.
        ParseCase{.name = "AnOptionIsNoValue",
                  .arguments = {"--trace", "--trend"},
                  .trend = true,
                  .refused = "vantiro: --trace needs its value: --trace FILE; --trend is an "
                             "option, not its value (--trace=--trend makes it the value)\n"},
        ParseCase{.name = "AnythingBeginningWithTwoDashesIsNoValue",
                  .arguments = {"--network-port", "--nosuch"},
                  .ignored = {"--nosuch"},
                  .refused = "vantiro: --network-port needs its value: --network-port "
                             "COMn=ADDRESS; --nosuch is an option, not its value "
                             "(--network-port=--nosuch makes it the value)\n"},
        ParseCase{.name = "AValueBeginningWithDashesGoesAfterEquals",
                  .arguments = {"--record=--help"},
                  .recordFile = "--help"},
        ParseCase{.name = "ASingleDashValueStands",
                  .arguments = {"--record", "-x.csv"},
                  .recordFile = "-x.csv"},
        ParseCase{.name = "DemoAlone", .arguments = {"--demo"}, .demo = ""},
        ParseCase{.name = "DemoWithChoices",
                  .arguments = {"--demo=garbage,delay=250"},
                  .demo = "garbage,delay=250"},
        // Its choices come only after "=": the next argument is no choice.
        ParseCase{.name = "DemoTakesNotTheNextArgument",
                  .arguments = {"--demo", "garbage"},
                  .demo = "",
                  .ignored = {"garbage"}},
        ParseCase{.name = "EmptyValueAfterEqualsIsMissing",
                  .arguments = {"--trace="},
                  .refused = "vantiro: --trace needs its value: --trace FILE\n"},
        ParseCase{.name = "RepeatedValueKeepsTheLast",
                  .arguments = {"--trace", "a", "--trace", "b"},
                  .traceFile = "b"},
        ParseCase{.name = "MissingValueAtTheEnd",
                  .arguments = {"--list-ports", "--network-port"},
                  .listPorts = true,
                  .refused = "vantiro: --network-port needs its value: --network-port "
                             "COMn=ADDRESS\n"},
        // The first is named; the user mends one thing at a time.
        ParseCase{.name = "TheFirstMissingValueIsNamed",
                  .arguments = {"--record", "--trace"},
                  .refused = "vantiro: --record needs its value: --record FILE; --trace is an "
                             "option, not its value (--record=--trace makes it the value)\n"},
        ParseCase{.name = "SwitchWithAValueIsIgnored",
                  .arguments = {"--help=yes"},
                  .ignored = {"--help=yes"}},
        ParseCase{.name = "QtOptionsAreIgnored",
                  .arguments = {"-reverse", "-platform", "nosuch", "-style=fusion"},
                  .ignored = {"-reverse", "-platform", "nosuch", "-style=fusion"}},
        ParseCase{.name = "SingleDashAndCaseMatter",
                  .arguments = {"-help", "--HELP", "-h", "--"},
                  .ignored = {"-help", "--HELP", "-h", "--"}},
        ParseCase{.name = "PrefixIsNotAnOption",
                  .arguments = {"--vers", "--tracefile", "x"},
                  .ignored = {"--vers", "--tracefile", "x"}}),
    CaseName{});

// An empty list gives an empty string, not a bare "ignored:" heading. In the last example the
// newline becomes the four characters \x0A and the escape byte becomes \x1B, while the printable
// "[2J" after it stays as it is.
TEST(IgnoredLine, NamesEveryIgnoredArgumentOnOneLine) {
    EXPECT_EQ(IgnoredLine({}), "");
    EXPECT_EQ(IgnoredLine({"-reverse", "-platform", "nosuch"}),
              "vantiro: ignored: -reverse -platform nosuch\n");
    // Spaces and empty arguments stay visible; control bytes cannot reach
    // the terminal or break the line.
    EXPECT_EQ(IgnoredLine({"two words", "", "a\nb\x1b[2J"}),
              "vantiro: ignored: \"two words\" \"\" a\\x0Ab\\x1B[2J\n");
}

TEST(HelpText, ListsEveryOptionWithItsValue) {
    const std::string text = HelpText();
    // The newline and two spaces before a name pin it to the start of its own line, so a mention
    // inside another option's description does not count. The space after it pins the end of the
    // name or of its value.
    for (const char* option : {"\n  --help ", "\n  --version ", "\n  --list-ports ",
                               "\n  --trace FILE ", "\n  --record FILE ", "\n  --trend "})
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // The brackets tell the user that the choices may be left out, as the parse allows for --demo
    // alone.
    EXPECT_NE(text.find("\n  --demo[=CHOICES] "), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace

namespace {

// A procedure's run: --port and --set may come again, each value kept in
// order; --run's file is one value like --trace's.
TEST(CommandLine, RunWithPortsAndValues) {
    // Mixes both spellings, the value as the next argument and the value after "=", to show that
    // they fill the same list in the order given.
    const char* argv[] = {"vantiro", "--run", "walk.lua",       "--set",   "tag=PT-7",
                          "--port",  "COM3",  "--set=unit=kPa", "--port=4"};
    // The 9 counts the program's name and must be kept in step with the array above.
    const CommandLine line = ParseCommandLine(9, argv);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(line.run);
    EXPECT_EQ(*line.run, "walk.lua");
    // The parse keeps each port's text as typed: "4" is not turned into "COM4" here.
    EXPECT_EQ(line.ports, (std::vector<std::string>{"COM3", "4"}));
    // Only the first "=" of "--set=unit=kPa" parts the option from its value; the second belongs
    // to the value.
    EXPECT_EQ(line.sets, (std::vector<std::string>{"tag=PT-7", "unit=kPa"}));
    EXPECT_TRUE(line.ignored.empty());
    EXPECT_TRUE(line.refused.empty());
    const char* missing[] = {"vantiro", "--run", "walk.lua", "--set"};
    EXPECT_NE(ParseCommandLine(4, missing).refused.find("--set needs its value"),
              std::string::npos);
}

}  // namespace
