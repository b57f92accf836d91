// Creation and collection of player objects, and the checks every method
// starts with.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "address_margin.h"
#include "filter_classes.h"
#include "graph.h"
#include "module_entry.h"
#include "surface.h"
#include "trace.h"
#include "velmora.h"

extern IVguiSurface* g_surface;

namespace {

// What a player object's userdata carries: a handle that New never gives
// twice, not the record's address. A script can keep an object past its
// collector (by calling __gc itself, or through an object resurrected by
// another finalizer), and the allocator reuses addresses: a stale object must
// never reach the record of a newer one.
using PlayerHandle = uintptr_t;

struct LivePlayer {
    PlayerHandle handle;
    Velmora* record;
};

// The players New made and __gc has not yet freed. Used on the scripting
// thread only. Few players live at once; a list is enough.
std::vector<LivePlayer> g_livePlayers;
PlayerHandle g_lastHandle = 0;

// The grabber calls BufferCB (not SampleCB): the mode SetCallback names 1.
constexpr long kGrabberBufferCallback = 1;
// The one argument CreateTexture takes.
constexpr int kSurfaceTextureKind = 1;

template <typename T>
void ReleaseInterface(T*& pointer)
{
    if (pointer) {
        pointer->Release();
        pointer = nullptr;
    }
}

void ReleaseInterfaces(Velmora* record)
{
    ReleaseInterface(record->sampleGrabber);
    ReleaseInterface(record->grabberFilter);
    ReleaseInterface(record->nullRenderer);
    ReleaseInterface(record->basicAudio);
    ReleaseInterface(record->basicVideo);
    ReleaseInterface(record->videoWindow);
    ReleaseInterface(record->mediaSeeking);
    ReleaseInterface(record->mediaControl);
    ReleaseInterface(record->graphBuilder);
}

// Steps 2 to 6 of creation; the message of the first step that fails, or null.
const char* CreateGraph(Velmora* record)
{
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&record->graphBuilder))))
        return "Velmora: Cannot create the graph builder.\n";
    if (FAILED(
            record->graphBuilder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&record->mediaControl))))
        return "Velmora: Cannot retreive the IMediaControl interface.\n";
    if (FAILED(
            record->graphBuilder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&record->mediaSeeking))))
        return "Velmora: Cannot retreive the IMediaSeeking interface.\n";
    if (FAILED(record->graphBuilder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&record->basicAudio))))
        return "Velmora: Cannot retreive the IBasicAudio interface.\n";
    if (FAILED(CoCreateInstance(kSampleGrabberClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&record->grabberFilter))))
        return "Velmora: Cannot create the sample grabber filter.\n";
    if (FAILED(record->grabberFilter->QueryInterface(IID_ISampleGrabber,
                                                     reinterpret_cast<void**>(&record->sampleGrabber))))
        return "Velmora: Cannot retreive the ISampleGrabber interface.\n";
    if (FAILED(CoCreateInstance(kNullRendererClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&record->nullRenderer))))
        return "Velmora: Cannot create the null renderer filter.\n";
    if (FAILED(record->graphBuilder->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&record->videoWindow))))
        return "Velmora: Cannot retreive the IVideoWindow interface.\n";
    if (FAILED(record->graphBuilder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&record->basicVideo))))
        return "Velmora: Cannot retreive the IBasicVideo interface.\n";
    return nullptr;
}

// 24-bit RGB video with a VIDEOINFOHEADER: frames arrive as bottom-up BGR.
void SetUpGrabber(Velmora* record)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    Traced(record->sampleGrabber->SetMediaType(&type), "SetMediaType");
    Traced(record->sampleGrabber->SetBufferSamples(FALSE), "SetBufferSamples");
    Traced(record->sampleGrabber->SetOneShot(FALSE), "SetOneShot");

    record->sampleCallback.SetOwnerLock(&record->frameLock);
    record->sampleCallback.SetOwner(record);
    Traced(record->sampleGrabber->SetCallback(&record->sampleCallback, kGrabberBufferCallback), "SetCallback");
}

PlayerHandle Track(Velmora* record)
{
    // Skips 0 and, after 2^32 players, any handle still in use.
    auto inUse = [](PlayerHandle handle) {
        for (const LivePlayer& live : g_livePlayers)
            if (live.handle == handle) return true;
        return false;
    };
    do g_lastHandle++;
    while (g_lastHandle == 0 || inUse(g_lastHandle));
    g_livePlayers.push_back({g_lastHandle, record});
    return g_lastHandle;
}

void Forget(const Velmora* record)
{
    for (size_t i = 0; i < g_livePlayers.size(); i++) {
        if (g_livePlayers[i].record == record) {
            g_livePlayers[i] = g_livePlayers.back();
            g_livePlayers.pop_back();
            return;
        }
    }
}

// The live record behind a userdata's handle, or null.
Velmora* RecordOf(void* userData)
{
    const auto handle = reinterpret_cast<PlayerHandle>(userData);
    for (const LivePlayer& live : g_livePlayers)
        if (live.handle == handle) return live.record;
    return nullptr;
}

}  // namespace

Velmora* CheckedRecord(LuaState state, std::initializer_list<int> argumentTypes)
{
    if (HostOf(state)->ArgType(1) != VELMORA_TYPE_ID) {
        HostOf(state)->RaiseScriptError(HostOf(state)->TypeErrorMessage(VELMORA_TYPE_ID), 1);
        return nullptr;
    }
    int position = 2;
    for (int code : argumentTypes) {
        if (HostOf(state)->ArgType(position) != code) {
            HostOf(state)->RaiseScriptError(HostOf(state)->TypeErrorMessage(code), position);
            return nullptr;
        }
        position++;
    }
    Velmora* record = RecordOf(HostOf(state)->ArgUserData(1));
    if (!record || !record->graphBuilder || !record->basicAudio || !record->mediaControl || !record->mediaSeeking ||
        !record->sampleGrabber) {
        HostOf(state)->PrintMessage("Velmora: Invalid Velmora structure.\n");
        return nullptr;
    }
    return record;
}

// Frees a record and what it owns. The grabber may outlive the record in
// DirectShow's hands: its callback is taken back first, and a frame still
// being converted is waited out.
void FreeRecord(Velmora* record)
{
    if (record->sampleGrabber)
        Traced(record->sampleGrabber->SetCallback(nullptr, kGrabberBufferCallback), "SetCallback(null)");
    {
        CLockGuard lock(&record->frameLock);
        record->sampleCallback.SetOwner(nullptr);
        free(record->frameBuffer);
        record->frameBuffer = nullptr;
    }
    ReleaseInterfaces(record);
    delete record;
}

int VelmoraNew(LuaState state)
{
    // A player without the class's metatable would have no methods and no
    // collector, and its graph would live for ever.
    ILuaHostObject* metatable =
        g_classRegistered ? HostOf(state)->FindMetaTable(VELMORA_CLASS_NAME, VELMORA_TYPE_ID) : nullptr;
    if (!metatable) {
        HostOf(state)->PrintMessage("Velmora: Cannot find the Velmora metatable.\n");
        return 0;
    }
    // Wine hangs for good when a graph can no longer make its threads.
    if (!RoomForAGraph()) {
        HostOf(state)->PrintMessage("Velmora: Not enough address space left for another player.\n");
        return 0;
    }
    auto* record = new (std::nothrow) Velmora();
    if (!record) {
        HostOf(state)->PrintMessage("Velmora: Cannot allocate the player.\n");
        return 0;
    }
    // Cleared, so that a texture drawn before the first frame is transparent.
    record->frameBuffer = static_cast<uint8_t*>(calloc(1, kFrameBufferBytes));
    if (!record->frameBuffer) {
        HostOf(state)->PrintMessage("Velmora: Cannot allocate the frame buffer.\n");
        FreeRecord(record);
        return 0;
    }
    if (const char* failure = CreateGraph(record)) {
        HostOf(state)->PrintMessage(failure);
        FreeRecord(record);
        return 0;
    }
    SetUpGrabber(record);

    // Last, since a texture cannot be given back. Without the drawing surface
    // the player still plays; RenderVideo then draws nothing.
    if (g_surface) record->textureId = g_surface->CreateTexture(kSurfaceTextureKind);

    HostOf(state)->PushTypedUserData(metatable, reinterpret_cast<void*>(Track(record)));
    return 1;
}

int VelmoraCollect(LuaState state)
{
    if (HostOf(state)->ArgType(1) != VELMORA_TYPE_ID) {
        HostOf(state)->RaiseScriptError(HostOf(state)->TypeErrorMessage(VELMORA_TYPE_ID), 1);
        return 0;
    }
    Velmora* record = RecordOf(HostOf(state)->ArgUserData(1));
    if (!record) {
        HostOf(state)->PrintMessage("Velmora: Velmora structure is NULL.\n");
        return 0;
    }

    if (record->mediaControl && FAILED(record->mediaControl->Stop()))
        HostOf(state)->PrintMessage("Velmora: Failed to stop rendering the graph.\n");
    if (record->graphBuilder) EmptyGraph(record->graphBuilder);
    Forget(record);
    FreeRecord(record);
    return 0;
}
