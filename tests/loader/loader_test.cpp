// The engine module loader against real folders and modules: which file each
// name loads from which current directory, directly and through tier0's
// threaded load, the debug-build report, the bound of the path buffers, and
// the factories built on loaded modules.
//
//   loader_test.exe SCRATCH PROBES PLAYER
//
// SCRATCH is an empty folder that the test fills and empties again, PROBES
// holds the probe modules, PLAYER is gmcl_velmora.dll. Each failed check is
// printed with the line of its case; the last line counts the checks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "expect.h"
#include "interface_registry.h"
#include "module_loader.h"
#include "probe_factory.h"
#include "proc_address.h"
#include "tier0_control.h"

namespace {

std::string ModuleFile(HMODULE module)
{
    if (!module) return "no module";
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, length);
}

bool SamePath(const std::string& a, const std::string& b)
{
    return _stricmp(a.c_str(), b.c_str()) == 0;
}

// What "%X" stands for in the cases' text: %T the tree, %D its drive, %N the
// tree without its drive, %U that with forward slashes, %S the system folder,
// %E the test program's folder, %P the probes' folder.
std::vector<std::pair<char, std::string>> g_places;

std::string Expand(const char* text)
{
    std::string out;
    for (const char* at = text; *at; at++) {
        if (*at != '%' || !at[1]) {
            out += *at;
            continue;
        }
        at++;
        for (const auto& place : g_places) {
            if (place.first == *at) out += place.second;
        }
    }
    return out;
}

void SetPlaces(const char* scratch, const char* probes)
{
    char path[MAX_PATH];
    GetFullPathNameA(scratch, sizeof path, path, nullptr);
    std::string tree = path;
    if (tree.back() == '\\') tree.pop_back();
    std::string unix = tree.substr(2);
    for (char& c : unix) {
        if (c == '\\') c = '/';
    }
    GetSystemDirectoryA(path, sizeof path);
    std::string system = path;
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string program = path;
    program.erase(program.find_last_of('\\'));
    g_places = {{'T', tree},   {'D', tree.substr(0, 2)}, {'N', tree.substr(2)}, {'U', unix},
                {'S', system}, {'E', program},           {'P', probes}};
}

// Files and folders laid down for the cases; the guard removes them again,
// newest first, once every module is freed.
class Tree {
public:
    Tree() = default;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    ~Tree()
    {
        // A module left loaded keeps its file, and fails here.
        for (auto file = files.rbegin(); file != files.rend(); ++file) {
            if (!DeleteFileA(file->c_str())) Expect(false, __LINE__, "cannot remove %s", file->c_str());
        }
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
            if (!RemoveDirectoryA(folder->c_str())) Expect(false, __LINE__, "cannot remove %s", folder->c_str());
        }
    }

    // A copy of the probe module at path, with the folders it needs.
    void Place(const char* probe, const std::string& path)
    {
        for (size_t end = path.find('\\', 3); end != std::string::npos; end = path.find('\\', end + 1)) {
            std::string folder = path.substr(0, end);
            if (CreateDirectoryA(folder.c_str(), nullptr)) folders.push_back(folder);
        }
        std::string source = Expand("%P\\") + probe + ".dll";
        // Over a copy that an interrupted run left.
        if (CopyFileA(source.c_str(), path.c_str(), FALSE)) {
            files.push_back(path);
        } else {
            Expect(false, __LINE__, "cannot copy %s to %s", source.c_str(), path.c_str());
        }
    }

private:
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

struct PlacedFile {
    const char* probe;
    const char* path;
};

// Each case loads a base name of its own: a name already loaded would be
// found by the system's search whatever folder it came from.
const PlacedFile kPathFiles[] = {
    {"probe_plain", "%T\\game\\bin\\first.dll"},
    {"probe_plain", "%T\\game\\first.dll"},
    {"probe_plain", "%T\\game\\fallback.dll"},
    {"probe_plain", "%T\\game\\bin\\slash.dll"},
    {"probe_plain", "%T\\game\\bin\\bin\\slash.dll"},
    {"probe_plain", "%T\\game\\bin\\backslash.dll"},
    {"probe_plain", "%T\\game\\bin\\bin\\backslash.dll"},
    {"probe_plain", "%T\\game\\bin\\upper.dll"},
    {"probe_plain", "%T\\game\\bin\\bin\\upper.dll"},
    {"probe_plain", "%T\\game\\bin\\noext.dll"},
    {"probe_plain", "%T\\game\\bin\\shout.dll"},
    {"probe_plain", "%T\\game\\bin\\short.dl"},
    {"probe_plain", "%T\\game\\bin\\short.dl.dll"},
    {"probe_plain", "%T\\game\\bin\\kept.dll.bak"},
    {"probe_plain", "%T\\game\\bin\\kept.dll.bak.dll"},
    {"probe_plain", "%T\\game\\bin\\old.Dll\\inner.x"},
    {"probe_plain", "%T\\game\\bin\\old.Dll\\inner.x.dll"},
    {"probe_plain", "%T\\game\\relative.dll"},
    {"probe_plain", "%T\\game\\bin\\relative.dll"},
    {"probe_plain", "%T\\elsewhere\\drive.dll"},
    {"probe_plain", "%T\\elsewhere\\mixed.dll"},
    {"probe_plain", "%T\\elsewhere\\rooted.dll"},
    {"probe_plain", "%T\\elsewhere\\unix.dll"},
    {"probe_plain", "%T\\elsewhere\\verbatim.dll"},
    {"probe_plain", "C:\\bin\\velmora-loader-root.dll"},
};

struct PathCase {
    int line;
    const char* directory;  // the current directory
    const char* name;       // given to LoadModule
    const char* expected;   // the file loaded, or null for none
    unsigned loads;         // how many loads the system is asked for
};

const PathCase kPathCases[] = {
    // The current directory's bin folder first, then the system's search.
    {__LINE__, "%T\\game", "first.dll", "%T\\game\\bin\\first.dll", 1},
    {__LINE__, "%T\\game", "fallback.dll", "%T\\game\\fallback.dll", 2},
    {__LINE__, "%T\\game", "tier0.dll", "%E\\tier0.dll", 2},
    {__LINE__, "%T\\game", "version", "%S\\version.dll", 2},
    {__LINE__, "%T\\game", "absent.dll", nullptr, 2},
    {__LINE__, "%T\\game", "", nullptr, 2},
    // Only "bin/" itself at the start names the bin folder.
    {__LINE__, "%T\\game", "bin/slash.dll", "%T\\game\\bin\\slash.dll", 1},
    {__LINE__, "%T\\game", "bin\\backslash.dll", "%T\\game\\bin\\bin\\backslash.dll", 1},
    {__LINE__, "%T\\game", "BIN/upper.dll", "%T\\game\\bin\\bin\\upper.dll", 1},
    // ".dll" anywhere in the name, in any case, is not added again.
    {__LINE__, "%T\\game", "noext", "%T\\game\\bin\\noext.dll", 1},
    {__LINE__, "%T\\game", "shout.DLL", "%T\\game\\bin\\shout.dll", 1},
    {__LINE__, "%T\\game", "short.dl", "%T\\game\\bin\\short.dl.dll", 1},
    {__LINE__, "%T\\game", "kept.dll.bak", "%T\\game\\bin\\kept.dll.bak", 1},
    {__LINE__, "%T\\game", "old.Dll/inner.x", "%T\\game\\bin\\old.Dll\\inner.x", 1},
    // Absolute names skip the current directory.
    {__LINE__, "%T\\game", "%T\\elsewhere\\drive.dll", "%T\\elsewhere\\drive.dll", 1},
    {__LINE__, "%T\\game", "%T/elsewhere/mixed", "%T\\elsewhere\\mixed.dll", 1},
    {__LINE__, "%T\\game", "%N\\elsewhere\\rooted.dll", "%T\\elsewhere\\rooted.dll", 1},
    {__LINE__, "%T\\game", "%U/elsewhere/unix.dll", "%T\\elsewhere\\unix.dll", 1},
    {__LINE__, "%T\\game", "\\\\?\\%T\\elsewhere\\verbatim.dll", "%T\\elsewhere\\verbatim.dll", 1},
    {__LINE__, "%T\\game", "\\\\nohost\\share\\network.dll", nullptr, 1},
    // A drive-relative name: that drive's current directory, not its bin folder.
    {__LINE__, "%T\\game", "%Drelative.dll", "%T\\game\\relative.dll", 1},
    {__LINE__, "%T\\game", "%T\\elsewhere\\absent.dll", nullptr, 1},
    // At a drive's root too (the root's backslash is dropped: see the length cases).
    {__LINE__, "C:\\", "velmora-loader-root.dll", "C:\\bin\\velmora-loader-root.dll", 1},
};

void ResetCounts(Tier0Control& tier0)
{
    tier0.callbackCalls = 0;
    tier0.threadsCreated = 0;
    tier0.threadsReleased = 0;
    tier0.errors.clear();
}

void RunPathCases(Tier0Control& tier0, bool threaded)
{
    tier0.threadedLoad = threaded;
    tier0.holdThreads = threaded;
    const char* mode = threaded ? "threaded" : "direct";
    for (const PathCase& test : kPathCases) {
        std::string directory = Expand(test.directory);
        std::string name = Expand(test.name);
        if (!Expect(SetCurrentDirectoryA(directory.c_str()) != FALSE, test.line, "cannot enter %s",
                    directory.c_str())) {
            continue;
        }
        ResetCounts(tier0);
        HMODULE module = LoadModule(name.c_str());
        std::string loaded = ModuleFile(module);
        std::string expected = test.expected ? Expand(test.expected) : "no module";
        Expect(SamePath(loaded, expected), test.line, "%s load of \"%s\" in %s: loaded %s, expected %s", mode,
               name.c_str(), directory.c_str(), loaded.c_str(), expected.c_str());
        if (threaded) {
            // A held thread ends only after a callback call made while waiting for it.
            Expect(tier0.threadsCreated == test.loads && tier0.threadsReleased == test.loads &&
                       tier0.callbackCalls >= test.loads,
                   test.line, "threaded load of \"%s\": %u threads, %u released, %u callback calls, expected %u",
                   name.c_str(), tier0.threadsCreated, tier0.threadsReleased, tier0.callbackCalls, test.loads);
        } else {
            Expect(tier0.threadsCreated == 0 && tier0.callbackCalls == 0, test.line,
                   "direct load of \"%s\": %u threads, %u callback calls", name.c_str(), tier0.threadsCreated,
                   tier0.callbackCalls);
        }
        Expect(tier0.errors.empty(), test.line, "load of \"%s\" reported %s", name.c_str(),
               tier0.errors.empty() ? "" : tier0.errors[0].c_str());
        if (module) FreeLibrary(module);
    }
}

struct DebugCase {
    int line;
    const char* probe;
    const char* file;         // where the probe is copied, and what loads
    const char* name;         // given to LoadModule in the game folder
    const char* commandLine;  // the engine's
    const char* report;       // the one Error report, or null for none
};

const DebugCase kDebugCases[] = {
    {__LINE__, "probe_debug", "%T\\game\\bin\\debugged.dll", "debugged", "-game sandbox",
     "Module debugged is a debug build\n"},
    {__LINE__, "probe_debug", "%T\\game\\bin\\debugged2.dll", "bin/debugged2.DLL", "-game sandbox",
     "Module bin/debugged2.DLL is a debug build\n"},
    {__LINE__, "probe_debug", "%T\\game\\debugged3.dll", "debugged3.dll", "-game sandbox",
     "Module debugged3.dll is a debug build\n"},
    {__LINE__, "probe_debug", "%T\\debugged4.dll", "%T\\debugged4.dll", "-game sandbox",
     "Module %T\\debugged4.dll is a debug build\n"},
    {__LINE__, "probe_debug", "%T\\game\\bin\\debugged5.dll", "debugged5.dll", "-game sandbox -allowdebug", nullptr},
    {__LINE__, "probe_debug", "%T\\game\\bin\\debugged6.dll", "debugged6.dll", "-allowdebug -dev", nullptr},
    {__LINE__, "probe_plain", "%T\\game\\bin\\release.dll", "release.dll", "-game sandbox", nullptr},
    {__LINE__, "probe_factory", "%T\\game\\bin\\factory.dll", "factory.dll", "-game sandbox", nullptr},
};

void RunDebugCases(Tree& tree, Tier0Control& tier0)
{
    tier0.threadedLoad = false;
    for (const DebugCase& test : kDebugCases) tree.Place(test.probe, Expand(test.file));
    SetCurrentDirectoryA(Expand("%T\\game").c_str());
    for (const DebugCase& test : kDebugCases) {
        std::string name = Expand(test.name);
        ResetCounts(tier0);
        tier0.commandLine = test.commandLine;
        HMODULE module = LoadModule(name.c_str());
        Expect(SamePath(ModuleFile(module), Expand(test.file)), test.line, "\"%s\" loaded %s", name.c_str(),
               ModuleFile(module).c_str());
        std::vector<std::string> expected;
        if (test.report) expected.push_back(Expand(test.report));
        Expect(tier0.errors == expected, test.line, "\"%s\" with \"%s\": %u reports, the first \"%s\"", name.c_str(),
               test.commandLine, static_cast<unsigned>(tier0.errors.size()),
               tier0.errors.empty() ? "" : tier0.errors[0].c_str());
        if (module) FreeLibrary(module);
    }
    tier0.commandLine.clear();
}

struct LengthCase {
    int line;
    const char* directory;  // the current directory
    const char* start;      // of the name; the rest is filled up to its length
    bool fromBinLimit;      // the length counts from the longest name whose bin path fits
    int length;
    const char* end;
    unsigned loads;  // each name that fits is given to the system, which finds nothing
};

// The path buffers hold 1023 characters; a name or path that does not fit is
// not loaded at all. At a drive's root the bin path fits one character more
// than with the root's backslash kept.
const LengthCase kLengthCases[] = {
    {__LINE__, "%T\\game", "", true, 0, ".dll", 2},
    {__LINE__, "%T\\game", "", true, 1, ".dll", 1},
    {__LINE__, "%T\\game", "", true, -4, "", 2},
    {__LINE__, "%T\\game", "", true, -3, "", 1},
    {__LINE__, "C:\\", "", true, 0, ".dll", 2},
    {__LINE__, "C:\\", "", true, 1, ".dll", 1},
    {__LINE__, "%D\\", "", true, 0, ".dll", 2},
    {__LINE__, "%D\\", "", true, 1, ".dll", 1},
    {__LINE__, "%T\\game", "", false, 1023, ".dll", 1},
    {__LINE__, "%T\\game", "", false, 1024, ".dll", 0},
    {__LINE__, "%T\\game", "", false, 1019, "", 1},
    {__LINE__, "%T\\game", "", false, 1020, "", 0},
    {__LINE__, "%T\\game", "", false, 5000, "", 0},
    {__LINE__, "%T\\game", "x.dll/", false, 1024, "", 0},
    {__LINE__, "%T\\game", "%T\\", false, 1023, ".dll", 1},
    {__LINE__, "%T\\game", "%T\\", false, 1024, ".dll", 0},
    {__LINE__, "%T\\game", "%T\\", false, 1019, "", 1},
    {__LINE__, "%T\\game", "%T\\", false, 1020, "", 0},
    {__LINE__, "%T\\game", "%T\\", false, 5000, ".DLL", 0},
    {__LINE__, "%T\\game", "%T\\x.dll\\", false, 1024, "", 0},
};

void RunLengthCases(Tier0Control& tier0)
{
    tier0.threadedLoad = true;
    tier0.holdThreads = true;
    for (const LengthCase& test : kLengthCases) {
        std::string directory = Expand(test.directory);
        if (!Expect(SetCurrentDirectoryA(directory.c_str()) != FALSE, test.line, "cannot enter %s",
                    directory.c_str())) {
            continue;
        }
        // The bin path: the directory without a trailing backslash, "/bin/" and the name.
        size_t kept = directory.size() - (directory.back() == '\\' ? 1 : 0);
        int binLimit = 1023 - static_cast<int>(kept + std::strlen("/bin/"));
        std::string start = Expand(test.start);
        size_t length = static_cast<size_t>(test.length + (test.fromBinLimit ? binLimit : 0));
        std::string name = start + std::string(length - start.size() - std::strlen(test.end), 'a') + test.end;
        ResetCounts(tier0);
        HMODULE module = LoadModule(name.c_str());
        Expect(!module, test.line, "a name of %u characters in %s loaded %s", static_cast<unsigned>(length),
               directory.c_str(), ModuleFile(module).c_str());
        Expect(tier0.threadsCreated == test.loads && tier0.threadsReleased == test.loads, test.line,
               "a name of %u characters in %s: %u loads, %u released, expected %u", static_cast<unsigned>(length),
               directory.c_str(), tier0.threadsCreated, tier0.threadsReleased, test.loads);
    }
    tier0.threadedLoad = false;
    tier0.holdThreads = false;
}

bool IsProbeInterface(void* object)
{
    return object && std::strcmp(static_cast<const char*>(object), PROBE_INTERFACE_VERSION) == 0;
}

bool IsLoaded(const char* baseName)
{
    return GetModuleHandleA(baseName) != nullptr;
}

void TestModuleFactories(Tree& tree)
{
    tree.Place("probe_plain", Expand("%T\\factories\\plain.dll"));
    tree.Place("probe_factory", Expand("%T\\factories\\answers.dll"));
    Expect(!GetModuleFactory(nullptr), __LINE__, "a factory for no module");

    HMODULE plain = LoadModule(Expand("%T\\factories\\plain.dll").c_str());
    HMODULE answers = LoadModule(Expand("%T\\factories\\answers.dll").c_str());
    Expect(plain && answers, __LINE__, "the probes did not load");
    Expect(!GetModuleFactory(plain), __LINE__, "a factory for a module without one");
    CreateInterfaceFn factory = GetModuleFactory(answers);
    int code = -1;
    Expect(factory && factory == ProcAddress<CreateInterfaceFn>(answers, "CreateInterface") &&
               IsProbeInterface(factory(PROBE_INTERFACE_VERSION, &code)) && code == 0,
           __LINE__, "the probe's factory was not found");
    Expect(GetLoadedModuleFactory("answers.dll") == factory, __LINE__, "the loaded module's factory differs");
    Expect(!GetLoadedModuleFactory("plain.dll"), __LINE__, "a loaded factory for a module without one");
    UnloadModule(plain);
    UnloadModule(answers);
    UnloadModule(nullptr);
    Expect(!IsLoaded("answers.dll") && !IsLoaded("plain.dll"), __LINE__, "UnloadModule left a probe loaded");
    Expect(!GetLoadedModuleFactory("answers.dll"), __LINE__, "a loaded factory for a module no longer loaded");
}

// The player's own registry is empty: every name gives null and, where asked, 1.
void TestPlayerFactory(const std::string& player)
{
    HMODULE module = LoadModule(player.c_str());
    CreateInterfaceFn playerFactory = GetModuleFactory(module);
    if (!Expect(playerFactory != nullptr, __LINE__, "%s has no factory", player.c_str())) return;
    Expect(GetLoadedModuleFactory("gmcl_velmora.dll") == playerFactory, __LINE__,
           "the loaded player's factory differs");
    const std::pair<const char*, CreateInterfaceFn> factories[] = {{"the player's export", playerFactory},
                                                                   {"GetOwnFactory", GetOwnFactory()}};
    const char* names[] = {"VGUI_Surface030", PROBE_INTERFACE_VERSION, "", "CreateInterface"};
    for (const auto& factory : factories) {
        for (const char* name : names) {
            int code = 7;
            void* object = factory.second(name, &code);
            Expect(!object && code == 1, __LINE__, "%s for \"%s\": %p, code %d", factory.first, name, object, code);
            Expect(!factory.second(name, nullptr), __LINE__, "%s for \"%s\" without a code", factory.first, name);
        }
    }
    UnloadModule(module);
}

char g_older[] = "older";
char g_newer[] = "newer";
char g_other[] = "other";

// Entries of the registry: the newest of a name wins, and names are exact.
void TestRegistry()
{
    static InterfaceRegistration older([]() -> void* { return g_older; }, "Shared001");
    static InterfaceRegistration other([]() -> void* { return g_other; }, "Other001");
    static InterfaceRegistration newer([]() -> void* { return g_newer; }, "Shared001");

    const struct {
        int line;
        const char* name;
        void* object;
        int code;
    } cases[] = {
        {__LINE__, "Shared001", g_newer, 0},
        {__LINE__, "Other001", g_other, 0},
        {__LINE__, "shared001", nullptr, 1},
        {__LINE__, "Shared00", nullptr, 1},
    };

    for (const auto& test : cases) {
        int code = 7;
        void* object = GetOwnFactory()(test.name, &code);
        Expect(object == test.object && code == test.code, test.line, "\"%s\" gave %p, code %d", test.name, object,
               code);
    }
}

enum class Place { kInterface, kNull, kUntouched };

struct InterfaceCase {
    int line;
    const char* name;
    const char* version;
    bool modulePlace;  // LoadInterface is given a place for the module handle
    bool expected;
    Place object;  // what the interface place holds after
};

const InterfaceCase kInterfaceCases[] = {
    {__LINE__, "%T\\interfaces\\answers.dll", PROBE_INTERFACE_VERSION, true, true, Place::kInterface},
    {__LINE__, "%T\\interfaces\\answers.dll", PROBE_INTERFACE_VERSION, false, true, Place::kInterface},
    {__LINE__, "%T\\interfaces\\answers.dll", "ProbeInterface002", true, false, Place::kNull},
    {__LINE__, "%T\\interfaces\\plain.dll", PROBE_INTERFACE_VERSION, true, false, Place::kNull},
    {__LINE__, "%T\\interfaces\\absent.dll", PROBE_INTERFACE_VERSION, true, false, Place::kUntouched},
};

void RunInterfaceCases(Tree& tree)
{
    tree.Place("probe_plain", Expand("%T\\interfaces\\plain.dll"));
    tree.Place("probe_factory", Expand("%T\\interfaces\\answers.dll"));
    char untouched[] = "untouched";
    HMODULE moduleUntouched = reinterpret_cast<HMODULE>(untouched);
    for (const InterfaceCase& test : kInterfaceCases) {
        std::string name = Expand(test.name);
        HMODULE module = moduleUntouched;
        void* object = untouched;
        bool result = LoadInterface(name.c_str(), test.version, test.modulePlace ? &module : nullptr, &object);
        Expect(result == test.expected, test.line, "LoadInterface(\"%s\", \"%s\") gave %d", name.c_str(), test.version,
               result);
        bool objectRight = test.object == Place::kInterface ? IsProbeInterface(object)
                           : test.object == Place::kNull    ? object == nullptr
                                                            : object == untouched;
        Expect(objectRight, test.line, "the interface place holds %p", object);
        HMODULE loaded = GetModuleHandleA(name.c_str());
        if (test.expected) {
            Expect(loaded && module == (test.modulePlace ? loaded : moduleUntouched), test.line,
                   "the module place holds %p, the module is %p", static_cast<void*>(module),
                   static_cast<void*>(loaded));
            UnloadModule(loaded);
        } else {
            Expect(module == moduleUntouched, test.line, "the module place was written");
            Expect(!loaded, test.line, "a failed LoadInterface left %s loaded", name.c_str());
        }
    }
}

void TestDemandLoader(Tree& tree)
{
    tree.Place("probe_factory", Expand("%T\\demand\\demanded.dll"));
    tree.Place("probe_plain", Expand("%T\\demand\\bare.dll"));
    // The loader keeps the name without a copy.
    std::string demanded = Expand("%T\\demand\\demanded.dll");
    std::string bare = Expand("%T\\demand\\bare.dll");
    {
        CDllDemandLoader loader(demanded.c_str());
        Expect(!IsLoaded("demanded.dll"), __LINE__, "construction loaded the module");
        CreateInterfaceFn factory = loader.GetFactory();
        HMODULE module = GetModuleHandleA("demanded.dll");
        Expect(factory && factory == ProcAddress<CreateInterfaceFn>(module, "CreateInterface"), __LINE__,
               "GetFactory gave %p", reinterpret_cast<void*>(factory));
        Expect(loader.GetFactory() == factory, __LINE__, "a second GetFactory differs");
        // One reference only, though asked twice: one Unload frees it.
        loader.Unload();
        Expect(!IsLoaded("demanded.dll"), __LINE__, "Unload left the module loaded");
        Expect(!loader.GetFactory() && !IsLoaded("demanded.dll"), __LINE__, "GetFactory after Unload loaded again");
    }
    {
        CDllDemandLoader loader(demanded.c_str());
        loader.GetFactory();
    }
    Expect(!IsLoaded("demanded.dll"), __LINE__, "destruction left the module loaded");
    {
        CDllDemandLoader loader(bare.c_str());
        Expect(!loader.GetFactory() && IsLoaded("bare.dll"), __LINE__, "a module without a factory");
    }
    Expect(!IsLoaded("bare.dll"), __LINE__, "destruction left a module without a factory loaded");

    std::string late = Expand("%T\\demand\\late.dll");
    CDllDemandLoader loader(late.c_str());
    Expect(!loader.GetFactory(), __LINE__, "a factory from a missing module");
    tree.Place("probe_factory", late);
    Expect(!loader.GetFactory() && !IsLoaded("late.dll"), __LINE__, "a failed load was tried again");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::printf("usage: loader_test SCRATCH PROBES PLAYER\n");
        return 2;
    }
    auto control = ProcAddress<Tier0ControlFn>(GetModuleHandleA("tier0.dll"), "StandInTier0Control");
    if (!control) {
        std::printf("the stand-in tier0.dll is not loaded\n");
        return 2;
    }
    Tier0Control& tier0 = *control();
    SetPlaces(argv[1], argv[2]);
    {
        Tree tree;
        for (const PlacedFile& file : kPathFiles) tree.Place(file.probe, Expand(file.path));
        RunPathCases(tier0, false);
        RunPathCases(tier0, true);
        RunDebugCases(tree, tier0);
        RunLengthCases(tier0);
        TestModuleFactories(tree);
        TestPlayerFactory(argv[3]);
        // Fills this program's own registry, which the one before wants empty.
        TestRegistry();
        RunInterfaceCases(tree);
        TestDemandLoader(tree);
        // Out of the tree, so that it can go.
        SetCurrentDirectoryA(Expand("%E").c_str());
    }
    return ExpectSummary();
}
