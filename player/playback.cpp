// Playback control over the graph's control, seeking, event and audio
// interfaces, on the player's worker, and what the graph reports.
#include <algorithm>

#include "graph/graph.h"
#include "graph_control.h"
#include "graph_worker.h"
#include "media/units.h"
#include "platform/address_margin.h"
#include "platform/platform.h"
#include "platform/trace.h"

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

// Until the graph signals its end, a pause stays this far before the
// duration (graph_report.cpp's running position does the same).
constexpr LONGLONG kBeforeEnd = 10000;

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

LONGLONG Duration(Velmora* record)
{
    LONGLONG duration = 0;
    if (record->fileDuration > 0) return record->fileDuration;
    return SUCCEEDED(record->mediaSeeking->GetDuration(&duration)) ? duration : 0;
}

bool FrameArrived(Velmora* record)
{
    CLockGuard lock(&record->frame->timeLock);
    return record->frame->frameTimeKnown;
}

// Where playback is now, as the script sees it (graph_report.h).
LONGLONG Position(Velmora* record)
{
    GraphReport report;
    ReadReport(record, &report);
    return PresentedPosition(report, record->frame.get(), NowTicks());
}

// Stops the graph with the frame buffer as it is: a stop releases the frame
// the renderer held, and the next one, already on its way, would reach the
// frame buffer though it is never presented.
HRESULT StopKeepingFrame(Velmora* record)
{
    const HeldFrames held(record->frame.get());
    return StopGraphSplittersFirst(record->graphBuilder.Get(), record->mediaControl.Get());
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
    LONGLONG frameOffset = 0;
    {
        CLockGuard lock(&record->frame->timeLock);
        frameOffset = record->frame->frameOffset;
    }
    const LONGLONG delay =
        record->hasVideo ? std::min(frameOffset, record->facts.soundOffset + kRunLead) : record->facts.soundOffset;
    record->runClockStart = now + kRunLead - delay;
    record->runStartTicks = NowTicks() + kRunLead - delay;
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
    // From here until the seek no frame enters the frame buffer (one can
    // still pass on its way to the paused renderer): the one shown now is
    // where the pause came.
    const HeldFrames held(record->frame.get());
    {
        CLockGuard lock(&record->frame->frameLock);
        CLockGuard time(&record->frame->timeLock);
        if (record->frame->frameTimeKnown)
            presented = std::max(presented, std::min(latest, record->frame->ShownFrameTime()));
    }
    Traced(SeekGraph(record, presented), "seek to where the pause came");
    return paused;
}

// Streaming spends address space (decoded frames, threads): a change that
// makes a stopped graph stream (to paused or running), or a paused one run,
// is refused when too little is left, before Wine's side runs out and ends
// the process: the graph is stopped, and noRoom said. A graph whose state
// cannot be read is tested too.
bool RoomToStream(Velmora* record, FILTER_STATE target, const char* noRoom)
{
    OAFilterState current = State_Stopped;
    const bool starts = FAILED(record->mediaControl->GetState(kStateTimeoutMs, &current)) ||
                        (target == State_Running ? current != State_Running : current == State_Stopped);
    uint64_t area = 0;
    if (record->hasVideo) {
        CLockGuard lock(&record->frame->frameLock);
        area = uint64_t{static_cast<uint32_t>(record->frame->videoWidth)} * record->frame->videoHeight;
    }
    if (!starts || GraphWorker::RoomForAGraphOnceClosed(GraphStep::kStream, area)) return true;
    Traced(StopGraphSplittersFirst(record->graphBuilder.Get(), record->mediaControl.Get()),
           "Stop for want of address space");
    record->Say(noRoom);
    return false;
}

}  // namespace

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

void RunCommand(Velmora* record)
{
    if (RoomToStream(record, State_Running, "Velmora: Not enough address space left to run the graph.\n") &&
        FAILED(RunGraph(record)))
        record->Say("Velmora: Failed to run the graph.\n");
}

void PauseCommand(Velmora* record)
{
    if (RoomToStream(record, State_Paused, "Velmora: Not enough address space left to pause the graph.\n") &&
        FAILED(PauseGraph(record)))
        record->Say("Velmora: Failed to pause the graph.\n");
}

void StopCommand(Velmora* record)
{
    if (FAILED(StopGraph(record))) record->Say("Velmora: Failed to stop the graph.\n");
}

// Held inside the file.
void SeekCommand(Velmora* record, double seconds)
{
    LONGLONG duration = record->fileDuration;
    if (duration <= 0 && FAILED(record->mediaSeeking->GetDuration(&duration))) duration = -1;
    LONGLONG position = 0;
    if (!SeekTarget(seconds, duration, &position) || FAILED(SeekGraph(record, position)))
        record->Say("Velmora: Failed to set current position.\n");
}

// A graph without sound refuses a level; the next file gets it.
void VolumeCommand(Velmora* record, long level)
{
    record->volume = level;
    record->basicAudio->put_Volume(level);
}

void BalanceCommand(Velmora* record, long level)
{
    record->balance = level;
    record->basicAudio->put_Balance(level);
}

void RateCommand(Velmora* record, double rate)
{
    record->mediaSeeking->SetRate(rate);
}

void ReadReport(Velmora* record, GraphReport* report)
{
    NoteEvents(record);
    report->hasFilters = !GraphFilters(record->graphBuilder.Get()).empty();
    report->hasVideo = record->hasVideo;
    report->videoSeen = record->videoSeen;
    {
        CLockGuard lock(&record->frame->frameLock);
        report->videoSize = Turned(record->frame->videoShown, record->frame->videoTurn);
    }
    OAFilterState state = State_Stopped;
    report->stateKnown = SUCCEEDED(record->mediaControl->GetState(kStateTimeoutMs, &state));
    report->state = state;
    report->duration = Duration(record);
    LONGLONG time = 0;
    report->stopPosition = SUCCEEDED(record->mediaSeeking->GetStopPosition(&time)) ? time : 0;
    double rate = 1.0;
    report->rate = SUCCEEDED(record->mediaSeeking->GetRate(&rate)) ? rate : 1.0;
    time = 0;
    record->mediaSeeking->GetCurrentPosition(&time);
    report->graphPosition = time;
    report->positionTicks = NowTicks();
    report->endByPicture = record->endByPicture;
    report->runTimed = RunningOnWine() && record->runTimed;
    report->runStartTicks = record->runStartTicks;
    report->soundOffset = record->facts.soundOffset;
    // Latched: the end the clock told stays told until the next seek or run.
    if (EndedByClock(*report, record->frame.get(), report->positionTicks)) record->ended = true;
    report->ended = record->ended;
}

// The samples' times start again from the new position once the seek is
// done (a running graph on Windows has flushed its streams by then).
HRESULT SetGraphPosition(Velmora* record, LONGLONG position)
{
    const HRESULT moved = record->mediaSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                                             AM_SEEKING_NoPositioning);
    ForgetEnd(record);
    // Both: a frame being written now belongs to the segment before.
    CLockGuard lock(&record->frame->frameLock);
    CLockGuard time(&record->frame->timeLock);
    record->frame->segmentStart = position;
    record->frame->frameTimeKnown = false;
    return moved;
}

void TakeFileTiming(Velmora* record)
{
    {
        CLockGuard lock(&record->frame->timeLock);
        record->frame->frameOffset = record->facts.frameOffset;
    }
    // A fragmented file's graph can take its length from its last fragment's
    // start, and stop there: the stop goes to the file's own end.
    record->fileDuration = 0;
    LONGLONG duration = 0;
    if (SUCCEEDED(record->mediaSeeking->GetDuration(&duration)) && record->facts.fragmentedDuration > duration) {
        record->fileDuration = record->facts.fragmentedDuration;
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
