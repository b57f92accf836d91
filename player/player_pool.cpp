#include "player_pool.h"

#include <new>
#include <utility>
#include <vector>

#include "platform/trace.h"

namespace {

// As many players as a script is likely to have had at once, so that a wall
// of players made and dropped again and again keeps nothing. An idle graph
// holds about 5 handles and 0.3 MiB; past this room a graph is let go of,
// and Wine keeps its event.
constexpr size_t kPooledGraphs = 64;

// Graphs are pooled and taken by the players' workers; textures only by the
// scripting thread.
SRWLOCK g_lock = SRWLOCK_INIT;
std::vector<PlayerGraph> g_graphs;
bool g_open = false;
std::vector<int32_t> g_textures;

// The state a new graph has, which the last player's file changed: no event
// queued, the graph's own handling of the end, normal rate, and the default
// clock, which no frame has been timed by.
void ResetGraph(PlayerGraph* graph)
{
    ComPtr<IMediaEvent> events;
    // By its IID: mingw's headers give IMediaEvent no __uuidof.
    if (SUCCEEDED(
            graph->graphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf())))) {
        long code = 0;
        LONG_PTR first = 0, second = 0;
        while (events->GetEvent(&code, &first, &second, 0) == S_OK) events->FreeEventParams(code, first, second);
        Traced(events->RestoreDefaultHandling(EC_COMPLETE), "RestoreDefaultHandling of a pooled graph");
    }
    Traced(graph->mediaSeeking->SetRate(1.0), "SetRate of a pooled graph");
    Traced(graph->graphBuilder->SetDefaultSyncSource(), "SetDefaultSyncSource of a pooled graph");
    // The thread that timed the last file's frames ends with its clock.
    graph->clock.Reset();
}

}  // namespace

bool TakePooledGraph(PlayerGraph* graph)
{
    AcquireSRWLockExclusive(&g_lock);
    const bool any = !g_graphs.empty();
    if (any) {
        *graph = std::move(g_graphs.back());
        g_graphs.pop_back();
    }
    ReleaseSRWLockExclusive(&g_lock);
    return any;
}

// A graph that finds no room is let go of outside the lock, as without a pool.
void PoolGraph(PlayerGraph* graph)
{
    PlayerGraph taken = std::move(*graph);
    if (!taken.graphBuilder) return;
    ResetGraph(&taken);
    AcquireSRWLockExclusive(&g_lock);
    if (g_open && g_graphs.size() < kPooledGraphs) {
        try {
            g_graphs.push_back(std::move(taken));
        } catch (const std::bad_alloc&) {
            // Let go of.
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
}

bool TakeFreeTexture(int32_t* textureId)
{
    if (g_textures.empty()) return false;
    *textureId = g_textures.back();
    g_textures.pop_back();
    return true;
}

void FreeTexture(int32_t textureId)
{
    try {
        g_textures.push_back(textureId);
    } catch (const std::bad_alloc&) {
        // The texture stays unused, as without a pool.
    }
}

void OpenPool()
{
    AcquireSRWLockExclusive(&g_lock);
    g_open = true;
    ReleaseSRWLockExclusive(&g_lock);
}

void ClosePool()
{
    AcquireSRWLockExclusive(&g_lock);
    g_open = false;
    std::vector<PlayerGraph> graphs = std::move(g_graphs);
    g_graphs.clear();
    ReleaseSRWLockExclusive(&g_lock);
}
