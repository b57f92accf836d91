// The player record behind every Velmora object, and what its methods share.
#pragma once

#include <windows.h>
#include <dshow.h>
#include <qedit.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "convert/formats.h"
#include "host_interface.h"
#include "lock.h"
#include "media/picture_shape.h"
#include "sample_callback.h"

#define VELMORA_TYPE_ID 1540
#define VELMORA_CLASS_NAME "Velmora"

// Side of the square texture and frame buffer, in pixels of 4 bytes.
constexpr int32_t kTextureSide = 1024;
constexpr size_t kFrameBufferBytes = size_t{kTextureSide} * kTextureSide * 4;

// One per player object, owned by its userdata. Holds one reference on each
// interface pointer, released in a fixed order by the collector.
//
// Threads. Everything but the frame conversion runs on the host's scripting
// thread: New, __gc and every method. The Sample Grabber calls
// sampleCallback on DirectShow's streaming thread while the graph is paused
// or running, and that call reads the frame geometry and writes frameBuffer.
// frameLock guards exactly that shared part:
//   - frameBuffer's pixels, written by the callback, uploaded by RenderVideo;
//   - frameTime and frameTimeKnown, noted by the callback with each frame
//     and reset by every seek on the scripting thread, and framesHeld, set
//     by the scripting thread while it stops the graph;
//   - frameCount, raised by the callback after each frame it wrote (read
//     without the lock by RenderVideo, to skip the lock and the upload
//     when no frame came since the last one);
//   - the geometry (videoWidth, videoHeight, videoTopDown, bytesPerPixel,
//     videoShown, videoTurn), written by RenderFile on the scripting
//     thread (under the lock, since a Stop that failed may leave the graph
//     streaming) and read by the callback.
// Each side waits for at most one holder of the other: CLock is taken in
// the order it was asked for, so a script that draws in a loop does not
// keep the callback out, nor the callback the next draw.
// The scripting thread reads the geometry without the lock: it is its only
// writer. Lifetime: the record outlives every callback only because __gc
// stops the graph, takes the callback back from the grabber and clears the
// callback's owner under frameLock before it frees anything.
struct Velmora {
    IGraphBuilder* graphBuilder = nullptr;
    IBasicAudio* basicAudio = nullptr;
    IVideoWindow* videoWindow = nullptr;
    IBasicVideo* basicVideo = nullptr;
    IMediaControl* mediaControl = nullptr;
    IMediaSeeking* mediaSeeking = nullptr;
    IBaseFilter* nullRenderer = nullptr;
    int32_t textureId = 0;
    ISampleGrabber* sampleGrabber = nullptr;
    IBaseFilter* grabberFilter = nullptr;
    CSampleCallback sampleCallback;
    CLock frameLock;
    uint8_t* frameBuffer = nullptr;
    std::atomic<uint32_t> frameCount{0};
    // Scripting thread only: frameCount as the texture last got it, and
    // whether it ever got the buffer.
    uint32_t uploadedFrameCount = 0;
    bool textureUploaded = false;
    int32_t videoHeight = 0;  // always positive: the picture's height
    int32_t videoWidth = 0;
    int32_t bytesPerPixel = 0;
    // The size the frame is shown at before its turn (its pixels' aspect
    // applied), and the turn.
    ShownSize videoShown = {0, 0};
    Turn videoTurn = Turn::kNone;
    bool videoTopDown = false;  // rows top first in the sample (a negative biHeight)
    bool videoYuv = false;      // samples are yuvFormat rather than RGB24
    YuvFormat yuvFormat = YuvFormat::kI420;
    YuvColour yuvColour = {};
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
    // Under frameLock: the time of the frame in frameBuffer, counted from
    // segmentStart, once a frame came since that seek.
    LONGLONG frameTime = 0;
    bool frameTimeKnown = false;
    // Under frameLock: frames that come now are not taken into the frame
    // buffer (the graph is being stopped).
    bool framesHeld = false;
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

// The start of every method: the type of position 1, then the host type
// codes of the arguments from position 2 on, then the record validity test
// (a record already collected fails it). Null when the method must return 0:
// the script error is raised or the message printed.
Velmora* CheckedRecord(LuaState state, std::initializer_list<int> argumentTypes = {});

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
