// Creation and collection of player objects, and the checks every method
// starts with.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "filter_classes.h"
#include "graph/graph.h"
#include "module_entry.h"
#include "platform/address_margin.h"
#include "platform/trace.h"
#include "player_pool.h"
#include "sample_callback.h"
#include "surface.h"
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
    Velmora* record;  // null when New made the object and then failed
};

// The objects New made and __gc has not yet collected. Used on the scripting
// thread only. Few players live at once; a list is enough.
std::vector<LivePlayer> g_livePlayers;
PlayerHandle g_lastHandle = 0;

// The grabber calls BufferCB (not SampleCB): the mode SetCallback names 1.
constexpr long kGrabberBufferCallback = 1;
// The one argument CreateTexture takes.
constexpr int kSurfaceTextureKind = 1;

// Makes the graph and its filters and takes the interfaces the player uses:
// the message of the first step that fails, or null.
const char* CreateGraph(Velmora* record)
{
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(record->graphBuilder.GetAddressOf()))))
        return "Velmora: Cannot create the graph builder.\n";
    if (FAILED(record->graphBuilder->QueryInterface(IID_IMediaControl,
                                                    reinterpret_cast<void**>(record->mediaControl.GetAddressOf()))))
        return "Velmora: Cannot retreive the IMediaControl interface.\n";
    if (FAILED(record->graphBuilder->QueryInterface(IID_IMediaSeeking,
                                                    reinterpret_cast<void**>(record->mediaSeeking.GetAddressOf()))))
        return "Velmora: Cannot retreive the IMediaSeeking interface.\n";
    if (FAILED(record->graphBuilder->QueryInterface(IID_IBasicAudio,
                                                    reinterpret_cast<void**>(record->basicAudio.GetAddressOf()))))
        return "Velmora: Cannot retreive the IBasicAudio interface.\n";
    if (FAILED(CoCreateInstance(kSampleGrabberClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(record->grabberFilter.GetAddressOf()))))
        return "Velmora: Cannot create the sample grabber filter.\n";
    if (FAILED(record->grabberFilter->QueryInterface(IID_ISampleGrabber,
                                                     reinterpret_cast<void**>(record->sampleGrabber.GetAddressOf()))))
        return "Velmora: Cannot retreive the ISampleGrabber interface.\n";
    if (FAILED(CoCreateInstance(kNullRendererClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(record->nullRenderer.GetAddressOf()))))
        return "Velmora: Cannot create the null renderer filter.\n";
    // Asked only to know the graph has them: no method uses them.
    ComPtr<IVideoWindow> videoWindow;
    if (FAILED(record->graphBuilder->QueryInterface(IID_IVideoWindow,
                                                    reinterpret_cast<void**>(videoWindow.GetAddressOf()))))
        return "Velmora: Cannot retreive the IVideoWindow interface.\n";
    ComPtr<IBasicVideo> basicVideo;
    if (FAILED(
            record->graphBuilder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(basicVideo.GetAddressOf()))))
        return "Velmora: Cannot retreive the IBasicVideo interface.\n";
    return nullptr;
}

// 24-bit RGB video with a VIDEOINFOHEADER: frames arrive as bottom-up BGR.
// The grabber keeps its own reference on the callback; without a callback
// (no memory for it) the player plays and shows no frame.
void SetUpGrabber(Velmora* record)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    Traced(record->sampleGrabber->SetMediaType(&type), "SetMediaType");
    Traced(record->sampleGrabber->SetBufferSamples(FALSE), "SetBufferSamples");
    Traced(record->sampleGrabber->SetOneShot(FALSE), "SetOneShot");

    const ComPtr<CSampleCallback> callback = Adopt(new (std::nothrow) CSampleCallback(record->frame));
    if (callback) Traced(record->sampleGrabber->SetCallback(callback.Get(), kGrabberBufferCallback), "SetCallback");
}

LivePlayer* Find(PlayerHandle handle)
{
    for (LivePlayer& live : g_livePlayers)
        if (live.handle == handle) return &live;
    return nullptr;
}

// Skips 0 and, after 2^32 players, any handle still in use.
PlayerHandle NewHandle()
{
    do g_lastHandle++;
    while (g_lastHandle == 0 || Find(g_lastHandle));
    return g_lastHandle;
}

// Lists an object that has no record yet; false when memory is short.
bool Track(PlayerHandle handle)
{
    try {
        g_livePlayers.push_back({handle, nullptr});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void Forget(LivePlayer* live)
{
    *live = g_livePlayers.back();
    g_livePlayers.pop_back();
}

// The live record behind a userdata's handle, or null.
Velmora* RecordOf(void* userData)
{
    LivePlayer* live = Find(reinterpret_cast<PlayerHandle>(userData));
    return live ? live->record : nullptr;
}

// Frees a record and what it owns; its members let go of the interfaces in
// their order. The callback stays with the grabber, which may outlive the
// record in DirectShow's hands and still be calling it: taken back, a call
// on its way would go through null (Wine's grabber reads its callback
// pointer twice, without a lock). Emptied of its buffer, the frame state the
// callback keeps makes it skip every frame from then on.
void FreeRecord(Velmora* record)
{
    if (record->frame) {
        CLockGuard lock(&record->frame->frameLock);
        record->frame->frameBuffer.reset();
    }
    delete record;
}

// A player with its graph, grabber and texture; null, with the message of the
// step that failed, when it cannot be made. Calls the host for nothing.
Velmora* MakeRecord(const char** failure)
{
    auto* record = new (std::nothrow) Velmora();
    if (!record) {
        *failure = "Velmora: Cannot allocate the player.\n";
        return nullptr;
    }
    try {
        record->frame = std::make_shared<FrameState>();
    } catch (const std::bad_alloc&) {
        FreeRecord(record);
        *failure = "Velmora: Cannot allocate the player.\n";
        return nullptr;
    }
    // Cleared, so that a texture drawn before the first frame is transparent.
    record->frame->frameBuffer.reset(new (std::nothrow) uint8_t[kFrameBufferBytes]());
    *failure = !record->frame->frameBuffer ? "Velmora: Cannot allocate the frame buffer.\n"
               : TakePooledGraph(record)   ? nullptr
                                           : CreateGraph(record);
    if (*failure) {
        FreeRecord(record);
        return nullptr;
    }
    SetUpGrabber(record);
    // Last, since a texture cannot be given back: a collected player's, else
    // a new one. Without the drawing surface the player still plays;
    // RenderVideo then draws nothing.
    if (!g_surface) return record;
    if (TakeFreeTexture(&record->textureId))
        // The last player's picture is not this one's: cleared, as the
        // buffer is, it shows nothing.
        g_surface->UploadTextureRGBA(record->textureId, record->frame->frameBuffer.get(), kTextureSide, kTextureSide, 0,
                                     1);
    else
        record->textureId = g_surface->CreateTexture(kSurfaceTextureKind);
    return record;
}

}  // namespace

Velmora* ValidRecord(LuaState state, void* player)
{
    Velmora* record = RecordOf(player);
    if (!record || !record->graphBuilder || !record->basicAudio || !record->mediaControl || !record->mediaSeeking ||
        !record->sampleGrabber) {
        HostOf(state)->PrintMessage("Velmora: Invalid Velmora structure.\n");
        return nullptr;
    }
    return record;
}

// Any host call can raise a Lua error and leave this function at once (an
// allocation can run a finalizer that raises): the object is made first,
// while no part of the player exists, and every message comes after what it
// reports is freed or owned by the object.
int VelmoraNew(LuaState state)
{
    ILuaHostObject* metatable =
        g_classRegistered ? HostOf(state)->FindMetaTable(VELMORA_CLASS_NAME, VELMORA_TYPE_ID) : nullptr;
    if (!metatable) {
        HostOf(state)->PrintMessage("Velmora: Cannot find the Velmora metatable.\n");
        return 0;
    }
    // Wine hangs for good when a graph can no longer make its threads.
    if (!RoomForAGraph(GraphStep::kNew)) {
        HostOf(state)->PrintMessage("Velmora: Not enough address space left for another player.\n");
        return 0;
    }
    const PlayerHandle handle = NewHandle();
    HostOf(state)->PushTypedUserData(metatable, reinterpret_cast<void*>(handle));
    // A table that a script put in the class's place has not the player's
    // type: a player there would have no methods and no collector, and its
    // graph would live for ever.
    if (HostOf(state)->ArgType(-1) != PlayerArg::kCode) {
        HostOf(state)->PrintMessage("Velmora: Cannot find the Velmora metatable.\n");
        return 0;
    }
    if (!Track(handle)) {
        HostOf(state)->PrintMessage("Velmora: Cannot allocate the player.\n");
        return 0;
    }
    // The object is left to the collector, which forgets its handle.
    const char* failure = nullptr;
    Velmora* record = MakeRecord(&failure);
    if (!record) {
        HostOf(state)->PrintMessage(failure);
        return 0;
    }
    Find(handle)->record = record;
    return 1;
}

// The player is freed before the collector says anything.
int VelmoraCollect(LuaState state)
{
    if (!CheckArgs<PlayerArg>(state)) return 0;
    LivePlayer* live = Find(reinterpret_cast<PlayerHandle>(PlayerArg::Get(state, 1)));
    if (!live) {
        HostOf(state)->PrintMessage("Velmora: Velmora structure is NULL.\n");
        return 0;
    }
    Velmora* record = live->record;
    Forget(live);
    if (!record) return 0;

    // A graph that would not stop is left whole to its own last release,
    // which stops it: Wine refuses to take filters out of a running graph,
    // but only after it took the clock from them, and a renderer waiting on
    // that clock then calls through null.
    const bool stopped = !record->mediaControl || SUCCEEDED(record->mediaControl->Stop());
    if (stopped && record->graphBuilder) {
        static_cast<void>(EmptyGraph(record->graphBuilder.Get()));
        PoolGraph(record);
    }
    if (g_surface) FreeTexture(record->textureId);
    FreeRecord(record);
    if (!stopped) HostOf(state)->PrintMessage("Velmora: Failed to stop rendering the graph.\n");
    return 0;
}
