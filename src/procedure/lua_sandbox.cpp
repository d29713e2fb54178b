#include "procedure/lua_sandbox.h"

#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace vantiro {
namespace {

// The hook counts in steps this long: often enough to stop a loop within
// a fraction of a millisecond, seldom enough to cost nothing measurable.
constexpr int kHookEvery = 1000;

// The registry's key of the library's own string.match.
const char kMatchKey = 0;

LuaSandbox* SandboxOf(lua_State* state) {
    return *static_cast<LuaSandbox**>(lua_getextraspace(state));
}

// setmetatable, refusing a metatable that asks for a finaliser.
int GuardedSetMetatable(lua_State* state) {
    if (lua_istable(state, 2)) {
        lua_pushliteral(state, "__gc");
        if (lua_rawget(state, 2) != LUA_TNIL)
            return luaL_error(state, "setmetatable: finalisers (__gc) are not allowed here");
        lua_pop(state, 1);
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, 1);
    return 1;
}

// Lua's pattern matcher backtracks inside one C call, which the instruction
// count never sees: ".-.-.-.-x" on a few kilobytes without an x would keep
// the panel's thread for hours. Each quantifier (*, +, -) can try every
// place of the subject again for each try of the ones before it, and a
// search not anchored with ^ tries every start too: about (length + 1) to
// the power of the quantifiers (one more unanchored) steps at worst. A call
// whose worst case passes this, a few seconds, is refused; a 20-byte row
// takes six quantifiers anchored, a kilobyte of text two unanchored.
constexpr double kMostPatternSteps = 1e9;

// The quantifiers of a pattern, escapes and sets passed over.
int Quantifiers(const char* pattern, size_t length) {
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        const char c = pattern[i];
        if (c == '%') {
            // %b takes two characters, %f a set; any other escape one.
            if (i + 1 < length && pattern[i + 1] == 'b') i += 2;
            ++i;
        } else if (c == '[') {
            ++i;
            if (i < length && pattern[i] == '^') ++i;
            if (i < length && pattern[i] == ']') ++i;
            for (; i < length && pattern[i] != ']'; ++i)
                if (pattern[i] == '%') ++i;
        } else if ((c == '*' || c == '+' || c == '-') && i > 0) {
            ++count;
        }
    }
    return count;
}

// string.find, match, gmatch and gsub, refusing a call that could hold the
// thread; the library's own function is the closure's upvalue. find's
// fourth argument asks for a plain search, which does not backtrack.
int GuardedPatternCall(lua_State* state) {
    size_t subject = 0, pattern = 0;
    luaL_checklstring(state, 1, &subject);
    const char* text = luaL_checklstring(state, 2, &pattern);
    const bool plain = lua_toboolean(state, lua_upvalueindex(2)) && lua_toboolean(state, 4);
    if (!plain) {
        const int quantifiers = Quantifiers(text, pattern);
        const bool anchored = pattern > 0 && text[0] == '^';
        if (std::pow(double(subject) + 1, quantifiers + (anchored ? 0 : 1)) > kMostPatternSteps)
            return luaL_error(state,
                              "a pattern with %d quantifiers on %d bytes could hold the panel for "
                              "long: shorten the text or the pattern",
                              quantifiers, int(subject));
    }
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_insert(state, 1);
    lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
    return lua_gettop(state);
}

}  // namespace

LuaSandbox::LuaSandbox(Limits limits) : limits_(limits) {
    main_ = lua_newstate(&LuaSandbox::Allocate, this);
    if (!main_) throw std::runtime_error("Lua has no memory to start");
    *static_cast<LuaSandbox**>(lua_getextraspace(main_)) = this;
    OpenLibraries();
    // The thread copies the main thread's extra space: the hook finds us.
    thread_ = lua_newthread(main_);
    luaL_ref(main_, LUA_REGISTRYINDEX);  // kept as long as the state
    lua_sethook(thread_, &LuaSandbox::CountHook, LUA_MASKCOUNT, kHookEvery);
}

LuaSandbox::~LuaSandbox() {
    lua_close(main_);
}

void LuaSandbox::OpenLibraries() {
    static const luaL_Reg kLibraries[] = {
        {LUA_GNAME, luaopen_base},       {LUA_STRLIBNAME, luaopen_string},
        {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
        {LUA_UTF8LIBNAME, luaopen_utf8},
    };
    for (const luaL_Reg& library : kLibraries) {
        luaL_requiref(main_, library.name, library.func, 1);
        lua_pop(main_, 1);
    }
    for (const char* name : {"load", "loadfile", "dofile", "require", "collectgarbage", "print"}) {
        lua_pushnil(main_);
        lua_setglobal(main_, name);
    }
    lua_getglobal(main_, LUA_STRLIBNAME);
    lua_getfield(main_, -1, "match");
    lua_rawsetp(main_, LUA_REGISTRYINDEX, &kMatchKey);
    lua_pushnil(main_);
    lua_setfield(main_, -2, "dump");
    for (const char* name : {"find", "match", "gmatch", "gsub"}) {
        lua_getfield(main_, -1, name);
        lua_pushboolean(main_, std::string_view(name) == "find");
        lua_pushcclosure(main_, GuardedPatternCall, 2);
        lua_setfield(main_, -2, name);
    }
    lua_pop(main_, 1);
    lua_getglobal(main_, "setmetatable");
    lua_pushcclosure(main_, GuardedSetMetatable, 1);
    lua_setglobal(main_, "setmetatable");
}

std::string LuaSandbox::Load(const std::string& text, const std::string& chunkName) {
    chunkName_ = "@" + chunkName;
    lua_settop(thread_, 0);
    // "t": text only, so no binary chunk with forged byte code gets in.
    if (luaL_loadbufferx(thread_, text.data(), text.size(), chunkName_.c_str(), "t") == LUA_OK)
        return {};
    std::string why = lua_tostring(thread_, -1) ? lua_tostring(thread_, -1) : "it does not load";
    lua_settop(thread_, 0);
    return why;
}

LuaSandbox::Outcome LuaSandbox::Resume(int nargs, std::string* error) {
    int results = 0;
    running_ = true;
    const int status = lua_resume(thread_, main_, nargs, &results);
    running_ = false;
    if (budgetSpent_) return Outcome::overBudget;
    if (memorySpent_) return Outcome::overMemory;
    if (status == LUA_YIELD) {
        lua_pop(thread_, results);
        return Outcome::yielded;
    }
    if (status == LUA_OK) {
        lua_pop(thread_, results);
        return Outcome::finished;
    }
    if (error) {
        const char* message = lua_tostring(thread_, -1);
        *error = message ? message : "an error without a message";
    }
    return Outcome::failed;
}

bool LuaSandbox::Match(lua_State* state, const std::string& subject, const std::string& pattern,
                       bool* matched, std::vector<std::string>* captures,
                       std::string* error) const {
    const int top = lua_gettop(state);
    lua_rawgetp(state, LUA_REGISTRYINDEX, &kMatchKey);
    lua_pushlstring(state, subject.data(), subject.size());
    lua_pushlstring(state, pattern.data(), pattern.size());
    if (lua_pcall(state, 2, LUA_MULTRET, 0) != LUA_OK) {
        const char* message = lua_tostring(state, -1);
        if (error) *error = message ? message : "malformed pattern";
        lua_settop(state, top);
        return false;
    }
    *matched = lua_type(state, top + 1) != LUA_TNIL;
    if (captures) {
        captures->clear();
        for (int index = top + 1; *matched && index <= lua_gettop(state); ++index) {
            std::size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            captures->emplace_back(text ? std::string(text, length) : std::string());
        }
    }
    lua_settop(state, top);
    return true;
}

int LuaSandbox::CurrentLine() const {
    if (stopLine_ != 0) return stopLine_;
    lua_Debug where;
    for (int level = 0; lua_getstack(thread_, level, &where); ++level) {
        if (!lua_getinfo(thread_, "Sl", &where)) continue;
        if (where.currentline > 0 && chunkName_ == where.source) return where.currentline;
    }
    return 0;
}

void* LuaSandbox::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& sandbox = *static_cast<LuaSandbox*>(self);
    // Without a block, oldSize says what kind of object it is for.
    const std::size_t had = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        sandbox.used_ -= had;
        return nullptr;
    }
    // Only the procedure is held to the limit: the program's own pushes
    // between resumptions run unprotected, where a refusal would abort.
    if (sandbox.running_ && newSize > had &&
        sandbox.used_ - had + newSize > sandbox.limits_.memoryBytes) {
        sandbox.memorySpent_ = true;
        return nullptr;
    }
    void* moved = std::realloc(block, newSize);
    if (moved) sandbox.used_ = sandbox.used_ - had + newSize;
    return moved;
}

void LuaSandbox::CountHook(lua_State* state, lua_Debug*) {
    LuaSandbox& sandbox = *SandboxOf(state);
    sandbox.executed_ += kHookEvery;
    if (sandbox.executed_ > sandbox.limits_.instructions) sandbox.budgetSpent_ = true;
    if (!sandbox.budgetSpent_ && !sandbox.memorySpent_) return;
    // Inside a call from C (a sort's comparison, say) there is no yielding:
    // an error unwinds to where there is, and the very next instruction,
    // counted now one by one, yields.
    lua_sethook(state, &LuaSandbox::CountHook, LUA_MASKCOUNT, 1);
    // Here, where the loop runs: once yielded, the thread names the
    // instruction before.
    if (sandbox.stopLine_ == 0) sandbox.stopLine_ = sandbox.CurrentLine();
    if (!lua_isyieldable(state)) luaL_error(state, "the procedure was stopped");
    lua_yield(state, 0);
}

}  // namespace vantiro
