#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace vantiro {
// A Lua 5.4 state that may run a procedure someone sent: it has the base
// library without what loads code or reaches the collector (load, loadfile,
// dofile, require, collectgarbage) and print, and the string (without dump),
// table, math and utf8 libraries; no io, os, debug, package or coroutine. A
// metatable that asks for a finaliser is refused, since finalisers run
// where no budget counts. Binary chunks are refused.
//
// The procedure runs as a coroutine of the state. An instruction budget and
// a memory limit hold a runaway: once either is spent, the procedure is
// made to yield at its next counted instruction, which a pcall cannot catch,
// and Resume says which limit it was.
class LuaSandbox {
public:
    struct Limits {
        int64_t instructions = 50'000'000;
        std::size_t memoryBytes = 32u << 20;
    };
    enum class Outcome { yielded, finished, failed, overBudget, overMemory };

    explicit LuaSandbox(Limits limits);
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // The state's main thread, where the program sets globals up and calls
    // Lua functions of its own between resumptions.
    lua_State* Main() const { return main_; }
    // The procedure's coroutine.
    lua_State* Thread() const { return thread_; }

    // Makes the text the procedure's body; the chunk's name is what error
    // messages start with. Empty when it loaded, else why not.
    std::string Load(const std::string& text, const std::string& chunkName);
    // Runs the procedure on from where it yielded, with the nargs values on
    // top of Thread() as the results of the call that yielded. On failure,
    // error holds Lua's message.
    Outcome Resume(int nargs, std::string* error);
    // The procedure's line that is running (the innermost Lua function of
    // the chunk loaded), 0 when none.
    int CurrentLine() const;

    // string.match(subject, pattern) as the library had it before the
    // procedure could change it, run protected on state (the procedure's
    // thread inside one of its calls, else Main()). False with error set
    // when the pattern is malformed; else matched says whether it matched,
    // with the captures (the whole match when it has none).
    bool Match(lua_State* state, const std::string& subject, const std::string& pattern,
               bool* matched, std::vector<std::string>* captures, std::string* error) const;

    int64_t InstructionsRun() const { return executed_; }
    const Limits& Limit() const { return limits_; }

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void CountHook(lua_State* state, lua_Debug* where);
    void OpenLibraries();

    Limits limits_;
    std::size_t used_ = 0;
    bool memorySpent_ = false;
    int64_t executed_ = 0;
    bool budgetSpent_ = false;
    bool running_ = false;  // inside Resume
    int stopLine_ = 0;      // where a limit stopped it
    lua_State* main_ = nullptr;
    lua_State* thread_ = nullptr;
    std::string chunkName_;
};

}  // namespace vantiro
