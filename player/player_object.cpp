// Creation and collection of player objects, and the checks every method
// starts with.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "graph_worker.h"
#include "module_entry.h"
#include "platform/address_margin.h"
#include "player_pool.h"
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
    std::unique_ptr<Player> player;  // null when New made the object and then failed
};

// The objects New made and __gc has not yet collected. Used on the scripting
// thread only. Few players live at once; a list is enough.
std::vector<LivePlayer> g_livePlayers;
PlayerHandle g_lastHandle = 0;

// The one argument CreateTexture takes.
constexpr int kSurfaceTextureKind = 1;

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
    *live = std::move(g_livePlayers.back());
    g_livePlayers.pop_back();
}

// The live player behind a userdata's handle, or null.
Player* PlayerOf(void* userData)
{
    LivePlayer* live = Find(reinterpret_cast<PlayerHandle>(userData));
    return live ? live->player.get() : nullptr;
}

// A player with its worker, whose graph is made, and its texture; null,
// with the message of the step that failed, when it cannot be made. Calls
// the host for nothing.
std::unique_ptr<Player> MakePlayer(const char** failure)
{
    std::unique_ptr<Player> player(new (std::nothrow) Player());
    if (player) player->worker = GraphWorker::Start(0, 0, 0);
    if (!player || !player->worker) {
        *failure = "Velmora: Cannot allocate the player.\n";
        return nullptr;
    }
    *failure = player->worker->AwaitGraph(kCommandBoundMs);
    if (*failure) {
        player->worker->Close(true);
        return nullptr;
    }
    // Last, since a texture cannot be given back: a collected player's, else
    // a new one. Without the drawing surface the player still plays;
    // RenderVideo then draws nothing.
    if (!g_surface) return player;
    if (TakeFreeTexture(&player->textureId))
        // The last player's picture is not this one's: cleared, as the
        // buffer is, it shows nothing.
        g_surface->UploadTextureRGBA(player->textureId, player->worker->Frame()->frameBuffer.get(), kTextureSide,
                                     kTextureSide, 0, 1);
    else
        player->textureId = g_surface->CreateTexture(kSurfaceTextureKind);
    return player;
}

}  // namespace

Player* ValidPlayer(LuaState state, void* object)
{
    Player* player = PlayerOf(object);
    if (!player) {
        HostOf(state)->PrintMessage("Velmora: Invalid Velmora structure.\n");
        return nullptr;
    }
    return player;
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
    if (!GraphWorker::RoomForAGraphOnceClosed(GraphStep::kNew)) {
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
    std::unique_ptr<Player> player = MakePlayer(&failure);
    if (!player) {
        HostOf(state)->PrintMessage(failure);
        return 0;
    }
    Find(handle)->player = std::move(player);
    return 1;
}

// Returns at once: the worker stops, empties and pools the graph on its own
// thread, and the next call of any player prints a Stop that failed there.
int VelmoraCollect(LuaState state)
{
    if (!CheckArgs<PlayerArg>(state)) return 0;
    LivePlayer* live = Find(reinterpret_cast<PlayerHandle>(PlayerArg::Get(state, 1)));
    if (!live) {
        HostOf(state)->PrintMessage("Velmora: Velmora structure is NULL.\n");
        return 0;
    }
    const std::unique_ptr<Player> player = std::move(live->player);
    Forget(live);
    if (!player) return 0;
    player->worker->Close(false);
    if (g_surface) FreeTexture(player->textureId);
    return 0;
}
