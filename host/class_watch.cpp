#include "com_ptr.h"
#include "class_watch.h"

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <algorithm>

#include "com_object.h"
#include "filter_classes.h"
#include "inner_forwarding.h"
#include "lock.h"
#include "proc_address.h"
#include "watched_builder.h"

namespace {

typedef HRESULT(WINAPI* GetClassObjectFn)(REFCLSID, REFIID, void**);

struct WatchedClass {
    const char* name;
    const CLSID* clsid;
    const char* dll;
};

const WatchedClass kClasses[] = {
    {"FilterGraph", &CLSID_FilterGraph, "quartz.dll"},
    {"SampleGrabber", &kSampleGrabberClass, "qedit.dll"},
    {"NullRenderer", &kNullRendererClass, "qedit.dll"},
};

struct NamedInterface {
    const char* name;
    const IID* iid;
};

const NamedInterface kInterfaces[] = {
    {"IMediaControl", &IID_IMediaControl}, {"IMediaSeeking", &IID_IMediaSeeking},
    {"IBasicAudio", &IID_IBasicAudio},     {"IVideoWindow", &IID_IVideoWindow},
    {"IBasicVideo", &IID_IBasicVideo},     {"ISampleGrabber", &IID_ISampleGrabber},
};

class COuter;

// The live graphs. An outer leaves the list in its last Release, which runs
// on whichever thread lets the graph go (DirectShow's own, too), while the
// scripting thread reads the list: both only under GraphsLock(). Neither is
// ever destroyed, as a graph may go while the process ends.
std::vector<COuter*>& Graphs()
{
    static auto* graphs = new std::vector<COuter*>;
    return *graphs;
}

CLock& GraphsLock()
{
    static auto* lock = new CLock;
    return *lock;
}

const IID* g_refusedInterface = nullptr;

// Set on the scripting thread, read on the threads that drive graphs.
volatile LONG g_failStops = 0;

// The graph's IMediaControl as the module gets it: every call goes to the
// real graph's own, but Stop fails, stopping nothing, while stops are failed.
class CWatchedControl final : public CInnerForwarding<IMediaControl, &IID_IMediaControl> {
public:
    explicit CWatchedControl(IUnknown* outer) : CInnerForwarding(outer) {}

    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return Real()->GetTypeInfoCount(count); }

    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return Real()->GetTypeInfo(index, locale, info);
    }

    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return Real()->GetIDsOfNames(iid, names, count, locale, ids);
    }

    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override
    {
        return Real()->Invoke(id, iid, locale, flags, parameters, result, exception, argumentError);
    }

    STDMETHODIMP Run() override { return Real()->Run(); }

    STDMETHODIMP Pause() override { return Real()->Pause(); }

    STDMETHODIMP Stop() override { return InterlockedCompareExchange(&g_failStops, 0, 0) ? E_FAIL : Real()->Stop(); }

    STDMETHODIMP StopWhenReady() override { return Real()->StopWhenReady(); }

    STDMETHODIMP GetState(LONG timeout, OAFilterState* state) override { return Real()->GetState(timeout, state); }

    STDMETHODIMP RenderFile(BSTR name) override { return Real()->RenderFile(name); }

    STDMETHODIMP AddSourceFilter(BSTR name, IDispatch** filter) override
    {
        return Real()->AddSourceFilter(name, filter);
    }

    STDMETHODIMP get_FilterCollection(IDispatch** filters) override { return Real()->get_FilterCollection(filters); }

    STDMETHODIMP get_RegFilterCollection(IDispatch** filters) override
    {
        return Real()->get_RegFilterCollection(filters);
    }
};

// Outers of every class alive now; changed on whichever thread makes or
// frees one.
LONG g_liveOuters = 0;

// Aggregates one real object; its reference count is what others hold.
class COuter final : public IUnknown {
public:
    explicit COuter(bool isGraph) : isGraph_(isGraph), control_(this), builder_(this)
    {
        InterlockedIncrement(&g_liveOuters);
        if (!isGraph_) return;
        CLockGuard locked(&GraphsLock());
        Graphs().push_back(this);
    }

    HRESULT Aggregate(IClassFactory* real)
    {
        const HRESULT result =
            real->CreateInstance(this, IID_IUnknown, reinterpret_cast<void**>(inner_.GetAddressOf()));
        control_.SetInner(inner_.Get());
        builder_.SetInner(inner_.Get());
        return result;
    }

    IUnknown* Inner() const { return inner_.Get(); }

    CWatchedBuilder& Builder() { return builder_; }

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (g_refusedInterface && IsEqualIID(iid, *g_refusedInterface)) return E_NOINTERFACE;
        if (isGraph_ && inner_ && IsEqualIID(iid, IID_IMediaControl)) {
            *object = static_cast<IMediaControl*>(&control_);
            AddRef();
            return S_OK;
        }
        if (isGraph_ && inner_ && (IsEqualIID(iid, IID_IGraphBuilder) || IsEqualIID(iid, IID_IFilterGraph))) {
            *object = static_cast<IGraphBuilder*>(&builder_);
            AddRef();
            return S_OK;
        }
        return inner_ ? inner_->QueryInterface(iid, object) : E_NOINTERFACE;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

    STDMETHODIMP_(ULONG) Release() override
    {
        LONG left;
        if (isGraph_) {
            // A graph leaves the list in the same step as its last reference,
            // so that WatchedGraphs never takes one on a graph that is going.
            CLockGuard locked(&GraphsLock());
            left = InterlockedDecrement(&references_);
            if (left == 0) {
                std::vector<COuter*>& graphs = Graphs();
                graphs.erase(std::remove(graphs.begin(), graphs.end(), this), graphs.end());
            }
        } else {
            left = InterlockedDecrement(&references_);
        }
        if (left == 0) {
            // Guards against the inner object's own AddRef/Release pairs while it goes.
            references_ = 1;
            inner_.Reset();
            InterlockedDecrement(&g_liveOuters);
            delete this;
        }
        return static_cast<ULONG>(left);
    }

private:
    LONG references_ = 1;
    bool isGraph_;
    // The inner object's own IUnknown, which COM aggregation hands its outer.
    ComPtr<IUnknown> inner_;
    CWatchedControl control_;
    CWatchedBuilder builder_;
};

// Made with one reference, its maker's; COM's registration holds another
// until it is revoked. The last Release frees it and its real factory.
class CWatchFactory final : public CComObject<IClassFactory, IID_IClassFactory> {
public:
    CWatchFactory(ComPtr<IClassFactory> real, bool refused, bool isGraph)
        : real_(std::move(real)), refused_(refused), isGraph_(isGraph)
    {
    }

    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        *object = nullptr;
        if (refused_) return REGDB_E_CLASSNOTREG;
        if (outer) return CLASS_E_NOAGGREGATION;
        COuter* wrapper = new COuter(isGraph_);
        HRESULT result = wrapper->Aggregate(real_.Get());
        if (SUCCEEDED(result)) result = wrapper->QueryInterface(iid, object);
        wrapper->Release();
        return result;
    }

    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    ComPtr<IClassFactory> real_;
    bool refused_;
    bool isGraph_;
};

// One per class registered on the calling thread; revoking one releases its
// factory.
std::vector<DWORD> g_cookies;

// The factories, registered again in the multithreaded apartment, where a
// module may make its graphs on threads of its own: a registration holds in
// its apartment only. A thread of the host's stays in that apartment, and so
// keeps it, until watching stops.
struct MtaRegistrar {
    std::vector<std::pair<const CLSID*, ComPtr<IClassFactory>>> factories;
    HANDLE registered = nullptr;
    HANDLE stop = nullptr;
    HANDLE thread = nullptr;
    bool failed = false;
};

MtaRegistrar g_mta;

DWORD WINAPI RegisterInMta(void*)
{
    std::vector<DWORD> cookies;
    const bool entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    for (const auto& entry : g_mta.factories) {
        DWORD cookie = 0;
        if (!entered || FAILED(CoRegisterClassObject(*entry.first, entry.second.Get(), CLSCTX_INPROC_SERVER,
                                                     REGCLS_MULTIPLEUSE, &cookie)))
            g_mta.failed = true;
        else
            cookies.push_back(cookie);
    }
    // COM holds the factories now: nothing of DirectShow's is left for the
    // host's own exit to let go of.
    g_mta.factories.clear();
    SetEvent(g_mta.registered);
    WaitForSingleObject(g_mta.stop, INFINITE);
    for (DWORD cookie : cookies) CoRevokeClassObject(cookie);
    if (entered) CoUninitialize();
    return 0;
}

bool StartMtaRegistrar()
{
    g_mta.registered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_mta.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_mta.thread =
        g_mta.registered && g_mta.stop ? CreateThread(nullptr, 0, RegisterInMta, nullptr, 0, nullptr) : nullptr;
    if (!g_mta.thread) return false;
    WaitForSingleObject(g_mta.registered, INFINITE);
    return !g_mta.failed;
}

void StopMtaRegistrar()
{
    if (g_mta.thread) {
        SetEvent(g_mta.stop);
        WaitForSingleObject(g_mta.thread, INFINITE);
        CloseHandle(g_mta.thread);
    }
    if (g_mta.registered) CloseHandle(g_mta.registered);
    if (g_mta.stop) CloseHandle(g_mta.stop);
    g_mta = MtaRegistrar();
}

}  // namespace

bool StartWatching(const WatchSettings& settings, std::string& problem)
{
    if (!settings.refusedInterface.empty()) {
        for (const NamedInterface& named : kInterfaces)
            if (settings.refusedInterface == named.name) g_refusedInterface = named.iid;
        if (!g_refusedInterface) {
            problem = "unknown interface " + settings.refusedInterface;
            return false;
        }
    }
    bool knownClass = settings.refusedClass.empty();
    for (const WatchedClass& watched : kClasses) {
        // Loaded for good, not owned: objects its factory made may outlive
        // the watch.
        HMODULE dll = LoadLibraryA(watched.dll);
        auto getClassObject = dll ? ProcAddress<GetClassObjectFn>(dll, "DllGetClassObject") : nullptr;
        ComPtr<IClassFactory> real;
        if (!getClassObject ||
            FAILED(getClassObject(*watched.clsid, IID_IClassFactory, reinterpret_cast<void**>(real.GetAddressOf())))) {
            problem = std::string("no class object for ") + watched.name + " in " + watched.dll;
            StopWatching();
            return false;
        }
        const bool refused = settings.refusedClass == watched.name;
        knownClass = knownClass || refused;
        // The reference the factory is made with.
        const ComPtr<IClassFactory> factory =
            Adopt<IClassFactory>(new CWatchFactory(std::move(real), refused, watched.clsid == &CLSID_FilterGraph));
        DWORD cookie = 0;
        if (FAILED(CoRegisterClassObject(*watched.clsid, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                         &cookie))) {
            problem = std::string("cannot register ") + watched.name;
            StopWatching();
            return false;
        }
        g_cookies.push_back(cookie);
        g_mta.factories.emplace_back(watched.clsid, factory);
    }
    if (!knownClass) {
        problem = "unknown class " + settings.refusedClass;
        StopWatching();
        return false;
    }
    if (!StartMtaRegistrar()) {
        problem = "cannot register the classes in the multithreaded apartment";
        StopWatching();
        return false;
    }
    return true;
}

void StopWatching()
{
    StopMtaRegistrar();
    for (DWORD cookie : g_cookies) CoRevokeClassObject(cookie);
    g_cookies.clear();
}

int WatchedObjects()
{
    return static_cast<int>(InterlockedCompareExchange(&g_liveOuters, 0, 0));
}

void FailStops(bool fail)
{
    InterlockedExchange(&g_failStops, fail ? 1 : 0);
}

std::vector<LiveGraph> LiveGraphs()
{
    // References taken under the lock keep each graph alive while it is used
    // outside it: a filter graph's own calls may wait for DirectShow's
    // threads, which may be releasing another graph.
    std::vector<std::pair<ComPtr<IUnknown>, COuter*>> outers;
    {
        CLockGuard locked(&GraphsLock());
        for (COuter* outer : Graphs()) outers.emplace_back(outer, outer);
    }
    std::vector<LiveGraph> live;
    for (const auto& [reference, outer] : outers) {
        LiveGraph graph;
        if (!outer->Inner()) {
            live.push_back(graph);
            continue;
        }
        if (!outer->Builder().LockFilters(200)) {
            graph.busy = true;
            live.push_back(graph);
            continue;
        }
        ComPtr<IFilterGraph> real;
        ComPtr<IEnumFilters> filters;
        if (SUCCEEDED(
                outer->Inner()->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(real.GetAddressOf()))) &&
            SUCCEEDED(real->EnumFilters(&filters))) {
            ComPtr<IBaseFilter> filter;
            while (filters->Next(1, filter.ReleaseAndGetAddressOf(), nullptr) == S_OK) graph.filters.push_back(filter);
        }
        outer->Builder().UnlockFilters();
        live.push_back(graph);
    }
    return live;
}

std::vector<std::vector<std::string>> WatchedGraphs()
{
    std::vector<std::vector<std::string>> graphs;
    for (const LiveGraph& graph : LiveGraphs()) {
        std::vector<std::string> names;
        if (graph.busy) names.push_back("(a call that adds filters, in progress)");
        for (const ComPtr<IBaseFilter>& filter : graph.filters) {
            FILTER_INFO info = {};
            if (FAILED(filter->QueryFilterInfo(&info))) continue;
            // The filter's reference on its graph, which FILTER_INFO hands over.
            const ComPtr<IFilterGraph> infoGraph = Adopt(info.pGraph);
            // A UTF-16 unit takes at most 3 bytes in UTF-8.
            char name[MAX_FILTER_NAME * 3];
            WideCharToMultiByte(CP_UTF8, 0, info.achName, -1, name, sizeof(name), nullptr, nullptr);
            names.push_back(name);
        }
        graphs.push_back(names);
    }
    return graphs;
}
