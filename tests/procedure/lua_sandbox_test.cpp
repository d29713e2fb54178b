// What a procedure someone sent may not do: reach a file, a program or the
// network, load code, or hold the program with a loop or a hog.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "procedure/lua_sandbox.h"

using namespace vantiro;

namespace {

struct Ran {
    LuaSandbox::Outcome outcome;
    std::string error;
};

// Runs the text in a sandbox of its own, so no case sees globals or used-up limits left by
// another. Load returns an empty string on success; a load error is reported as failed, so callers
// need not care whether a text was refused at loading or while running.
Ran RunText(const std::string& text, LuaSandbox::Limits limits = {}) {
    LuaSandbox sandbox(limits);
    const std::string loadError = sandbox.Load(text, "sent.lua");
    if (!loadError.empty()) return {LuaSandbox::Outcome::failed, loadError};
    Ran ran;
    ran.outcome = sandbox.Resume(0, &ran.error);
    return ran;
}

struct Refused {
    const char* what;
    const char* text;
};

class SandboxRefuses : public testing::TestWithParam<Refused> {};

// Each either fails to be found (a nil called or indexed) or is refused.
TEST_P(SandboxRefuses, IsNotThere) {
    const Ran ran = RunText(GetParam().text);
    EXPECT_EQ(ran.outcome, LuaSandbox::Outcome::failed) << GetParam().what;
}

// Most of these fail because the library or function is nil. The finaliser differs: setmetatable
// itself stays available, as the next test shows, so it is the __gc field that must be refused.
INSTANTIATE_TEST_SUITE_P(
    Libraries, SandboxRefuses,
    testing::Values(Refused{"io", "io.open('/etc/passwd')"}, Refused{"os", "os.execute('true')"},
                    Refused{"os.exit", "os.exit(3)"}, Refused{"debug", "debug.sethook()"},
                    Refused{"package", "package.loadlib('x', 'y')"},
                    Refused{"coroutine", "coroutine.create(print)"},
                    Refused{"load", "load('return 1')"}, Refused{"loadfile", "loadfile('x.lua')"},
                    Refused{"dofile", "dofile('x.lua')"}, Refused{"require", "require('socket')"},
                    Refused{"collectgarbage", "collectgarbage('stop')"},
                    Refused{"string.dump", "string.dump(function() end)"},
                    Refused{"a finaliser", "setmetatable({}, {__gc = function() end})"}));

TEST(Sandbox, KeepsWhatProceduresUse) {
    // A failed assert raises a Lua error, which ends the run as failed. The utf8.len line expects
    // 2 because it counts characters, not bytes.
    const Ran ran = RunText(R"(
        assert(string.format("%.1f", math.pi) == "3.1")
        assert(table.concat({"a", "b"}, ",") == "a,b")
        assert(utf8.len("压力") == 2)
        assert(tostring(12) == "12" and tonumber("4.5") == 4.5)
        assert(pcall(error, "x") == false)
        assert(select("#", 1, 2) == 2 and type(next) == "function")
        local t = setmetatable({}, {__index = function() return 7 end})
        assert(t.anything == 7)
    )");
    EXPECT_EQ(ran.outcome, LuaSandbox::Outcome::finished) << ran.error;
}

// Lua's matcher backtracks inside one C call that no instruction count
// sees: a pattern that could hold the panel is refused at once; the patterns
// procedures use on display rows, and a plain find on a long text, are not.
TEST(Sandbox, RefusesAPatternThatCouldHoldThePanel) {
    struct Case {
        const char* text;
        bool refused;
    };
    // The refused patterns put repeats side by side that can match the same characters. Three of
    // them over 5000 characters with no x can share the text out in about 20 billion ways from a
    // single start. The number of repeats alone cannot be the rule: the accepted PV pattern has
    // six. The accepted find passes true as its fourth argument, which makes its pattern plain
    // text.
    const Case cases[] = {
        {"string.rep('a', 5000):find('.-.-.-.-.-x')", true},
        {"string.rep('a', 5000):match('(.*)(.*)(.*)x')", true},
        {"for _ in string.rep('a', 5000):gmatch('.-.-.-x') do end", true},
        {"string.gsub(string.rep('a', 5000), '.-.-.-x', '')", true},
        {"assert(('  PV 12.5 kPa  '):match('^%s*(.-)%s*$') == 'PV 12.5 kPa')", false},
        {"assert(('12 DAMPING'):find('^%d+ %S') == 1)", false},
        {"assert(('PV      56.635 kPa   '):match('^(%S+)%s+([%d.]+)%s*(%S*)%s*$') == 'PV')", false},
        {"assert(string.rep('a', 100000):find('.-.-x', 1, true) == nil)", false},
        {"assert(('a*b-c+'):gsub('[%*%-%+]', '') == 'abc')", false},
        {"assert(select(2, string.rep('a b ', 500):gsub('%s+', ' ')) == 1000)", false},
    };
    for (const Case& c : cases) {
        const Ran ran = RunText(c.text);
        if (c.refused) {
            EXPECT_EQ(ran.outcome, LuaSandbox::Outcome::failed) << c.text;
            // The wording is checked too, since a typing error in the Lua text would also end as
            // failed.
            EXPECT_NE(ran.error.find("could hold the panel"), std::string::npos) << ran.error;
        } else {
            EXPECT_EQ(ran.outcome, LuaSandbox::Outcome::finished) << c.text << ": " << ran.error;
        }
    }
}

TEST(Sandbox, RefusesBinaryChunks) {
    // A chunk compiled elsewhere starts with ESC "Lua"; it could carry byte
    // code forged to break out of the state.
    LuaSandbox sandbox({});
    // The length 6 is needed because the literal holds a zero byte, where a plain C string would
    // end.
    const std::string why = sandbox.Load(std::string("\x1bLua\x54\x00", 6) + "junk", "bin.lua");
    EXPECT_NE(why.find("binary"), std::string::npos) << why;
}

TEST(Sandbox, ASyntaxErrorNamesTheLine) {
    LuaSandbox sandbox({});
    // Only loading is tested, so press and wait_for need not exist. The value missing after "row1
    // =" is on the second line, and the name given to Load must lead the message.
    const std::string why = sandbox.Load("press('MENU')\nwait_for{row1 = }\n", "menu.lua");
    EXPECT_NE(why.find("menu.lua:2:"), std::string::npos) << why;
}

struct Runaway {
    const char* what;
    const char* text;
    LuaSandbox::Outcome stoppedBy;
};

class SandboxStops : public testing::TestWithParam<Runaway> {};

TEST_P(SandboxStops, ARunaway) {
    // Small limits keep each case short, yet leave room for the intended one to trip first. At 16
    // bytes a slot, 4 MiB is filled by 262,144 table entries, which a loop of a few instructions
    // per turn reaches well before 2,000,000 instructions.
    LuaSandbox::Limits limits;
    limits.instructions = 2'000'000;
    limits.memoryBytes = 4u << 20;
    const Ran ran = RunText(GetParam().text, limits);
    EXPECT_EQ(ran.outcome, GetParam().stoppedBy) << GetParam().what << ": " << ran.error;
}

// In the pcall cases the script catches the error that stops its inner function and goes round
// again. The stop must therefore outlast pcall, and the outcome must still name the limit that was
// hit. In the last case four kept strings of 1 MiB would alone fill the 4 MiB.
INSTANTIATE_TEST_SUITE_P(
    Limits, SandboxStops,
    testing::Values(
        Runaway{"a loop", "while true do end", LuaSandbox::Outcome::overBudget},
        Runaway{"a loop under pcall", "while true do pcall(function() while true do end end) end",
                LuaSandbox::Outcome::overBudget},
        Runaway{"a loop in a sort's comparison",
                "while true do pcall(table.sort, {3, 2, 1}, function() while true do end end) end",
                LuaSandbox::Outcome::overBudget},
        Runaway{"a growing table", "local t = {} for i = 1, 1e9 do t[i] = i end",
                LuaSandbox::Outcome::overMemory},
        Runaway{"a huge string", "local s = string.rep('x', 1 << 30)",
                LuaSandbox::Outcome::overMemory},
        Runaway{"a hog under pcall",
                "local keep = {} while true do pcall(function() keep[#keep + 1] = "
                "string.rep('x', 1 << 20) end) end",
                LuaSandbox::Outcome::overMemory}));

TEST(Sandbox, PatternsMatchAsTheLibraryDoes) {
    LuaSandbox sandbox({});
    bool matched = false;
    std::vector<std::string> captures;
    std::string error;
    // Match is called from C++ rather than from a script. Its return value says whether the
    // pattern could be used, while matched says whether it was found, so "[" gives false and an
    // error instead of a plain miss.
    ASSERT_TRUE(sandbox.Match(sandbox.Main(), "DAMPING  2.0 s", "([%d.]+) (%a)", &matched,
                              &captures, &error));
    EXPECT_TRUE(matched);
    EXPECT_EQ(captures, (std::vector<std::string>{"2.0", "s"}));
    EXPECT_FALSE(sandbox.Match(sandbox.Main(), "x", "[", &matched, &captures, &error));
    EXPECT_NE(error.find("malformed"), std::string::npos) << error;
}

}  // namespace
