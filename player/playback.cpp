// Playback control and queries: thin handlers over the graph's control,
// seeking and audio interfaces.
#include <algorithm>
#include <cmath>

#include "graph.h"
#include "module_entry.h"
#include "platform.h"
#include "trace.h"
#include "units.h"
#include "velmora.h"

namespace {

// The three state queries wait this long for the graph's answer.
constexpr LONG kStateTimeoutMs = 10;

// Wine's graph runs its filters 200 ms behind the position it reports while
// running (quartz gives them a start time 200 ms after the time it counts
// from).
constexpr LONGLONG kWinePresentationDelay = 200 * 10000;

// Runs the graph from any state. From stopped it pauses first, as
// DirectShow's own Run does: under Wine 10 with PulseAudio, a graph run
// straight from stopped restarts its DirectSound buffer a few milliseconds
// after stopping it, the buffer then never plays, and the clock, the
// position and the video stand still.
HRESULT RunGraph(Velmora* record)
{
    IMediaControl* control = record->mediaControl;
    OAFilterState current = State_Running;
    const bool known = SUCCEEDED(control->GetState(0, &current));
    if (known && current != State_Running && RunningOnWine())
        record->mediaSeeking->GetCurrentPosition(&record->runStart);
    if (known && current == State_Stopped) Traced(control->Pause(), "Pause before Run");
    return control->Run();
}

HRESULT StopGraph(Velmora* record)
{
    return record->mediaControl->Stop();
}

int ChangeState(LuaState state, HRESULT (*change)(Velmora*), const char* failure)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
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
    Velmora* record = CheckedRecord(state, {kHostTypeNumber});
    if (!record) return 0;
    const double given = HostOf(state)->ArgFloat(2);
    if (!(std::fabs(given) <= kLargestLevel)) return 0;
    const long level = HostOf(state)->ArgNumber(2);
    if (level < lowest || level > highest) return 0;
    record->*kept = level;
    // A graph without sound refuses it; the next file gets it.
    (record->basicAudio->*put)(level);
    return 0;
}

int GetTime(LuaState state, HRESULT (STDMETHODCALLTYPE IMediaSeeking::*get)(LONGLONG*))
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    LONGLONG time = 0;
    (record->mediaSeeking->*get)(&time);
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
    if (!RunningOnWine()) return SetGraphPosition(record->mediaSeeking, position);
    OAFilterState before = State_Stopped;
    const bool known = SUCCEEDED(record->mediaControl->GetState(kStateTimeoutMs, &before));
    if (known && before == State_Stopped) return SetGraphPosition(record->mediaSeeking, position);

    const HRESULT stopped = record->mediaControl->Stop();
    if (FAILED(stopped)) return stopped;
    const HRESULT moved = SetGraphPosition(record->mediaSeeking, position);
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
// the position presented when it paused: the reported one less Wine's delay,
// and not before where the run began. A graph at its end is left there.
HRESULT PauseGraph(Velmora* record)
{
    if (!RunningOnWine()) return record->mediaControl->Pause();
    OAFilterState before = State_Stopped;
    LONGLONG reported = 0;
    LONGLONG duration = 0;
    const bool running = SUCCEEDED(record->mediaControl->GetState(kStateTimeoutMs, &before)) &&
                         before == State_Running && SUCCEEDED(record->mediaSeeking->GetCurrentPosition(&reported)) &&
                         SUCCEEDED(record->mediaSeeking->GetDuration(&duration));
    const HRESULT paused = record->mediaControl->Pause();
    if (FAILED(paused) || !running || reported >= duration) return paused;
    const LONGLONG presented = std::max(reported - kWinePresentationDelay, record->runStart);
    Traced(SeekGraph(record, presented), "seek to where the pause came");
    return paused;
}

}  // namespace

int VelmoraHasFilters(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    HostOf(state)->PushBoolean(!GraphFilters(record->graphBuilder).empty());
    return 1;
}

int VelmoraRunGraph(LuaState state)
{
    return ChangeState(state, RunGraph, "Velmora: Failed to run the graph.\n");
}

int VelmoraStopGraph(LuaState state)
{
    return ChangeState(state, StopGraph, "Velmora: Failed to stop the graph.\n");
}

int VelmoraPauseGraph(LuaState state)
{
    return ChangeState(state, PauseGraph, "Velmora: Failed to pause the graph.\n");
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
    return GetTime(state, &IMediaSeeking::GetDuration);
}

// Held at the duration: after the end of a file Wine 10's graph goes on
// counting the clock's time as position.
int VelmoraGetCurrentPosition(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    LONGLONG position = 0;
    LONGLONG duration = 0;
    record->mediaSeeking->GetCurrentPosition(&position);
    if (SUCCEEDED(record->mediaSeeking->GetDuration(&duration)) && duration > 0 && position > duration)
        position = duration;
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(position));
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
    Velmora* record = CheckedRecord(state, {kHostTypeNumber});
    if (!record) return 0;
    record->mediaSeeking->SetRate(HostOf(state)->ArgFloat(2));
    return 0;
}

HRESULT SetGraphPosition(IMediaSeeking* seeking, LONGLONG position)
{
    return seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

// NaN and infinities are no position; the others are held inside the file.
int VelmoraSetCurrentPosition(LuaState state)
{
    Velmora* record = CheckedRecord(state, {kHostTypeNumber});
    if (!record) return 0;
    LONGLONG duration = -1;
    if (FAILED(record->mediaSeeking->GetDuration(&duration))) duration = -1;
    LONGLONG position = 0;
    if (!SeekTarget(HostOf(state)->ArgFloat(2), duration, &position) || FAILED(SeekGraph(record, position)))
        HostOf(state)->PrintMessage("Velmora: Failed to set current position.\n");
    return 0;
}
