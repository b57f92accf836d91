// Playback control and queries over the graph's control, seeking, event and
// audio interfaces, and the position the player presents.
#include <algorithm>
#include <cmath>

#include "graph/graph.h"
#include "media/media_header.h"
#include "media/units.h"
#include "module_entry.h"
#include "platform/address_margin.h"
#include "platform/platform.h"
#include "platform/trace.h"
#include "velmora.h"

namespace {

// The three state queries wait this long for the graph's answer.
constexpr LONG kStateTimeoutMs = 10;

// Under Wine RunGraph from stopped waits at most this long for the paused
// graph to hold its first frame before it starts the run, looking this often.
constexpr DWORD kPrerollTimeoutMs = 1000;
constexpr DWORD kPrerollPollMs = 5;

// Under Wine a run's stream time begins this long after RunGraph starts it
// (Wine's own Run waits 200 ms), less the streams' stamp delay. The grabber
// takes each frame as the renderer lets the one before go, so the frame shown
// when the run starts stays this long (one frame at 25 fps).
constexpr LONGLONG kRunLead = 40 * 10000;

// Until the graph signals its end, a running position stays this far before
// the duration, so that a script testing for the end does not see it early.
constexpr LONGLONG kBeforeEnd = 10000;

// How far past the duration the run's clock tells the end of a sound-only
// graph that does not signal it.
constexpr LONGLONG kEndGrace = 1000 * 10000;

// Reads the graph's queued events, noting the end of its streams: with the
// graph's default handling cancelled, each renderer signals its own end, and
// the main video renderer's tells it.
void NoteEvents(Velmora* record)
{
    ComPtr<IMediaEvent> events;
    // By its IID: mingw's headers give IMediaEvent no __uuidof.
    if (FAILED(record->graphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf()))))
        return;
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        if (code == EC_COMPLETE &&
            (!record->endByPicture || second == reinterpret_cast<LONG_PTR>(record->nullRenderer.Get())))
            record->ended = true;
        events->FreeEventParams(code, first, second);
    }
}

// The end signalled before a seek or a run is no longer this run's.
void ForgetEnd(Velmora* record)
{
    NoteEvents(record);
    record->ended = false;
}

bool ClockTime(Velmora* record, ComPtr<IMediaFilter>* filter, REFERENCE_TIME* now)
{
    ComPtr<IReferenceClock> clock;
    return SUCCEEDED(record->graphBuilder->QueryInterface(IID_PPV_ARGS(filter->GetAddressOf()))) &&
           SUCCEEDED((*filter)->GetSyncSource(&clock)) && clock && SUCCEEDED(clock->GetTime(now));
}

// Under Wine, the stream time of the current run as a position, which the
// sound follows (its stamps late by soundOffset). False when the module did not choose the run's start.
bool RunPosition(Velmora* record, LONGLONG* position)
{
    ComPtr<IMediaFilter> filter;
    REFERENCE_TIME now = 0;
    if (!RunningOnWine() || !record->runTimed || !ClockTime(record, &filter, &now)) return false;
    *position = record->segmentStart + std::max<LONGLONG>(0, now - record->runClockStart - record->soundOffset);
    return true;
}

LONGLONG Duration(Velmora* record)
{
    LONGLONG duration = 0;
    if (record->fileDuration > 0) return record->fileDuration;
    return SUCCEEDED(record->mediaSeeking->GetDuration(&duration)) ? duration : 0;
}

bool FrameArrived(Velmora* record)
{
    CLockGuard lock(&record->frame->frameLock);
    return record->frame->frameTimeKnown;
}

// The time of the frame in the frame buffer; false before the first frame
// since the last seek.
bool FramePosition(Velmora* record, LONGLONG* position)
{
    CLockGuard lock(&record->frame->frameLock);
    if (record->frame->frameTimeKnown)
        *position = record->segmentStart + record->frame->frameTime - record->frameOffset;
    return record->frame->frameTimeKnown;
}

// The position of what a running graph presents: the time of the frame in
// the frame buffer, else the run's stream time. False when only the graph
// can tell.
bool PresentedPosition(Velmora* record, LONGLONG* position)
{
    return FramePosition(record, position) || RunPosition(record, position);
}

// Where playback is: while running, what is presented; the duration once
// the graph signalled its end; else the graph's position, where the next
// run begins. Always within [0, duration], and 0 without a file.
LONGLONG Position(Velmora* record)
{
    NoteEvents(record);
    const LONGLONG duration = Duration(record);
    if (duration <= 0) return 0;
    OAFilterState state = State_Stopped;
    const bool running = SUCCEEDED(record->mediaControl->GetState(0, &state)) && state == State_Running;
    // Wine 10's sound renderer can wait for ever on a sample stamped before a
    // seek point (an AVI's MP3 chunk that starts before it), and then never
    // ends: without a picture to tell the end, the run's clock well past the
    // duration tells it.
    LONGLONG streamed = 0;
    if (running && !record->endByPicture && RunPosition(record, &streamed) && streamed >= duration + kEndGrace)
        record->ended = true;
    if (record->ended) return duration;
    LONGLONG position = 0;
    if (running && PresentedPosition(record, &position))
        position = std::min(position, duration - kBeforeEnd);
    else
        record->mediaSeeking->GetCurrentPosition(&position);
    return std::max<LONGLONG>(0, std::min(position, duration));
}

// Stops the graph with the frame buffer as it is: a stop releases the frame
// the renderer held, and the next one, already on its way, would reach the
// frame buffer though it is never presented.
HRESULT StopKeepingFrame(Velmora* record)
{
    {
        CLockGuard lock(&record->frame->frameLock);
        record->frame->framesHeld = true;
    }
    const HRESULT stopped = record->mediaControl->Stop();
    CLockGuard lock(&record->frame->frameLock);
    record->frame->framesHeld = false;
    return stopped;
}

// Waits, at most kPrerollTimeoutMs, until the graph just paused holds its
// first frame (or every filter is paused), so that the run shows it for its
// time. A graph without video runs at once: after a stop, Wine 10's sound
// renderer stays between states until it runs.
void AwaitPreroll(Velmora* record)
{
    if (!record->hasVideo) return;
    const DWORD start = GetTickCount();
    OAFilterState state = State_Paused;
    while (record->mediaControl->GetState(0, &state) == VFW_S_STATE_INTERMEDIATE && !FrameArrived(record) &&
           GetTickCount() - start < kPrerollTimeoutMs)
        Sleep(kPrerollPollMs);
}

// Under Wine, runs the paused graph so that its first frame is due kRunLead
// from now: Wine's own Run begins 200 ms later and reports a position counted
// from before that. The stream time begins earlier by the frames' stamp
// delay, but never so early that the sound's first sample is already late
// (the sound renderer would drop its start). Every run under Wine begins at
// the start of a segment (a pause or a stop seeks).
HRESULT RunFromNow(Velmora* record)
{
    ComPtr<IMediaFilter> filter;
    REFERENCE_TIME now = 0;
    record->runTimed = ClockTime(record, &filter, &now);
    if (!record->runTimed) return record->mediaControl->Run();
    const LONGLONG delay =
        record->hasVideo ? std::min(record->frameOffset, record->soundOffset + kRunLead) : record->soundOffset;
    record->runClockStart = now + kRunLead - delay;
    return filter->Run(record->runClockStart);
}

// Runs the graph from any state. From stopped it pauses first, as
// DirectShow's own Run does: under Wine 10 with PulseAudio, a graph run
// straight from stopped restarts its DirectSound buffer a few milliseconds
// after stopping it, the buffer then never plays, and the clock, the
// position and the video stand still.
HRESULT RunGraph(Velmora* record)
{
    IMediaControl* control = record->mediaControl.Get();
    OAFilterState current = State_Running;
    const bool known = SUCCEEDED(control->GetState(0, &current));
    if (known && current == State_Running) return S_OK;
    ForgetEnd(record);
    if (!known || !RunningOnWine()) {
        if (known && current == State_Stopped) Traced(control->Pause(), "Pause before Run");
        return control->Run();
    }
    if (current == State_Stopped && SUCCEEDED(Traced(control->Pause(), "Pause before Run"))) AwaitPreroll(record);
    return RunFromNow(record);
}

// Stop keeps the position, as DirectShow documents. Wine's graph goes back
// to the last seek or pause point instead: there the presented position is
// sought again once stopped.
HRESULT StopGraph(Velmora* record)
{
    if (!RunningOnWine()) return record->mediaControl->Stop();
    const LONGLONG position = Position(record);
    const HRESULT stopped = StopKeepingFrame(record);
    if (SUCCEEDED(stopped)) Traced(SetGraphPosition(record, position), "seek to where the stop came");
    return stopped;
}

// Streaming spends address space (decoded frames, threads). With noRoom, a
// change that makes a stopped graph stream (to paused or running), or a paused
// one run, is refused when too little is left, before Wine's side runs out and
// ends the process: the graph is stopped, and noRoom printed. A graph whose
// state cannot be read is tested too.
int ChangeState(LuaState state, HRESULT (*change)(Velmora*), const char* failure, FILTER_STATE target = State_Stopped,
                const char* noRoom = nullptr)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    OAFilterState current = State_Stopped;
    const bool starts = noRoom && (FAILED(record->mediaControl->GetState(kStateTimeoutMs, &current)) ||
                                   (target == State_Running ? current != State_Running : current == State_Stopped));
    const uint64_t area =
        record->hasVideo ? uint64_t{static_cast<uint32_t>(record->frame->videoWidth)} * record->frame->videoHeight : 0;
    if (starts && !RoomForAGraph(GraphStep::kStream, area)) {
        Traced(record->mediaControl->Stop(), "Stop for want of address space");
        HostOf(state)->PrintMessage(noRoom);
        return 0;
    }
    if (FAILED(change(record))) HostOf(state)->PrintMessage(failure);
    return 0;
}

int IsGraphIn(LuaState state, FILTER_STATE wanted)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    OAFilterState current = State_Stopped;
    if (FAILED(record->mediaControl->GetState(kStateTimeoutMs, &current))) {
        HostOf(state)->PrintMessage("Velmora: Failed to get the state of the graph.\n");
        return 0;
    }
    HostOf(state)->PushBoolean(current == wanted);
    return 1;
}

// The level the script last set, which every file rendered is given: a
// graph without sound, or without a file, cannot tell it.
int GetAudioLevel(LuaState state, long Velmora::*kept)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    HostOf(state)->PushFloat(static_cast<float>(record->*kept));
    return 1;
}

// The range IBasicAudio takes, in hundredths of a decibel.
constexpr long kVolumeSilent = -10000;
constexpr long kVolumeFull = 0;
constexpr long kBalanceLeft = -10000;
constexpr long kBalanceRight = 10000;
// Beyond this a number does not survive the host's conversion to 32 bits.
constexpr double kLargestLevel = 2147483647.0;

// A level outside the range, tested on the number as the script gave it
// (NaN, infinities and numbers that wrap in 32 bits among them), leaves the
// level as it was. An accepted one is kept for the files rendered later.
int SetAudioLevel(LuaState state, HRESULT (STDMETHODCALLTYPE IBasicAudio::*put)(long), long Velmora::*kept, long lowest,
                  long highest)
{
    Velmora* record = CheckedRecord<NumberArg>(state);
    if (!record) return 0;
    const double given = NumberArg::Get(state, 2);
    if (!(std::fabs(given) <= kLargestLevel)) return 0;
    const long level = IntegerArg::Get(state, 2);
    if (level < lowest || level > highest) return 0;
    record->*kept = level;
    // A graph without sound refuses it; the next file gets it.
    (record->basicAudio.Get()->*put)(level);
    return 0;
}

int GetTime(LuaState state, HRESULT (STDMETHODCALLTYPE IMediaSeeking::*get)(LONGLONG*))
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    LONGLONG time = 0;
    (record->mediaSeeking.Get()->*get)(&time);
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(time));
    return 1;
}

// Wine's graph cannot be trusted with a seek while it streams: Wine 8's
// splitter loses a wake-up when each of two streams is flushed (one stream
// thread then sleeps for good and the next Stop waits for it forever), and
// after the end of the stream the graph keeps reporting the duration as the
// position until it is stopped. A seek while stopped only records where Run
// starts, so there the graph is stopped, moved, and given back its state.
// Windows' graph manager flushes and goes on by itself.
// A graph whose state cannot be read is left stopped: a frozen game is worse.
HRESULT SeekGraph(Velmora* record, LONGLONG position)
{
    if (!RunningOnWine()) return SetGraphPosition(record, position);
    OAFilterState before = State_Stopped;
    const bool known = SUCCEEDED(record->mediaControl->GetState(kStateTimeoutMs, &before));
    if (known && before == State_Stopped) return SetGraphPosition(record, position);

    const HRESULT stopped = StopKeepingFrame(record);
    if (FAILED(stopped)) return stopped;
    const HRESULT moved = SetGraphPosition(record, position);
    if (known && before == State_Running)
        Traced(RunGraph(record), "Run after a seek");
    else if (known)
        Traced(record->mediaControl->Pause(), "Pause after a seek");
    return moved;
}

// Wine's graph, pausing from running, adds to its position all the time
// played since the last seek, not only this run's: after four seconds of play
// with a pause each second it reports 1, 3, 6 and 10 s, and Stop rewinds to
// that. So under Wine a pause from running is followed by a seek, paused, to
// the position presented when it paused: the frame in the frame buffer once
// paused, since a frame can come while the pause is on its way (and Wine 10's
// graph, paused after a seek, may bring the frame of the new position only
// when it runs). A graph at its end is left there.
HRESULT PauseGraph(Velmora* record)
{
    if (!RunningOnWine()) return record->mediaControl->Pause();
    OAFilterState before = State_Stopped;
    const bool running = SUCCEEDED(record->mediaControl->GetState(kStateTimeoutMs, &before)) && before == State_Running;
    LONGLONG presented = Position(record);
    const HRESULT paused = record->mediaControl->Pause();
    if (FAILED(paused) || !running || record->ended) return paused;
    const LONGLONG latest = std::max<LONGLONG>(0, Duration(record) - kBeforeEnd);
    {
        // From here until the seek no frame enters the frame buffer (one can
        // still pass on its way to the paused renderer): the one shown now is
        // where the pause came.
        CLockGuard lock(&record->frame->frameLock);
        record->frame->framesHeld = true;
        if (record->frame->frameTimeKnown)
            presented = std::max(
                presented, std::min(latest, record->segmentStart + record->frame->frameTime - record->frameOffset));
    }
    Traced(SeekGraph(record, presented), "seek to where the pause came");
    CLockGuard lock(&record->frame->frameLock);
    record->frame->framesHeld = false;
    return paused;
}

}  // namespace

int VelmoraHasFilters(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    // The filters are released before the host is called.
    const bool any = !GraphFilters(record->graphBuilder.Get()).empty();
    HostOf(state)->PushBoolean(any);
    return 1;
}

int VelmoraRunGraph(LuaState state)
{
    return ChangeState(state, RunGraph, "Velmora: Failed to run the graph.\n", State_Running,
                       "Velmora: Not enough address space left to run the graph.\n");
}

int VelmoraStopGraph(LuaState state)
{
    return ChangeState(state, StopGraph, "Velmora: Failed to stop the graph.\n");
}

int VelmoraPauseGraph(LuaState state)
{
    return ChangeState(state, PauseGraph, "Velmora: Failed to pause the graph.\n", State_Paused,
                       "Velmora: Not enough address space left to pause the graph.\n");
}

int VelmoraIsGraphPaused(LuaState state)
{
    return IsGraphIn(state, State_Paused);
}

int VelmoraIsGraphRunning(LuaState state)
{
    return IsGraphIn(state, State_Running);
}

int VelmoraIsGraphStopped(LuaState state)
{
    return IsGraphIn(state, State_Stopped);
}

int VelmoraSetVolume(LuaState state)
{
    return SetAudioLevel(state, &IBasicAudio::put_Volume, &Velmora::volume, kVolumeSilent, kVolumeFull);
}

int VelmoraGetVolume(LuaState state)
{
    return GetAudioLevel(state, &Velmora::volume);
}

int VelmoraSetBalance(LuaState state)
{
    return SetAudioLevel(state, &IBasicAudio::put_Balance, &Velmora::balance, kBalanceLeft, kBalanceRight);
}

int VelmoraGetBalance(LuaState state)
{
    return GetAudioLevel(state, &Velmora::balance);
}

int VelmoraGetDuration(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(Duration(record)));
    return 1;
}

int VelmoraGetCurrentPosition(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(Position(record)));
    return 1;
}

int VelmoraGetStopPosition(LuaState state)
{
    return GetTime(state, &IMediaSeeking::GetStopPosition);
}

int VelmoraGetRate(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    double rate = 0.0;
    record->mediaSeeking->GetRate(&rate);
    HostOf(state)->PushFloat(static_cast<float>(rate));
    return 1;
}

int VelmoraSetRate(LuaState state)
{
    Velmora* record = CheckedRecord<NumberArg>(state);
    if (!record) return 0;
    record->mediaSeeking->SetRate(NumberArg::Get(state, 2));
    return 0;
}

// The samples' times start again from the new position once the seek is
// done (a running graph on Windows has flushed its streams by then).
HRESULT SetGraphPosition(Velmora* record, LONGLONG position)
{
    const HRESULT moved = record->mediaSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                                             AM_SEEKING_NoPositioning);
    ForgetEnd(record);
    record->segmentStart = position;
    CLockGuard lock(&record->frame->frameLock);
    record->frame->frameTimeKnown = false;
    return moved;
}

// NaN and infinities are no position; the others are held inside the file.
int VelmoraSetCurrentPosition(LuaState state)
{
    Velmora* record = CheckedRecord<NumberArg>(state);
    if (!record) return 0;
    LONGLONG duration = record->fileDuration;
    if (duration <= 0 && FAILED(record->mediaSeeking->GetDuration(&duration))) duration = -1;
    LONGLONG position = 0;
    if (!SeekTarget(NumberArg::Get(state, 2), duration, &position) || FAILED(SeekGraph(record, position)))
        HostOf(state)->PrintMessage("Velmora: Failed to set current position.\n");
    return 0;
}

void TakeFileTiming(Velmora* record, const MediaHeader* header)
{
    // Wine's splitter does not apply an edit list; another platform's does.
    const bool late = header && RunningOnWine();
    record->frameOffset = late ? header->videoEditStart : 0;
    record->soundOffset = late ? (header->hasSound ? header->soundEditStart : header->videoEditStart) : 0;
    // A fragmented file's graph can take its length from its last fragment's
    // start, and stop there: the stop goes to the file's own end.
    record->fileDuration = 0;
    LONGLONG duration = 0;
    if (header && SUCCEEDED(record->mediaSeeking->GetDuration(&duration)) && header->fragmentedDuration > duration) {
        record->fileDuration = header->fragmentedDuration;
        LONGLONG stop = record->fileDuration;
        Traced(record->mediaSeeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &stop,
                                                  AM_SEEKING_AbsolutePositioning),
               "the stop at the end of a fragmented file");
    }
    ComPtr<IMediaEvent> events;
    record->endByPicture = false;
    if (FAILED(record->graphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf()))))
        return;
    if (record->hasVideo)
        record->endByPicture = SUCCEEDED(Traced(events->CancelDefaultHandling(EC_COMPLETE), "CancelDefaultHandling"));
    else
        Traced(events->RestoreDefaultHandling(EC_COMPLETE), "RestoreDefaultHandling");
}
