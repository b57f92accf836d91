// Start-up and close of the player module: COM on the scripting thread, the
// Lua class Velmora, and the engine's drawing surface.
#include <windows.h>

#include <exception>

#include "graph_worker.h"
#include "module_entry.h"
#include "module_loader.h"
#include "script_args.h"
#include "surface.h"
#include "player_pool.h"
#include "velmora.h"

HMODULE g_surfaceModule = nullptr;
IVguiSurface* g_surface = nullptr;
bool g_classRegistered = false;

namespace {

// Whether start-up entered COM, and so close must leave it.
bool g_comEntered = false;

// How long close waits for the players' workers to let their graphs go.
constexpr DWORD kCloseWaitMs = 5000;

// In the order scripts see them listed.
const ScriptFunction kMethods[] = {
    {"RenderFile", VelmoraRenderFile},
    {"RenderFileAsync", VelmoraRenderFileAsync},
    {"IsLoading", VelmoraIsLoading},
    {"HasFilters", VelmoraHasFilters},
    {"RunGraph", VelmoraRunGraph},
    {"StopGraph", VelmoraStopGraph},
    {"PauseGraph", VelmoraPauseGraph},
    {"IsGraphPaused", VelmoraIsGraphPaused},
    {"IsGraphRunning", VelmoraIsGraphRunning},
    {"IsGraphStopped", VelmoraIsGraphStopped},
    {"SetVolume", VelmoraSetVolume},
    {"GetVolume", VelmoraGetVolume},
    {"SetBalance", VelmoraSetBalance},
    {"GetBalance", VelmoraGetBalance},
    {"GetDuration", VelmoraGetDuration},
    {"GetCurrentPosition", VelmoraGetCurrentPosition},
    {"GetStopPosition", VelmoraGetStopPosition},
    {"GetRate", VelmoraGetRate},
    {"SetRate", VelmoraSetRate},
    {"SetCurrentPosition", VelmoraSetCurrentPosition},
    {"RenderVideo", VelmoraRenderVideo},
    {"IsVideo", VelmoraIsVideo},
    {"GetVideoSize", VelmoraGetVideoSize},
};

// Builds the global table, the metatable of player objects and its method
// table; a table the host does not give ends what depends on it.
void RegisterVelmoraClass(ILuaHost* host)
{
    host->CreateGlobalTable(VELMORA_CLASS_NAME);
    if (ILuaHostObject* global = host->FindGlobal(VELMORA_CLASS_NAME)) global->SetFieldFunction("New", VelmoraNew);
    ILuaHostObject* metatable = host->FindMetaTable(VELMORA_CLASS_NAME, VELMORA_TYPE_ID);
    if (!metatable) return;
    metatable->SetFieldFunction("__gc", VelmoraCollect);
    g_classRegistered = true;
    ILuaHostObject* methods = host->CreateTable();
    if (!methods) return;
    SetFunctions(methods, kMethods);
    metatable->SetFieldObject("__index", methods);
}

}  // namespace

int ModuleStart(LuaState state)
{
    // The C++ runtime makes its per-thread exception state on first use, and
    // aborts when it cannot: made now, so that New can still catch its
    // out-of-memory exception when memory runs short.
    // Kept in a volatile, since the call itself is declared without effects.
    volatile int uncaught = std::uncaught_exceptions();
    static_cast<void>(uncaught);
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        HostOf(state)->PrintMessage("Velmora: Cannot initialize COM.  This module will not function.\n");
        return 0;
    }
    g_comEntered = true;
    OpenPool();
    GraphWorker::OpenStarter();
    RegisterVelmoraClass(HostOf(state));

    g_surfaceModule = LoadModule(SURFACE_MODULE_NAME);
    if (!g_surfaceModule) {
        HostOf(state)->ReportError("Unable to load vguimatsurface.dll");
        return 0;
    }
    CreateInterfaceFn factory = GetModuleFactory(g_surfaceModule);
    if (!factory) {
        HostOf(state)->ReportError("Unable to get vguimatsurface factory");
        return 0;
    }
    g_surface = static_cast<IVguiSurface*>(factory(SURFACE_INTERFACE_VERSION, nullptr));
    if (!g_surface) {
        HostOf(state)->ReportError("Unable to getvguimatsurface IAppSystem * interface");
        return 0;
    }
    return 0;
}

int ModuleClose(LuaState)
{
    // The players' workers, let go of when the state closed, stop and empty
    // their graphs first; one still stuck in the platform keeps the module
    // loaded until it ends, and lets its graph go itself.
    GraphWorker::CloseStarter();
    GraphWorker::AwaitNoneRunning(kCloseWaitMs);
    ClosePool();
    // S_FALSE (COM already entered on this thread) needs its CoUninitialize too.
    if (g_comEntered) CoUninitialize();
    g_comEntered = false;
    return 0;
}
