// The player record behind every Velmora object, and what its methods share.
#pragma once

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "com_ptr.h"
#include "file_facts.h"
#include "frame_state.h"
#include "graph_report.h"
#include "host_interface.h"
#include "script_args.h"

#define VELMORA_TYPE_ID 1540
#define VELMORA_CLASS_NAME "Velmora"

// How long a command may take on the worker before the player gives up on
// it (a platform hang): a load is then reported failed, and the player goes
// on with a new graph.
constexpr DWORD kCommandBoundMs = 10000;

// A player's filter graph with the filters the player adds to every file.
// It outlives its player: a collected player's graph, emptied, serves the
// next New (player_pool.h), since the platform keeps something for every
// graph it makes.
struct PlayerGraph {
    // One reference on each interface. Members go in the reverse of their
    // order here, so the graph lets go of the grabber first and of the graph
    // manager last, as New's failures and __gc both must.
    ComPtr<IGraphBuilder> graphBuilder;
    ComPtr<IMediaControl> mediaControl;
    ComPtr<IMediaSeeking> mediaSeeking;
    ComPtr<IBasicAudio> basicAudio;
    ComPtr<IBaseFilter> nullRenderer;
    ComPtr<IBaseFilter> grabberFilter;
    ComPtr<ISampleGrabber> sampleGrabber;
    // Under Wine, the clock the graph runs by (see render_file.cpp).
    ComPtr<IReferenceClock> clock;
};

// The graph side of a player: its worker's record (graph_worker.h), used on
// the worker's thread only. What the grabber's callback shares with it, on
// DirectShow's streaming thread, is in frame (frame_state.h), which the
// callback holds too.
struct Velmora : PlayerGraph {
    // Never null in a worker's record.
    std::shared_ptr<FrameState> frame;
    // Said for the script since the worker last published.
    std::vector<PlayerMessage> said;
    // A file with video was rendered since the player was made; until then
    // the texture has no size (GetVideoSize, RenderVideo's upload).
    bool videoSeen = false;
    bool hasVideo = false;
    // The script's last accepted levels, given to every file it renders
    // (0 and 0 are the graph's own: full volume, centred).
    long volume = 0;
    long balance = 0;
    // What the load decided of the current file.
    FileFacts facts;
    // The file's length where its own header tells more than the graph does
    // (a fragmented ISO file), else 0: the graph's.
    LONGLONG fileDuration = 0;
    // The end is the main video renderer's own (its EC_COMPLETE, the graph's
    // default handling cancelled) rather than the whole graph's.
    bool endByPicture = false;
    // The graph signalled the end of its streams (EC_COMPLETE) since the
    // last seek or run.
    bool ended = false;
    // Under Wine, when the module chose the start of the current run: the
    // reference clock's time at which its stream time began, and the same
    // moment on the performance counter (graph_report.h).
    bool runTimed = false;
    LONGLONG runClockStart = 0;
    LONGLONG runStartTicks = 0;

    void Say(const char* text) { said.push_back({text, false}); }

    void SayError(const char* text) { said.push_back({text, true}); }
};

class GraphWorker;

// One per player object, owned by its userdata; used on the host's
// scripting thread only. Every method posts its command to the worker, or
// answers from the report the worker last published, overlaid with what the
// script asked that is not yet carried out: no method waits for the graph
// but RenderFile, for a bounded time.
struct Player {
    // Never null in a record that New gave a script. Replaced when a command
    // does not end within kCommandBoundMs (player_methods.cpp).
    std::shared_ptr<GraphWorker> worker;
    GraphReport report;
    // Taken from the worker's report, printed one by one.
    std::vector<PlayerMessage> messages;
    int32_t textureId = 0;
    // frameCount as the texture last got it, and whether it ever got the
    // buffer, and from which frame state.
    uint32_t uploadedFrameCount = 0;
    bool textureUploaded = false;
    const FrameState* uploadedFrom = nullptr;
    long volume = 0;
    long balance = 0;
    // The last command posted, and the last of each kind whose outcome the
    // queries show until it is carried out.
    uint64_t posted = 0;
    uint64_t loadSeq = 0;
    uint64_t stateSeq = 0;
    FILTER_STATE stateTarget = State_Stopped;
    uint64_t seekSeq = 0;
    LONGLONG seekTarget = 0;
    uint64_t rateSeq = 0;
    double rateTarget = 1.0;
};

// Whether start-up gave the class its metatable with the collector: without
// it a player would have no methods and no collector.
extern bool g_classRegistered;

using PlayerArg = ObjectArg<VELMORA_TYPE_ID>;

// The live record behind a player object's pointer, or null with "Velmora:
// Invalid Velmora structure.\n" printed (a player already collected).
Player* ValidPlayer(LuaState state, void* player);

// Takes the worker's latest report into the player, replaces a worker whose
// command has not ended within kCommandBoundMs, and prints what the worker
// said.
void TakeReport(LuaState state, Player* player);

// The start of every method: the player at position 1 and the kinds of the
// arguments from position 2 on, then the record validity test, then the
// worker's report taken. Null when the method must return 0: the script
// error is raised or the message printed.
template <typename... Kinds>
Player* CheckedPlayer(LuaState state)
{
    if (!CheckArgs<PlayerArg, Kinds...>(state)) return nullptr;
    Player* player = ValidPlayer(state, PlayerArg::Get(state, 1));
    if (player) TakeReport(state, player);
    return player;
}

// The handlers of the Velmora class.
int VelmoraNew(LuaState state);
int VelmoraCollect(LuaState state);
int VelmoraRenderFile(LuaState state);
int VelmoraRenderFileAsync(LuaState state);
int VelmoraIsLoading(LuaState state);
int VelmoraHasFilters(LuaState state);
int VelmoraRunGraph(LuaState state);
int VelmoraStopGraph(LuaState state);
int VelmoraPauseGraph(LuaState state);
int VelmoraIsGraphPaused(LuaState state);
int VelmoraIsGraphRunning(LuaState state);
int VelmoraIsGraphStopped(LuaState state);
int VelmoraSetVolume(LuaState state);
int VelmoraGetVolume(LuaState state);
int VelmoraSetBalance(LuaState state);
int VelmoraGetBalance(LuaState state);
int VelmoraGetDuration(LuaState state);
int VelmoraGetCurrentPosition(LuaState state);
int VelmoraGetStopPosition(LuaState state);
int VelmoraGetRate(LuaState state);
int VelmoraSetRate(LuaState state);
int VelmoraSetCurrentPosition(LuaState state);
int VelmoraIsVideo(LuaState state);
int VelmoraRenderVideo(LuaState state);
int VelmoraGetVideoSize(LuaState state);
