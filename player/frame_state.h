// What a player shares with the grabber's callback: the frame buffer, its
// lock, and the geometry the callback converts frames with.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "lock.h"
#include "convert/formats.h"
#include "media/picture_shape.h"

// Side of the square texture and frame buffer, in pixels of 4 bytes.
constexpr int32_t kTextureSide = 1024;
constexpr size_t kFrameBufferBytes = size_t{kTextureSide} * kTextureSide * 4;

// Held by the player record and by its callback, and freed by whichever lets
// it go last: a grabber may call the callback after the record is freed (a
// Stop that failed, a call already on its way), and what it reaches then
// still exists.
//
// Threads. The callback runs on DirectShow's streaming thread while the
// graph is paused or running; the player's worker (graph_worker.h) changes
// the geometry and the segment; the host's scripting thread draws the buffer
// and reads the position. frameLock guards:
//   - frameBuffer, its pixels written by the callback and uploaded by
//     RenderVideo; emptied by the record's collector, after which the
//     callback skips every frame;
//   - framesHeld, set by the worker while it stops the graph;
//   - frameCount, raised by the callback after each frame it wrote (read
//     without the lock by RenderVideo, to skip the lock and the upload when
//     no frame came since the last one);
//   - the geometry, written by the worker's load (under the lock, since a
//     Stop that failed may leave the graph streaming) and read by the
//     callback.
// Each side waits for at most one holder of the other: CLock is taken in
// the order it was asked for, so a script that draws in a loop does not
// keep the callback out, nor the callback the next draw.
//
// timeLock guards the frame's time: frameTime and frameTimeKnown, noted by
// the callback once a frame is written (frameLock held, then timeLock), and
// segmentStart and frameOffset, reset with it by every seek. It is held for
// a few reads or writes only, so the position a script asks for never waits
// for a frame's conversion under frameLock.
struct FrameState {
    CLock frameLock;
    CLock timeLock;
    std::unique_ptr<uint8_t[]> frameBuffer;
    std::atomic<uint32_t> frameCount{0};
    // The time of the frame in frameBuffer, counted from the player's last
    // seek, once a frame came since that seek.
    int64_t frameTime = 0;
    bool frameTimeKnown = false;
    // The samples of the graph's streams count from segmentStart, the
    // position of the last seek (reference time).
    int64_t segmentStart = 0;
    // How much later than their times Wine stamps the frames, taken off
    // every frame's time. Wine's splitter stamps samples with their times in
    // the media, not in the presentation, so an ISO file's edit list (two
    // frames for H.264 with B-frames, the encoder's delay for AAC, a cut
    // made without re-encoding) makes its streams late by where it starts.
    int64_t frameOffset = 0;
    // Frames that come now are not taken into the frame buffer (the graph is
    // being stopped).
    bool framesHeld = false;

    int32_t videoHeight = 0;  // always positive: the picture's height
    int32_t videoWidth = 0;
    int32_t bytesPerPixel = 0;
    // The size the frame is shown at before its turn (its pixels' aspect
    // applied), and the turn.
    ShownSize videoShown = {0, 0};
    Turn videoTurn = Turn::kNone;
    bool videoTopDown = false;  // rows top first in the sample (a negative biHeight)
    bool videoYuv = false;      // samples are yuvFormat rather than RGB24
    bool videoAlpha = false;    // samples are ARGB32, their alpha kept
    YuvFormat yuvFormat = YuvFormat::kI420;
    YuvColour yuvColour = {};

    // Where the frame in frameBuffer is shown in the file: its time after
    // the last seek, less Wine's stamp delay. timeLock held, frameTimeKnown.
    int64_t ShownFrameTime() const { return segmentStart + frameTime - frameOffset; }
};

// Keeps the frames that come while it lives out of the frame buffer
// (framesHeld), for a change of the graph that must leave the picture as it
// is: the frame a renderer held, released by a stop, or one already on its
// way when a pause came.
class HeldFrames {
public:
    explicit HeldFrames(FrameState* frame) : frame_(frame) { Hold(true); }

    ~HeldFrames() { Hold(false); }

    HeldFrames(const HeldFrames&) = delete;
    HeldFrames& operator=(const HeldFrames&) = delete;

private:
    void Hold(bool held)
    {
        CLockGuard lock(&frame_->frameLock);
        frame_->framesHeld = held;
    }

    FrameState* frame_;
};
