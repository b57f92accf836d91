// What a player's worker last learned of its graph, published for the
// scripting thread, and the position the player presents, worked out from it
// at any moment without calling the graph.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <cstdint>

#include "frame_state.h"
#include "media/picture_shape.h"

// A text for the script, which the scripting thread prints (or reports as an
// error) at the player's next call. Texts are the module's constants.
struct PlayerMessage {
    const char* text;
    bool asError;
};

struct GraphReport {
    // The player's last command carried out (or dropped as pointless).
    uint64_t done = 0;
    bool hasFilters = false;
    bool hasVideo = false;
    // A file with video was rendered since the player was made.
    bool videoSeen = false;
    ShownSize videoSize = {0, 0};  // as shown, turned
    bool stateKnown = true;
    OAFilterState state = State_Stopped;
    LONGLONG duration = 0;
    LONGLONG stopPosition = 0;
    double rate = 1.0;
    // The graph's own position when it was read, at positionTicks.
    LONGLONG graphPosition = 0;
    LONGLONG positionTicks = 0;
    // The graph signalled the end of its streams since the last seek or run,
    // and whether the main video renderer tells it.
    bool ended = false;
    bool endByPicture = false;
    // Under Wine, the run's stream time began at runStartTicks; the sound
    // follows it late by soundOffset.
    bool runTimed = false;
    LONGLONG runStartTicks = 0;
    LONGLONG soundOffset = 0;
    // The command carried out now, and since when (GetTickCount64); 0 when
    // the worker waits for one.
    uint64_t busySeq = 0;
    ULONGLONG busySince = 0;
    // The command carried out now is a load still stopping the last file's
    // graph: a hang there is that graph's, not the new file's.
    bool busyOnOldGraph = false;
};

// Now, in reference time (100 ns) on the performance counter.
LONGLONG NowTicks();

// Where playback is at now: while running, what is presented (the frame in
// the frame buffer, else the run's time); the duration once the graph
// signalled its end; else the graph's position, where the next run begins.
// Always within [0, duration], and 0 without a file.
LONGLONG PresentedPosition(const GraphReport& report, FrameState* frame, LONGLONG now);

// The end, where only the run's clock can tell it: Wine 10's sound renderer
// can wait for ever on a sample stamped before a seek point (an AVI's MP3
// chunk that starts before it), and then never ends, so without a picture to
// tell the end, the run's time well past the duration tells it.
bool EndedByClock(const GraphReport& report, FrameState* frame, LONGLONG now);
