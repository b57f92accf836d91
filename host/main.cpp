// The stand-in game: opens a module in a real Lua 5.1 state through the host
// interface, runs one script, and closes the module.
//
//   velmora_host [OPTION...] MODULE.dll SCRIPT [ARG...]   (--help lists them)
//
// Exit status: 0 when the script ends without error, 1 on a Lua error,
// 2 when the run could not start, 3 when the watchdog ended it (watchdog.h),
// 4 when it crashed (crash_status.h).
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "class_watch.h"
#include "crash_status.h"
#include "host_table.h"
#include "surface_table.h"
#include "lua_host.h"
#include "proc_address.h"
#include "scoped_module.h"
#include "tier0_control.h"
#include "watchdog.h"

extern "C" {
#include "lualib.h"
}

namespace {

// The host's exit statuses (and kWatchdogStatus, kCrashStatus).
constexpr int kStatusOk = 0;
constexpr int kStatusScriptError = 1;
constexpr int kStatusCannotStart = 2;

typedef int (*OpenFn)(ILuaHost*);
typedef int (*CloseFn)(LuaState);

struct Options {
    bool help = false;
    bool comMultiThreaded = false;
    std::string surface;  // "", "missing", "no-factory", "no-interface"
    bool allowDebug = false;
    bool threadedLoad = false;
    std::vector<std::string> refused;
    bool watch = false;
    WatchSettings watchSettings;
    double watchdogSeconds = 0;  // 0: no deadline for the run
    std::string module;
    std::string script;
    std::vector<std::string> scriptArgs;
};

// The one list of the host's options; scripts/run-lua passes them on.
const char kUsage[] =
    "usage: velmora_host [OPTION...] MODULE.dll SCRIPT [ARG...]\n"
    "  --com=mta            enter COM multi-threaded before the module starts\n"
    "  --surface=missing|no-factory|no-interface\n"
    "                       run in one of the variant game folders\n"
    "  --allowdebug         put -allowdebug on the engine command line\n"
    "  --threaded-load      make tier0 offer its threaded-load callback\n"
    "  --refuse=FindGlobal|FindMetaTable|CreateTable\n"
    "                       make that host operation give null during start-up\n"
    "  --watch              wrap the filter graph manager, Sample Grabber and Null\n"
    "                       Renderer, so that Host.Graphs() lists the live graphs\n"
    "  --refuse-class=FilterGraph|SampleGrabber|NullRenderer\n"
    "                       watch, and fail to make that class\n"
    "  --refuse-interface=INTERFACE\n"
    "                       watch, and make the watched objects answer \"no such\n"
    "                       interface\" for IMediaControl, IMediaSeeking, IBasicAudio,\n"
    "                       IVideoWindow, IBasicVideo or ISampleGrabber\n"
    "  --watchdog=SECONDS   end a run still going after that many seconds (status 3)\n"
    "  --help               print this and exit\n";

int Usage(const char* problem)
{
    std::fprintf(stderr, "velmora_host: %s\n%s", problem, kUsage);
    return kStatusCannotStart;
}

// True when option is "NAME=VALUE" for this name; value gets VALUE.
bool OptionValue(const std::string& option, const char* name, std::string& value)
{
    const std::string prefix = std::string(name) + "=";
    if (option.compare(0, prefix.size(), prefix) != 0) return false;
    value = option.substr(prefix.size());
    return true;
}

bool Parse(int argc, char** argv, Options& options, std::string& problem)
{
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
        const std::string option = argv[i];
        std::string value;
        if (option == "--help") {
            options.help = true;
            return true;
        }
        if (option == "--com=mta")
            options.comMultiThreaded = true;
        else if (OptionValue(option, "--surface", value) &&
                 (value == "missing" || value == "no-factory" || value == "no-interface"))
            options.surface = value;
        else if (option == "--allowdebug")
            options.allowDebug = true;
        else if (option == "--threaded-load")
            options.threadedLoad = true;
        else if (OptionValue(option, "--refuse", value))
            options.refused.push_back(value);
        else if (option == "--watch")
            options.watch = true;
        else if (OptionValue(option, "--refuse-class", value)) {
            options.watch = true;
            options.watchSettings.refusedClass = value;
        } else if (OptionValue(option, "--refuse-interface", value)) {
            options.watch = true;
            options.watchSettings.refusedInterface = value;
        } else if (OptionValue(option, "--watchdog", value)) {
            char* end = nullptr;
            options.watchdogSeconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end || !std::isfinite(options.watchdogSeconds) || options.watchdogSeconds <= 0) {
                problem = "--watchdog needs a number of seconds above 0, not " + value;
                return false;
            }
        } else {
            problem = "unknown option " + option;
            return false;
        }
    }
    if (argc - i < 2) {
        problem = "a module and a script are needed";
        return false;
    }
    options.module = argv[i++];
    options.script = argv[i++];
    for (; i < argc; i++) options.scriptArgs.push_back(argv[i]);
    return true;
}

// The folder that holds this program: the game folder. Wide, so that a
// folder named outside the ANSI code page is found too.
std::wstring GameFolder()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/"));
}

bool SetUpTier0(HMODULE tier0, const Options& options)
{
    auto control = tier0 ? ProcAddress<Tier0ControlFn>(tier0, "StandInTier0Control") : nullptr;
    if (!control) return false;
    control()->commandLine = options.allowDebug ? "-game sandbox -allowdebug" : "-game sandbox";
    control()->threadedLoad = options.threadedLoad;
    return true;
}

// arg as the stand-alone interpreter gives it: the script at 0, its arguments from 1.
void SetArg(lua_State* L, const Options& options)
{
    lua_newtable(L);
    lua_pushstring(L, options.script.c_str());
    lua_rawseti(L, -2, 0);
    for (size_t i = 0; i < options.scriptArgs.size(); i++) {
        lua_pushstring(L, options.scriptArgs[i].c_str());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    lua_setglobal(L, "arg");
}

int Traceback(lua_State* L)
{
    lua_getglobal(L, "debug");
    lua_getfield(L, -1, "traceback");
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    EndCrashesWithTheirStatus();
    // The C++ runtime makes its per-thread exception state on first use, and
    // aborts when it cannot: made now, so that the host calls can still catch
    // their out-of-memory exceptions when memory runs short.
    // Kept in a volatile, since the call itself is declared without effects.
    volatile int uncaught = std::uncaught_exceptions();
    static_cast<void>(uncaught);
    Options options;
    std::string problem;
    if (!Parse(argc, argv, options, problem)) return Usage(problem.c_str());
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kStatusOk;
    }
    if (options.watchdogSeconds > 0) {
        // Nothing a script printed is left in a buffer when the watchdog ends the run.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        StartWatchdog(options.watchdogSeconds);
    }

    std::wstring game = GameFolder();
    // Loaded for the whole run, before the module that imports it.
    const ScopedModule tier0(LoadLibraryA("tier0.dll"));
    if (!SetUpTier0(tier0.get(), options)) return Usage("tier0.dll is missing beside the host");
    // The surface variants live in game folders of their own.
    std::wstring current = options.surface.empty()
                               ? game
                               : game + L"\\variants\\" + std::wstring(options.surface.begin(), options.surface.end());
    if (!SetCurrentDirectoryW(current.c_str()))
        return Usage(options.surface.empty() ? "the game folder cannot be entered"
                                             : ("no game folder for the surface " + options.surface).c_str());

    if (options.comMultiThreaded) CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Watching registers class objects, which needs COM on this thread; the
    // module's own entry into the same apartment then succeeds as usual.
    if (options.watch) {
        if (!options.comMultiThreaded) CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (!StartWatching(options.watchSettings, problem)) return Usage(problem.c_str());
    }

    WatchdogPhase("the module to load");
    const ScopedModule loaded(LoadLibraryA(options.module.c_str()));
    const HMODULE module = loaded.get();
    if (!module) {
        std::fprintf(stderr, "velmora_host: cannot load the module %s (error %lu)\n", options.module.c_str(),
                     GetLastError());
        return kStatusCannotStart;
    }
    auto open = ProcAddress<OpenFn>(module, "gmod_open");
    auto close = ProcAddress<CloseFn>(module, "gmod_close");
    if (!open || !close) {
        std::fprintf(stderr, "velmora_host: %s does not export gmod_open and gmod_close\n", options.module.c_str());
        return kStatusCannotStart;
    }

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    LuaHost host(L);
    host.refused = options.refused;
    RegisterHostTable(L, host);
    RegisterSurfaceTable(L);
    SetArg(L, options);

    int opened;
    WatchdogPhase("gmod_open");
    {
        LuaHost::CallScope scope(host);
        opened = open(&host);
    }
    lua_getglobal(L, "Host");
    lua_pushinteger(L, opened);
    lua_setfield(L, -2, "OpenResult");
    lua_pop(L, 1);
    host.refused.clear();  // refusals apply to the module's start-up only

    int status = kStatusOk;
    WatchdogPhase("the script to end");
    lua_pushcfunction(L, Traceback);
    if (luaL_loadfile(L, options.script.c_str()) != 0 || lua_pcall(L, 0, 0, -2) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        status = kStatusScriptError;
    }
    lua_settop(L, 0);
    WatchdogPhase("the Lua state to close");

    // Closing the state collects the module's objects while the module and
    // its COM apartment are still there; the module only passes the state on.
    lua_close(L);
    WatchdogPhase("gmod_close");
    int closed = close(reinterpret_cast<LuaState>(L));
    if (closed != 0) {
        std::fprintf(stderr, "velmora_host: gmod_close returned %d\n", closed);
        status = kStatusScriptError;
    }
    WatchdogPhase("the host to end");
    if (options.watch) {
        StopWatching();
        CoUninitialize();
    }
    std::fflush(stdout);
    return status;
}
