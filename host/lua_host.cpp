#include "lua_host.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

LuaHost* g_host = nullptr;

// The host's own codes for the Lua types the modules have none for, beside
// HostTypeCode's. 4 is not used, and a module's registered types (such as
// 1540) lie far above.
enum StandInTypeCode {
    kHostTypeNone = 0,  // nil or no value
    kHostTypeBoolean = 3,
    kHostTypeTable = 5,
    kHostTypeFunction = 6,
    kHostTypeUserdata = 7,  // a full userdata without a registered metatable
    kHostTypeThread = 8,
    kHostTypeLightuserdata = 9,
};

int CodeOfLuaType(int type)
{
    switch (type) {
        case LUA_TSTRING:
            return kHostTypeString;
        case LUA_TNUMBER:
            return kHostTypeNumber;
        case LUA_TBOOLEAN:
            return kHostTypeBoolean;
        case LUA_TTABLE:
            return kHostTypeTable;
        case LUA_TFUNCTION:
            return kHostTypeFunction;
        case LUA_TUSERDATA:
            return kHostTypeUserdata;
        case LUA_TTHREAD:
            return kHostTypeThread;
        case LUA_TLIGHTUSERDATA:
            return kHostTypeLightuserdata;
        default:
            return kHostTypeNone;
    }
}

void Output(lua_State* L, std::vector<std::string>& log, const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
    WithMemory(L, [&] { log.push_back(text); });
}

}  // namespace

LuaHost& HostOfState(lua_State*)
{
    return *g_host;
}

void RaiseMemoryError(lua_State* L)
{
    // The state made this text when it opened and keeps it: pushing it
    // allocates nothing.
    lua_pushliteral(L, "not enough memory");
    lua_error(L);
    for (;;) {}  // lua_error does not return
}

// --- tables ---------------------------------------------------------------

void LuaHostObject::SetIndexText(float key, const char* text)
{
    Push();
    lua_pushnumber(L, key);
    lua_pushstring(L, text);
    lua_settable(L, -3);
    lua_pop(L, 1);
}

void LuaHostObject::SetIndexObject(float key, ILuaHostObject* object)
{
    Push();
    lua_pushnumber(L, key);
    static_cast<LuaHostObject*>(object)->Push();
    lua_settable(L, -3);
    lua_pop(L, 1);
}

void LuaHostObject::SetFieldFunction(const char* name, LuaHandler handler)
{
    Push();
    lua_pushlightuserdata(L, reinterpret_cast<void*>(handler));
    lua_pushcclosure(L, LuaHost::CallHandler, 1);
    lua_pushcclosure(L, LuaHost::Trampoline, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void LuaHostObject::SetFieldText(const char* name, const char* text)
{
    Push();
    lua_pushstring(L, text);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void LuaHostObject::SetFieldNumber(const char* name, float value)
{
    Push();
    lua_pushnumber(L, value);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void LuaHostObject::SetFieldObject(const char* name, ILuaHostObject* object)
{
    Push();
    static_cast<LuaHostObject*>(object)->Push();
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void LuaHostObject::PushObject()
{
    Push();
}

// --- calls ----------------------------------------------------------------

LuaHost::CallScope::CallScope(LuaHost& host) : host(host), firstObject(host.handedOut.size()), outer(host.scope)
{
    error[0] = '\0';
    g_host = &host;
    host.scope = this;
}

LuaHost::CallScope::~CallScope()
{
    for (size_t i = firstObject; i < host.handedOut.size(); i++) delete host.handedOut[i];
    host.handedOut.resize(firstObject);
    host.scope = outer;
}

// A Lua error raised inside the handler (by a host call that allocates: the
// allocation can run a finalizer that raises, or find no memory) ends the
// protected call, so the call's scope always ends here, and the error goes on
// to the script from this frame.
int LuaHost::Trampoline(lua_State* L)
{
    LuaHost& host = HostOfState(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    char error[sizeof(CallScope::error)];
    int status;
    // Called from a coroutine, the handler reads and pushes on that
    // coroutine's stack, as the host of the state it was called in.
    lua_State* outerState = host.L;
    host.L = L;
    {
        CallScope scope(host);
        status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
        std::memcpy(error, scope.error, sizeof error);
    }
    host.L = outerState;
    if (status != 0) return lua_error(L);  // the handler's error, on top
    if (error[0]) {
        lua_pushstring(L, error);
        return lua_error(L);  // nothing with a destructor is left in this frame
    }
    return lua_gettop(L);
}

int LuaHost::CallHandler(lua_State* L)
{
    LuaHandler handler = reinterpret_cast<LuaHandler>(lua_touserdata(L, lua_upvalueindex(1)));
    const int results = handler(reinterpret_cast<LuaState>(L));
    return std::max(0, std::min(results, lua_gettop(L)));
}

ILuaHostObject* LuaHost::Hand()
{
    // Room first, so that nothing is left behind when it cannot be had.
    WithMemory(L, [&] { handedOut.reserve(handedOut.size() + 1); });
    auto* object = new (std::nothrow) LuaHostObject(L, LUA_NOREF);
    if (!object) RaiseMemoryError(L);
    handedOut.push_back(object);
    object->Keep();
    return object;
}

bool LuaHost::Refuses(const char* operation) const
{
    return std::find(refused.begin(), refused.end(), operation) != refused.end();
}

// --- ILuaHost -------------------------------------------------------------

ILuaHost* LuaHost::HostFor(LuaState)
{
    return this;
}

LuaState LuaHost::StateOf()
{
    return reinterpret_cast<LuaState>(L);
}

IHostModuleManager* LuaHost::ModuleManagerOf()
{
    return this;
}

ILuaHostObject* LuaHost::FindGlobal(const char* name)
{
    if (Refuses("FindGlobal")) return nullptr;
    lua_getglobal(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    return Hand();
}

const char* LuaHost::ArgString(int position)
{
    int type = lua_type(L, position);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return nullptr;
    return lua_tostring(L, position);
}

int LuaHost::ArgNumber(int position)
{
    return static_cast<int>(lua_tointeger(L, position));
}

double LuaHost::ArgFloat(int position)
{
    return lua_tonumber(L, position);
}

void* LuaHost::ArgUserData(int position)
{
    if (lua_type(L, position) != LUA_TUSERDATA || lua_objlen(L, position) != sizeof(void*)) return nullptr;
    if (ArgType(position) == kHostTypeUserdata) return nullptr;
    return *static_cast<void**>(lua_touserdata(L, position));
}

void LuaHost::PushBoolean(bool value)
{
    lua_pushboolean(L, value);
}

void LuaHost::PushFloat(float value)
{
    lua_pushnumber(L, value);
}

void LuaHost::PushText(const char* text)
{
    lua_pushstring(L, text);
}

void LuaHost::PushInteger(int value)
{
    lua_pushinteger(L, value);
}

void LuaHost::SetGlobalNumberValue(const char* name, float value)
{
    lua_pushnumber(L, value);
    lua_setglobal(L, name);
}

// A userdata's type is the code whose metatable it has: the table that
// FindMetaTable made for that code, wherever a script has moved it since.
int LuaHost::ArgType(int position)
{
    int type = lua_type(L, position);
    if (type == LUA_TUSERDATA && lua_getmetatable(L, position)) {
        for (const auto& entry : typeTables) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, entry.second);
            bool same = lua_rawequal(L, -1, -2) != 0;
            lua_pop(L, 1);
            if (same) {
                lua_pop(L, 1);
                return entry.first;
            }
        }
        lua_pop(L, 1);
    }
    return CodeOfLuaType(type);
}

const char* LuaHost::TypeErrorMessage(int code)
{
    std::string* text = nullptr;
    WithMemory(L, [&] {
        text = &typeMessages[code];
        if (!text->empty()) return;
        auto named = typeNames.find(code);
        const char* name = code == kHostTypeString    ? "string"
                           : code == kHostTypeNumber  ? "number"
                           : named != typeNames.end() ? named->second.c_str()
                                                      : "value";
        *text = std::string(name) + " expected";
    });
    return text->c_str();
}

void LuaHost::RaiseScriptError(const char* text, int position)
{
    // Level 0 is CallHandler; level 1 the function the script called.
    lua_Debug call;
    const char* function = "?";
    if (lua_getstack(L, 1, &call) && lua_getinfo(L, "n", &call) && call.name) function = call.name;
    // A type error says what the argument was, as Lua's own do.
    bool typeError = false;
    for (const auto& entry : typeMessages) typeError = typeError || entry.second.c_str() == text;
    const char* got = lua_type(L, position) == LUA_TNONE ? "no value" : luaL_typename(L, position);
    char* error = scope ? scope->error : nullptr;
    char fallback[sizeof(CallScope::error)];
    if (!error) error = fallback;
    if (typeError)
        std::snprintf(error, sizeof fallback, "bad argument #%d to '%s' (%s, got %s)", position, function, text, got);
    else
        std::snprintf(error, sizeof fallback, "bad argument #%d to '%s' (%s)", position, function, text);
}

void LuaHost::PushTypedUserData(ILuaHostObject* metatable, void* pointer)
{
    void** block = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *block = pointer;
    static_cast<LuaHostObject*>(metatable)->Push();
    lua_setmetatable(L, -2);
}

void LuaHost::CreateGlobalTable(const char* name)
{
    lua_newtable(L);
    lua_setglobal(L, name);
}

// The table the registry holds under the name, made when it holds none, and
// null when it holds something else. Only the first table made for a code
// gives userdata that type: a script that puts another in its place, or
// removes it, makes a table of no type.
ILuaHostObject* LuaHost::FindMetaTable(const char* name, int code)
{
    if (Refuses("FindMetaTable")) return nullptr;
    WithMemory(L, [&] { typeNames.emplace(code, name); });
    luaL_newmetatable(L, name);
    // A script may have put another value there: only a table can be one.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    if (typeTables.find(code) == typeTables.end()) {
        lua_pushvalue(L, -1);
        const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
        WithMemory(L, [&] { typeTables.emplace(code, ref); });
    }
    return Hand();
}

int LuaHost::TypeCodeOf(const std::string& name) const
{
    for (const auto& entry : typeNames)
        if (entry.second == name) return entry.first;
    return 0;
}

ILuaHostObject* LuaHost::CreateTable()
{
    if (Refuses("CreateTable")) return nullptr;
    lua_newtable(L);
    return Hand();
}

void LuaHost::ReportError(const char* text)
{
    Output(L, reported, text);
}

void LuaHost::PrintMessage(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Output(L, printed, text);
}
