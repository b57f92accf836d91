/*
 * Turns engine module names into loaded DLLs and reaches their "CreateInterface" factories.
 * LoadModule chooses the candidate paths, and LoadModuleFile normalises each one (adding ".dll",
 * converting slashes to backslashes) and loads it. When tier0 supplies a wait step, the load runs
 * on a helper thread while the caller keeps polling. LoadInterface and CDllDemandLoader hold the
 * module in a ScopedModule, so it is freed unless something keeps it.
 */
#include "module_loader.h"

#include <cstdio>
#include <cstring>

#include "interface_registry.h"
#include "proc_address.h"
#include "tier0.h"

namespace {

const size_t kPathBuffer = 1024;

struct ModuleLoadRequest {
    const char* path;
    HMODULE module;
};

// Writes its result into the request, which the caller keeps alive until the thread has ended.
unsigned LoadOnThread(void* parameter)
{
    ModuleLoadRequest* request = static_cast<ModuleLoadRequest*>(parameter);
    request->module = LoadLibraryExA(request->path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return 0;
}

// Matches ".dll" anywhere in the name, ignoring case, so "a.dll.bak" is not given another suffix.
bool ContainsDllSuffix(const char* text)
{
    for (const char* at = text; *at; at++) {
        if (_strnicmp(at, ".dll", 4) == 0) return true;
    }
    return false;
}

// Checking name[0] first keeps an empty name from being read past its terminator.
bool IsAbsolute(const char* name)
{
    return name[0] == '/' || name[0] == '\\' || (name[0] != '\0' && name[1] == ':');
}

}  // namespace

HMODULE LoadModuleFile(const char* path)
{
    char buffer[kPathBuffer];
    // A name that does not fit is refused rather than cut into another name.
    if (std::strlen(path) >= sizeof buffer) return nullptr;
    std::strcpy(buffer, path);
    if (!ContainsDllSuffix(buffer)) {
        // The 4 covers ".dll", and >= leaves room for the terminator: a length of 1019 grows to
        // 1023, which fits.
        if (std::strlen(buffer) + 4 >= sizeof buffer) return nullptr;
        std::strcat(buffer, ".dll");
    }
    for (char* at = buffer; *at; at++) {
        if (*at == '/') *at = '\\';
    }

    ThreadedLoadLibraryFunc waitStep = GetThreadedLoadLibraryFunc();
    if (!waitStep) return LoadLibraryExA(buffer, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);

    ModuleLoadRequest request = {buffer, nullptr};
    ThreadHandle thread = CreateSimpleThread(LoadOnThread, &request, 0);
    // If the thread cannot be created, nothing is loaded.
    if (!thread) return nullptr;
    unsigned timeout = 0;
    while (ThreadWaitForObjects(1, &thread, true, timeout) == TIER0_WAIT_TIMEOUT) timeout = waitStep();
    ReleaseThreadHandle(thread);
    return request.module;
}

HMODULE LoadModule(const char* name)
{
    HMODULE module = nullptr;
    if (IsAbsolute(name)) {
        module = LoadModuleFile(name);
    } else {
        char directory[kPathBuffer];
        DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
        // A zero return is failure, and a length of at least the buffer size means the directory
        // did not fit.
        if (length == 0 || length >= sizeof directory) return nullptr;
        // Removing a trailing separator keeps the format from doubling it.
        if (directory[length - 1] == '/' || directory[length - 1] == '\\') directory[length - 1] = '\0';
        char path[kPathBuffer];
        // A name that already starts with "bin/" gets no second bin folder: both "engine" and
        // "bin/engine" become "<dir>/bin/engine".
        const char* format = std::strncmp(name, "bin/", 4) == 0 ? "%s/%s" : "%s/bin/%s";
        int written = std::snprintf(path, sizeof path, format, directory, name);
        // A path that would have been truncated is not tried.
        if (written > 0 && static_cast<size_t>(written) < sizeof path) module = LoadModuleFile(path);
        // Falls back on the bare name, which goes through the system's search.
        if (!module) module = LoadModuleFile(name);
    }
    if (!module) return nullptr;

    // A module that exports "BuiltDebug" is reported through Error, unless -allowdebug was given
    // or a debugger is attached.
    if (!CommandLine_Tier0()->HasParameter("-allowdebug") && !Plat_IsInDebugSession() &&
        GetProcAddress(module, "BuiltDebug")) {
        Error("Module %s is a debug build\n", name);
    }
    return module;
}

void UnloadModule(HMODULE module)
{
    if (module) FreeLibrary(module);
}

CreateInterfaceFn GetModuleFactory(HMODULE module)
{
    if (!module) return nullptr;
    return ProcAddress<CreateInterfaceFn>(module, "CreateInterface");
}

CreateInterfaceFn GetLoadedModuleFactory(const char* name)
{
    return GetModuleFactory(GetModuleHandleA(name));
}

CreateInterfaceFn GetOwnFactory()
{
    return CreateInterface;
}

bool LoadInterface(const char* moduleName, const char* version, HMODULE* module, void** object)
{
    // The ScopedModule frees the module on every early return.
    ScopedModule loaded(LoadModule(moduleName));
    if (!loaded) return false;
    CreateInterfaceFn factory = GetModuleFactory(loaded.get());
    *object = factory ? factory(version, nullptr) : nullptr;
    if (!*object) return false;
    // The interface lives in the module: it stays loaded, the caller's to
    // free when given a place for it.
    HMODULE kept = loaded.release();
    if (module) *module = kept;
    return true;
}

CDllDemandLoader::~CDllDemandLoader()
{
    Unload();
}

CreateInterfaceFn CDllDemandLoader::GetFactory()
{
    // The load is tried only once. Unload does not clear loadAttempted, so later calls after a
    // failure or an Unload return null without loading again.
    if (!module && !loadAttempted) {
        loadAttempted = true;
        module.reset(LoadModule(name));
    }
    return GetModuleFactory(module.get());
}

void CDllDemandLoader::Unload()
{
    module.reset();
}
