// The arguments of a script's call, one kind at a time: a kind tests the
// host type at a position and reads the value there, so that a handler names
// the kind once for both. A handler that finds a kind wrong raises the host's
// own type error for it, at its position, and returns 0.
#pragma once

#include <initializer_list>

#include "host_interface.h"
#include "module_entry.h"

template <int Code, typename T, T (ILuaHost::*Read)(int)>
struct ArgKind {
    static constexpr int kCode = Code;

    static T Get(LuaState state, int position) { return (HostOf(state)->*Read)(position); }
};

using NumberArg = ArgKind<kHostTypeNumber, double, &ILuaHost::ArgFloat>;
// A number as the host turns it into an integer.
using IntegerArg = ArgKind<kHostTypeNumber, int, &ILuaHost::ArgNumber>;
// Read, a number comes as its text, and any other type as null.
using TextArg = ArgKind<kHostTypeString, const char*, &ILuaHost::ArgString>;
// A userdata of the module's own type: the pointer it carries.
template <int TypeCode>
using ObjectArg = ArgKind<TypeCode, void*, &ILuaHost::ArgUserData>;

// Tests the arguments from position first on, one kind each, and raises the
// type error of the first that differs: false then.
template <typename... Kinds>
bool CheckArgs(LuaState state, int first = 1)
{
    int position = first;
    for (int code : std::initializer_list<int>{Kinds::kCode...}) {
        if (HostOf(state)->ArgType(position) != code) {
            HostOf(state)->RaiseScriptError(HostOf(state)->TypeErrorMessage(code), position);
            return false;
        }
        position++;
    }
    return true;
}

// A function that start-up puts in a table for scripts.
struct ScriptFunction {
    const char* name;
    LuaHandler handler;
};

template <size_t Count>
void SetFunctions(ILuaHostObject* table, const ScriptFunction (&functions)[Count])
{
    for (const ScriptFunction& function : functions) table->SetFieldFunction(function.name, function.handler);
}
