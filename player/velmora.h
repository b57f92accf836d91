// The player record behind every Velmora object, and what its methods share.
#pragma once

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "com_ptr.h"
#include "frame_state.h"
#include "host_interface.h"
#include "script_args.h"

#define VELMORA_TYPE_ID 1540
#define VELMORA_CLASS_NAME "Velmora"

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

// One per player object, owned by its userdata.
//
// Threads. Everything here is used on the host's scripting thread only: New,
// __gc and every method. What the grabber's callback shares with them, on
// DirectShow's streaming thread, is in frame (frame_state.h), which the
// callback holds too.
struct Velmora : PlayerGraph {
    int32_t textureId = 0;
    // Never null in a record that New gave a script.
    std::shared_ptr<FrameState> frame;
    // Scripting thread only: frameCount as the texture last got it, and
    // whether it ever got the buffer.
    uint32_t uploadedFrameCount = 0;
    bool textureUploaded = false;
    // A file with video was rendered since New; until then the texture has
    // no size (GetVideoSize, RenderVideo's upload).
    bool videoSeen = false;
    bool hasVideo = false;
    // The script's last accepted levels, given to every file it renders
    // (0 and 0 are the graph's own: full volume, centred).
    long volume = 0;
    long balance = 0;
    // Times in reference time. The samples of the graph's streams count from
    // segmentStart, the position of the last seek.
    LONGLONG segmentStart = 0;
    // How much later than their times Wine stamps the frames, taken off
    // every frame's time, and the sound. Wine's splitter stamps samples with their times in
    // the media, not in the presentation, so an ISO file's edit list (two
    // frames for H.264 with B-frames, the encoder's delay for AAC, a cut
    // made without re-encoding) makes its streams late by where it starts.
    LONGLONG frameOffset = 0;
    LONGLONG soundOffset = 0;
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
    // reference clock's time at which its stream time began.
    bool runTimed = false;
    LONGLONG runClockStart = 0;
};

// Whether start-up gave the class its metatable with the collector: without
// it a player would have no methods and no collector.
extern bool g_classRegistered;

using PlayerArg = ObjectArg<VELMORA_TYPE_ID>;

// The live record behind a player object's pointer, or null with "Velmora:
// Invalid Velmora structure.\n" printed (a player already collected).
Velmora* ValidRecord(LuaState state, void* player);

// The start of every method: the player at position 1 and the kinds of the
// arguments from position 2 on, then the record validity test. Null when
// the method must return 0: the script error is raised or the message
// printed.
template <typename... Kinds>
Velmora* CheckedRecord(LuaState state)
{
    if (!CheckArgs<PlayerArg, Kinds...>(state)) return nullptr;
    return ValidRecord(state, PlayerArg::Get(state, 1));
}

// Moves the player's graph to position (reference time) as seen from the
// start, with the stop position where it was, and starts counting its
// samples' times from there.
HRESULT SetGraphPosition(Velmora* record, LONGLONG position);

// Takes what the file's header tells of its timing (header may be null), and
// chooses how the end of the new graph is told: by the main video
// renderer when the graph has video, else by the graph.
struct MediaHeader;
void TakeFileTiming(Velmora* record, const MediaHeader* header);

// The handlers of the Velmora class.
int VelmoraNew(LuaState state);
int VelmoraCollect(LuaState state);
int VelmoraRenderFile(LuaState state);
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
