#include "graph_worker.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "filter_classes.h"
#include "graph/graph.h"
#include "graph_control.h"
#include "platform/address_margin.h"
#include "platform/sound_devices.h"
#include "platform/trace.h"
#include "player_pool.h"
#include "sample_callback.h"

namespace {

// The grabber calls BufferCB (not SampleCB): the mode SetCallback names 1.
constexpr long kGrabberBufferCallback = 1;

// A thread with no command to carry out ends after this long, so that idle
// players, playing ones too, cost no thread (under Wine each takes 2 MiB of
// address space at least): the position is worked out from the report
// (graph_report.h). The scripting thread starts one again for the next
// command, or when the graph signals an event such as its end (Nudge).
constexpr DWORD kLingerMs = 200;

// How often a thread waiting for a command looks at its graph's events. It
// waits on a condition variable, which a script's call wakes without a call
// to the Wine server (an event would take one, and the server, busy with the
// decoders' calls, can keep the game's thread waiting for milliseconds); so
// it cannot wait on the graph's event handle too.
constexpr DWORD kEventPollMs = 5;

// A worker's stack: the platform's own threads do the heavy work (parsing,
// decoding, the streams), and the game's default reserve (often 2 MiB or
// more) would cost a 32-bit address space the most in pieces.
constexpr SIZE_T kWorkerStackBytes = 256 * 1024;

// Two threads of the module's: the launcher makes the workers' threads, so
// that no call of a script waits while one is made (1-3 ms under Wine); the
// watcher watches the events of playing graphs whose workers have no thread,
// to start one at their end. A script's call wakes the launcher through a
// condition variable, so it makes no call to the Wine server, which can
// keep it waiting for milliseconds while the decoders keep it busy. Without
// them (before start-up, after close) a worker makes its thread itself.
struct Starter {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE asked = CONDITION_VARIABLE_INIT;  // a thread asked for, or stopping
    HANDLE changed = nullptr;  // auto-reset: the watched list changed, or stopping (workers' threads set it)
    std::vector<std::shared_ptr<GraphWorker>> waiting;
    std::vector<std::pair<std::weak_ptr<GraphWorker>, HANDLE>> watched;
    HANDLE launcher = nullptr;
    HANDLE watcher = nullptr;
    bool stopping = false;
};

Starter g_starter;
// WaitForMultipleObjects takes 64 handles, the watcher's own among them.
constexpr size_t kWatchedGraphs = MAXIMUM_WAIT_OBJECTS - 1;

// Holding lock, sleeps on changed until ready() holds, timeoutMs at most:
// whether it held.
template <class Ready>
bool SleepUntil(CONDITION_VARIABLE* changed, SRWLOCK* lock, DWORD timeoutMs, Ready ready)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (ready()) return true;
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= timeoutMs) return false;
        SleepConditionVariableSRW(changed, lock, static_cast<DWORD>(timeoutMs - spent), 0);
    }
}

// Appends from's messages to to and empties from; when memory is short,
// leaves both as they were.
void MoveMessages(std::vector<PlayerMessage>* from, std::vector<PlayerMessage>* to)
{
    try {
        to->insert(to->end(), from->begin(), from->end());
        from->clear();
    } catch (const std::bad_alloc&) {
        // Moved once memory is back.
    }
}

// A count that threads change and wait to see at zero.
struct WaitableCount {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    long count = 0;

    void Change(long by)
    {
        AcquireSRWLockExclusive(&lock);
        count += by;
        ReleaseSRWLockExclusive(&lock);
        WakeAllConditionVariable(&changed);
    }

    // Waits at most timeoutMs: whether the count came to zero.
    bool AwaitZero(DWORD timeoutMs)
    {
        AcquireSRWLockExclusive(&lock);
        const bool zero = SleepUntil(&changed, &lock, timeoutMs, [this] { return count == 0; });
        ReleaseSRWLockExclusive(&lock);
        return zero;
    }

    // Unless the count is zero, waits at most timeoutMs for it to change:
    // whether it was not zero.
    bool AwaitChange(DWORD timeoutMs)
    {
        AcquireSRWLockExclusive(&lock);
        const long seen = count;
        if (seen != 0) SleepUntil(&changed, &lock, timeoutMs, [this, seen] { return count != seen; });
        ReleaseSRWLockExclusive(&lock);
        return seen != 0;
    }
};

// Workers' threads running now.
WaitableCount g_running;

// Workers closed by a collection whose graphs are not yet let go of.
WaitableCount g_closing;

// How long a step short of address space waits for those graphs.
constexpr DWORD kClosingWaitMs = 5000;

// How long a new player's worker waits for one of those graphs to reach the
// pool before it makes a graph: a script that drops its players and makes
// new ones at once would otherwise outrun their teardowns, and every graph
// made keeps a few of the platform's handles for good (Wine closes no
// graph's event).
constexpr DWORD kPooledGraphWaitMs = 100;

// A pooled graph, once the collected players' graphs on their way to the
// pool are there, kPooledGraphWaitMs at most.
bool TakePooledGraphSoon(PlayerGraph* graph)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (TakePooledGraph(graph)) return true;
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent >= kPooledGraphWaitMs) return false;
        if (!g_closing.AwaitChange(static_cast<DWORD>(kPooledGraphWaitMs - spent))) return TakePooledGraph(graph);
    }
}

// What the teardown of a collected player said (a Stop that failed): printed
// by the next call of any player, since its own is gone.
SRWLOCK g_orphanLock = SRWLOCK_INIT;
std::vector<PlayerMessage> g_orphanMessages;

// Makes the graph and its filters and takes the interfaces the player uses:
// the message of the first step that fails, or null.
const char* CreateGraph(PlayerGraph* graph)
{
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(graph->graphBuilder.GetAddressOf()))))
        return "Velmora: Cannot create the graph builder.\n";
    if (FAILED(graph->graphBuilder->QueryInterface(IID_IMediaControl,
                                                   reinterpret_cast<void**>(graph->mediaControl.GetAddressOf()))))
        return "Velmora: Cannot retreive the IMediaControl interface.\n";
    if (FAILED(graph->graphBuilder->QueryInterface(IID_IMediaSeeking,
                                                   reinterpret_cast<void**>(graph->mediaSeeking.GetAddressOf()))))
        return "Velmora: Cannot retreive the IMediaSeeking interface.\n";
    if (FAILED(graph->graphBuilder->QueryInterface(IID_IBasicAudio,
                                                   reinterpret_cast<void**>(graph->basicAudio.GetAddressOf()))))
        return "Velmora: Cannot retreive the IBasicAudio interface.\n";
    if (FAILED(CoCreateInstance(kSampleGrabberClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(graph->grabberFilter.GetAddressOf()))))
        return "Velmora: Cannot create the sample grabber filter.\n";
    if (FAILED(graph->grabberFilter->QueryInterface(IID_ISampleGrabber,
                                                    reinterpret_cast<void**>(graph->sampleGrabber.GetAddressOf()))))
        return "Velmora: Cannot retreive the ISampleGrabber interface.\n";
    if (FAILED(CoCreateInstance(kNullRendererClass, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(graph->nullRenderer.GetAddressOf()))))
        return "Velmora: Cannot create the null renderer filter.\n";
    // Asked only to know the graph has them: no method uses them.
    ComPtr<IVideoWindow> videoWindow;
    if (FAILED(graph->graphBuilder->QueryInterface(IID_IVideoWindow,
                                                   reinterpret_cast<void**>(videoWindow.GetAddressOf()))))
        return "Velmora: Cannot retreive the IVideoWindow interface.\n";
    ComPtr<IBasicVideo> basicVideo;
    if (FAILED(
            graph->graphBuilder->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(basicVideo.GetAddressOf()))))
        return "Velmora: Cannot retreive the IBasicVideo interface.\n";
    return nullptr;
}

// 24-bit RGB video with a VIDEOINFOHEADER: frames arrive as bottom-up BGR.
// The grabber keeps its own reference on the callback; without a callback
// (no memory for it) the player plays and shows no frame.
void SetUpGrabber(Velmora* record)
{
    AM_MEDIA_TYPE type = {};
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    Traced(record->sampleGrabber->SetMediaType(&type), "SetMediaType");
    Traced(record->sampleGrabber->SetBufferSamples(FALSE), "SetBufferSamples");
    Traced(record->sampleGrabber->SetOneShot(FALSE), "SetOneShot");

    const ComPtr<CSampleCallback> callback = Adopt(new (std::nothrow) CSampleCallback(record->frame));
    if (callback) Traced(record->sampleGrabber->SetCallback(callback.Get(), kGrabberBufferCallback), "SetCallback");
}

// Lets go of the graph's interfaces in the reverse of their order, the
// graph manager last.
void ReleaseGraph(PlayerGraph* graph)
{
    PlayerGraph gone = std::move(*graph);
}

// Lets go of a graph's filters, its sound renderers inside a hold of their
// device.
void LetFiltersGo(std::vector<ComPtr<IBaseFilter>> filters)
{
    std::vector<ComPtr<IBaseFilter>> soundRenderers = DirectSoundRenderers(std::move(filters));
    if (soundRenderers.empty()) return;
    const SoundDeviceHold soundDevice;
    soundRenderers.clear();
}

// The event the graph sets while events are queued, or null.
HANDLE GraphEventHandle(Velmora* record)
{
    ComPtr<IMediaEvent> events;
    OAEVENT handle = 0;
    // By its IID: mingw's headers give IMediaEvent no __uuidof.
    if (FAILED(
            record->graphBuilder->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(events.GetAddressOf()))) ||
        FAILED(events->GetEventHandle(&handle)))
        return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::shared_ptr<GraphWorker> GraphWorker::Start(long volume, long balance, uint64_t done)
{
    std::shared_ptr<GraphWorker> worker;
    try {
        worker.reset(new GraphWorker());
        worker->record_.frame = std::make_shared<FrameState>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    worker->self_ = worker;
    worker->record_.volume = volume;
    worker->record_.balance = balance;
    worker->report_.done = done;
    // Cleared, so that a texture drawn before the first frame is transparent.
    worker->record_.frame->frameBuffer.reset(new (std::nothrow) uint8_t[kFrameBufferBytes]());
    AcquireSRWLockExclusive(&worker->lock_);
    if (!worker->record_.frame->frameBuffer) {
        worker->made_ = true;
        worker->makeFailure_ = "Velmora: Cannot allocate the frame buffer.\n";
    } else if (!worker->StartThread()) {
        worker = nullptr;
    }
    if (worker) ReleaseSRWLockExclusive(&worker->lock_);
    return worker;
}

bool GraphWorker::StartThread()
{
    if (threadRunning_) return true;
    threadRunning_ = true;
    const std::shared_ptr<GraphWorker> self = self_.lock();
    if (QueueForStarter(self) || CreateWorkerThread(self)) return true;
    threadRunning_ = false;
    return false;
}

bool GraphWorker::QueueForStarter(const std::shared_ptr<GraphWorker>& worker)
{
    AcquireSRWLockExclusive(&g_starter.lock);
    bool queued = g_starter.launcher && !g_starter.stopping;
    if (queued) {
        try {
            g_starter.waiting.push_back(worker);
        } catch (const std::bad_alloc&) {
            queued = false;
        }
    }
    ReleaseSRWLockExclusive(&g_starter.lock);
    if (queued) WakeAllConditionVariable(&g_starter.asked);
    return queued;
}

bool GraphWorker::Watch(const std::shared_ptr<GraphWorker>& worker, HANDLE event, bool watch)
{
    AcquireSRWLockExclusive(&g_starter.lock);
    auto& watched = g_starter.watched;
    watched.erase(std::remove_if(watched.begin(), watched.end(),
                                 [&](const std::pair<std::weak_ptr<GraphWorker>, HANDLE>& entry) {
                                     return entry.first.expired() || entry.first.lock() == worker;
                                 }),
                  watched.end());
    bool added = false;
    if (watch && g_starter.watcher && !g_starter.stopping && watched.size() < kWatchedGraphs) {
        try {
            watched.emplace_back(worker, event);
            added = true;
        } catch (const std::bad_alloc&) {
            // Not watched: the thread stays.
        }
    }
    ReleaseSRWLockExclusive(&g_starter.lock);
    if (g_starter.changed) SetEvent(g_starter.changed);
    return added;
}

DWORD WINAPI GraphWorker::LauncherMain(void*)
{
    for (;;) {
        std::vector<std::shared_ptr<GraphWorker>> batch;
        AcquireSRWLockExclusive(&g_starter.lock);
        while (g_starter.waiting.empty() && !g_starter.stopping)
            SleepConditionVariableSRW(&g_starter.asked, &g_starter.lock, INFINITE, 0);
        const bool stopping = g_starter.stopping;
        batch.swap(g_starter.waiting);
        ReleaseSRWLockExclusive(&g_starter.lock);
        for (const std::shared_ptr<GraphWorker>& worker : batch) Launch(worker);
        // It ends once the threads asked for are made.
        if (stopping) return 0;
    }
}

DWORD WINAPI GraphWorker::WatcherMain(void*)
{
    for (;;) {
        std::vector<std::weak_ptr<GraphWorker>> owners;
        std::vector<HANDLE> handles;
        AcquireSRWLockExclusive(&g_starter.lock);
        const bool stopping = g_starter.stopping;
        if (!stopping) {
            handles.push_back(g_starter.changed);
            for (const auto& entry : g_starter.watched) {
                owners.push_back(entry.first);
                handles.push_back(entry.second);
            }
        }
        ReleaseSRWLockExclusive(&g_starter.lock);
        if (stopping) return 0;
        const DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        if (woken > WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + handles.size()) {
            // A watched graph signalled (its end): its worker reads it.
            const std::shared_ptr<GraphWorker> worker = owners[woken - WAIT_OBJECT_0 - 1].lock();
            if (worker) {
                Watch(worker, nullptr, false);
                AcquireSRWLockExclusive(&worker->lock_);
                const bool start = !worker->threadRunning_ && !worker->closing_ && !worker->dead_;
                if (start) worker->threadRunning_ = true;
                ReleaseSRWLockExclusive(&worker->lock_);
                if (start) Launch(worker);
            }
        } else if (woken == WAIT_FAILED) {
            // A handle closed under the wait: the list is made again without
            // the workers that are gone or closing.
            AcquireSRWLockExclusive(&g_starter.lock);
            g_starter.watched.clear();
            ReleaseSRWLockExclusive(&g_starter.lock);
        }
    }
}

// Makes the worker's thread; when it cannot, the next call of its player
// tries again (Nudge).
void GraphWorker::Launch(const std::shared_ptr<GraphWorker>& worker)
{
    if (CreateWorkerThread(worker)) return;
    AcquireSRWLockExclusive(&worker->lock_);
    worker->threadRunning_ = false;
    ReleaseSRWLockExclusive(&worker->lock_);
}

void GraphWorker::OpenStarter()
{
    AcquireSRWLockExclusive(&g_starter.lock);
    g_starter.stopping = false;
    if (!g_starter.launcher)
        g_starter.launcher =
            CreateThread(nullptr, kWorkerStackBytes, LauncherMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!g_starter.changed) g_starter.changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!g_starter.watcher && g_starter.changed)
        g_starter.watcher =
            CreateThread(nullptr, kWorkerStackBytes, WatcherMain, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ReleaseSRWLockExclusive(&g_starter.lock);
}

void GraphWorker::CloseStarter()
{
    AcquireSRWLockExclusive(&g_starter.lock);
    g_starter.stopping = true;
    const HANDLE threads[] = {g_starter.launcher, g_starter.watcher};
    std::vector<std::pair<std::weak_ptr<GraphWorker>, HANDLE>> watched;
    watched.swap(g_starter.watched);
    ReleaseSRWLockExclusive(&g_starter.lock);
    WakeAllConditionVariable(&g_starter.asked);
    if (g_starter.changed) SetEvent(g_starter.changed);
    for (const HANDLE thread : threads) {
        if (!thread) continue;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    AcquireSRWLockExclusive(&g_starter.lock);
    g_starter.launcher = g_starter.watcher = nullptr;
    ReleaseSRWLockExclusive(&g_starter.lock);
}

bool GraphWorker::CreateWorkerThread(const std::shared_ptr<GraphWorker>& worker)
{
    auto* keep = new (std::nothrow) std::shared_ptr<GraphWorker>(worker);
    HMODULE module = nullptr;
    // The thread's own reference on the module, given back as it ends.
    if (!keep ||
        !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadMain), &module)) {
        delete keep;
        return false;
    }
    g_running.Change(1);
    HANDLE thread =
        CreateThread(nullptr, kWorkerStackBytes, ThreadMain, keep, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        OutputDebugStringA("velmora: CreateThread failed\n");
        g_running.Change(-1);
        FreeLibrary(module);
        delete keep;
        return false;
    }
    CloseHandle(thread);
    return true;
}

GraphWorker::~GraphWorker() = default;

DWORD WINAPI GraphWorker::ThreadMain(void* parameter)
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThreadMain), &module);
    {
        const std::unique_ptr<std::shared_ptr<GraphWorker>> keep(static_cast<std::shared_ptr<GraphWorker>*>(parameter));
        (*keep)->Work();
    }
    g_running.Change(-1);
    FreeLibraryAndExitThread(module, 0);
}

void GraphWorker::Work()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
        AcquireSRWLockExclusive(&lock_);
        if (!made_) {
            made_ = true;
            makeFailure_ = "Velmora: Cannot initialize COM.  This module will not function.\n";
        }
        dead_ = true;
        threadRunning_ = false;
        ReleaseSRWLockExclusive(&lock_);
        WakeAllConditionVariable(&published_);
        return;
    }
    // Made on the first thread only; later threads find it made.
    const bool kept = (graphMade_ || MakeGraph()) && Serve();
    if (!kept) {
        LetGraphGo();
        AcquireSRWLockExclusive(&lock_);
        dead_ = true;
        threadRunning_ = false;
        ReleaseSRWLockExclusive(&lock_);
    }
    CoUninitialize();
}

bool GraphWorker::MakeGraph()
{
    const char* failure = TakePooledGraphSoon(&record_) ? nullptr : CreateGraph(&record_);
    if (failure) {
        OutputDebugStringA("velmora: MakeGraph failed\n");
        ReleaseGraph(&record_);
    } else {
        graphMade_ = true;
        SetUpGrabber(&record_);
    }
    GraphReport made;
    if (!failure) ReadReport(&record_, &made);
    AcquireSRWLockExclusive(&lock_);
    made.done = report_.done;
    report_ = made;
    made_ = true;
    makeFailure_ = failure;
    graphEvent_ = failure ? nullptr : GraphEventHandle(&record_);
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&published_);
    return !failure;
}

const char* GraphWorker::AwaitGraph(DWORD timeoutMs)
{
    AcquireSRWLockExclusive(&lock_);
    SleepUntil(&published_, &lock_, timeoutMs, [this] { return made_; });
    const char* failure = made_ ? makeFailure_ : "Velmora: Cannot create the graph builder.\n";
    ReleaseSRWLockExclusive(&lock_);
    return failure;
}

bool GraphWorker::Post(GraphCommand command)
{
    AcquireSRWLockExclusive(&lock_);
    bool posted = true;
    try {
        if (command.kind == CommandKind::kSeek && !queue_.empty() && queue_.back().kind == CommandKind::kSeek) {
            queue_.back().seq = command.seq;
            queue_.back().number = command.number;
        } else {
            if (command.kind == CommandKind::kLoad)
                queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                            [](const GraphCommand& queued) {
                                                return queued.kind != CommandKind::kVolume &&
                                                       queued.kind != CommandKind::kBalance &&
                                                       queued.kind != CommandKind::kRate;
                                            }),
                             queue_.end());
            queue_.push_back(std::move(command));
        }
    } catch (const std::bad_alloc&) {
        posted = false;
    }
    // Without a thread the command waits for the next call (Nudge); a worker
    // whose graph could not be made carries nothing out.
    if (posted && dead_)
        DropQueued();
    else if (posted)
        StartThread();
    ReleaseSRWLockExclusive(&lock_);
    if (posted) WakeAllConditionVariable(&posted_);
    return posted;
}

bool GraphWorker::AwaitDone(uint64_t seq, DWORD timeoutMs)
{
    AcquireSRWLockExclusive(&lock_);
    SleepUntil(&published_, &lock_, timeoutMs, [this, seq] { return report_.done >= seq || closing_; });
    const bool done = report_.done >= seq;
    ReleaseSRWLockExclusive(&lock_);
    return done;
}

void GraphWorker::Read(GraphReport* report, std::vector<PlayerMessage>* messages)
{
    AcquireSRWLockExclusive(&lock_);
    *report = report_;
    MoveMessages(&messages_, messages);
    ReleaseSRWLockExclusive(&lock_);
}

std::deque<GraphCommand> GraphWorker::TakeQueued(bool busyToo)
{
    AcquireSRWLockExclusive(&lock_);
    std::deque<GraphCommand> queued = std::move(queue_);
    queue_.clear();
    if (busyToo) queued.push_front(std::move(busy_));
    ReleaseSRWLockExclusive(&lock_);
    return queued;
}

void GraphWorker::Close(bool abandoned)
{
    {
        CLockGuard lock(&record_.frame->frameLock);
        record_.frame->frameBuffer.reset();
    }
    AcquireSRWLockExclusive(&lock_);
    const bool letsGo = !closing_ && !dead_ && made_ && !makeFailure_;
    closing_ = true;
    abandoned_ = abandoned;
    // A thread lets the graph go; a worker that never made one has none. A
    // graph abandoned to a platform hang may never be let go of: not waited for.
    if (letsGo) StartThread();
    counted_ = letsGo && !abandoned;
    if (counted_) g_closing.Change(1);
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&published_);
    WakeAllConditionVariable(&posted_);
}

void GraphWorker::Nudge()
{
    AcquireSRWLockExclusive(&lock_);
    if (!threadRunning_ && !closing_) {
        if (dead_)
            DropQueued();
        else if (!queue_.empty())
            // A command whose thread could not be started when it came.
            StartThread();
    }
    ReleaseSRWLockExclusive(&lock_);
    WakeAllConditionVariable(&published_);
}

void GraphWorker::DropQueued()
{
    if (queue_.empty()) return;
    try {
        for (const GraphCommand& command : queue_)
            if (command.kind == CommandKind::kLoad) messages_.push_back({kRenderFailed, true});
    } catch (const std::bad_alloc&) {
        // Unsaid: memory is short.
    }
    report_.done = queue_.back().seq;
    queue_.clear();
}

bool GraphWorker::Serve()
{
    Publish(0);
    for (;;) {
        GraphCommand command;
        bool have = false;
        AcquireSRWLockExclusive(&lock_);
        const bool closing = closing_;
        if (!closing && !queue_.empty()) {
            command = std::move(queue_.front());
            queue_.pop_front();
            have = true;
            report_.busySeq = command.seq;
            report_.busySince = GetTickCount64();
            report_.busyOnOldGraph = command.kind == CommandKind::kLoad;
            try {
                busy_ = command;
            } catch (const std::bad_alloc&) {
                // A load that hangs cannot be given to another worker.
                report_.busyOnOldGraph = false;
            }
        }
        ReleaseSRWLockExclusive(&lock_);
        if (closing) return false;
        if (have) {
            CarryOut(command);
            Publish(command.seq);
            continue;
        }
        const Woken woken = AwaitWork();
        if (woken == Woken::kCommand) continue;
        if (woken == Woken::kIdle) {
            // Idle: the thread ends, and the next post starts another. A graph
            // that plays on is watched for its end, else the thread stays.
            AcquireSRWLockExclusive(&lock_);
            const bool playing = Playing();
            ReleaseSRWLockExclusive(&lock_);
            if (playing && !Watch(self_.lock(), graphEvent_, true)) continue;
            AcquireSRWLockExclusive(&lock_);
            const bool idle = queue_.empty() && !closing_;
            if (idle) threadRunning_ = false;
            ReleaseSRWLockExclusive(&lock_);
            if (!idle) {
                if (playing) Watch(self_.lock(), nullptr, false);
                continue;
            }
            // An end signalled as the watch began found this thread still
            // running, and started none: this one goes on.
            if (playing && WaitForSingleObject(graphEvent_, 0) == WAIT_OBJECT_0) {
                AcquireSRWLockExclusive(&lock_);
                const bool goOn = !threadRunning_ && !closing_;
                if (goOn) threadRunning_ = true;
                ReleaseSRWLockExclusive(&lock_);
                if (goOn) {
                    Watch(self_.lock(), nullptr, false);
                    continue;
                }
            }
            return true;
        }
        Publish(0);
    }
}

GraphWorker::Woken GraphWorker::AwaitWork()
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        AcquireSRWLockExclusive(&lock_);
        // Only a running graph signals anything the report shows (its end).
        const bool running = graphEvent_ && Playing();
        const ULONGLONG spent = GetTickCount64() - start;
        const ULONGLONG left = spent < kLingerMs ? kLingerMs - spent : 0;
        const bool command =
            SleepUntil(&posted_, &lock_, static_cast<DWORD>(running ? std::min<ULONGLONG>(kEventPollMs, left) : left),
                       [this] { return !queue_.empty() || closing_; });
        ReleaseSRWLockExclusive(&lock_);
        if (command) return Woken::kCommand;
        if (running && WaitForSingleObject(graphEvent_, 0) == WAIT_OBJECT_0) return Woken::kGraphEvent;
        if (GetTickCount64() - start >= kLingerMs) return Woken::kIdle;
    }
}

void GraphWorker::CarryOut(const GraphCommand& command)
{
    switch (command.kind) {
        case CommandKind::kLoad: {
            // A file whose stream broke can leave Wine's Stop of the last
            // file's graph waiting for ever: until that Stop is past, a
            // replacing worker loads the new file afresh.
            LoadFile(&record_, command.path.empty() ? L"" : command.path.data(), command.usable, [this] {
                AcquireSRWLockExclusive(&lock_);
                report_.busyOnOldGraph = false;
                ReleaseSRWLockExclusive(&lock_);
            });
            // A newer load supersedes this one: what it said is not for the script.
            AcquireSRWLockExclusive(&lock_);
            const bool superseded = std::any_of(queue_.begin(), queue_.end(), [](const GraphCommand& queued) {
                return queued.kind == CommandKind::kLoad;
            });
            ReleaseSRWLockExclusive(&lock_);
            if (superseded) record_.said.clear();
            break;
        }
        case CommandKind::kRun:
            RunCommand(&record_);
            break;
        case CommandKind::kPause:
            PauseCommand(&record_);
            break;
        case CommandKind::kStop:
            StopCommand(&record_);
            break;
        case CommandKind::kSeek:
            SeekCommand(&record_, command.number);
            break;
        case CommandKind::kVolume:
            VolumeCommand(&record_, command.level);
            break;
        case CommandKind::kBalance:
            BalanceCommand(&record_, command.level);
            break;
        case CommandKind::kRate:
            RateCommand(&record_, command.number);
            break;
    }
}

void GraphWorker::Publish(uint64_t done)
{
    GraphReport fresh;
    ReadReport(&record_, &fresh);
    AcquireSRWLockExclusive(&lock_);
    fresh.done = done ? done : report_.done;
    report_ = fresh;
    MoveMessages(&record_.said, &messages_);
    ReleaseSRWLockExclusive(&lock_);
    // Lost when memory was short: the next command says its own.
    record_.said.clear();
    WakeAllConditionVariable(&published_);
}

// A graph that would not stop is left whole to its own last release, which
// stops it: Wine refuses to take filters out of a running graph, but only
// after it took the clock from them, and a renderer waiting on that clock
// then calls through null. An abandoned graph is not pooled: the command
// that never ended may have left it in any state.
void GraphWorker::LetGraphGo()
{
    // Its event may be closed with the graph.
    Watch(self_.lock(), nullptr, false);
    AcquireSRWLockExclusive(&lock_);
    const bool abandoned = abandoned_;
    ReleaseSRWLockExclusive(&lock_);
    bool whole = false;
    if (graphMade_) {
        const bool stopped = SUCCEEDED(StopGraphSplittersFirst(record_.graphBuilder.Get(), record_.mediaControl.Get()));
        if (stopped) LetFiltersGo(EmptyGraph(record_.graphBuilder.Get()));
        if (stopped && !abandoned) PoolGraph(&record_);
        if (!stopped) {
            AcquireSRWLockExclusive(&g_orphanLock);
            try {
                g_orphanMessages.push_back({"Velmora: Failed to stop rendering the graph.\n", false});
            } catch (const std::bad_alloc&) {
                // Lost: memory is short.
            }
            ReleaseSRWLockExclusive(&g_orphanLock);
        }
        whole = !stopped;
    }
    {
        // A graph that would not stop still holds its sound renderers.
        std::optional<SoundDeviceHold> soundDevice;
        if (whole) soundDevice.emplace();
        ReleaseGraph(&record_);
    }
    AcquireSRWLockExclusive(&lock_);
    const bool counted = counted_;
    counted_ = false;
    ReleaseSRWLockExclusive(&lock_);
    if (counted) g_closing.Change(-1);
}

bool GraphWorker::RoomForAGraphOnceClosed(GraphStep step, uint64_t pictureArea)
{
    if (RoomForAGraph(step, pictureArea)) return true;
    return g_closing.AwaitZero(kClosingWaitMs) && RoomForAGraph(step, pictureArea);
}

void GraphWorker::TakeOrphanMessages(std::vector<PlayerMessage>* messages)
{
    AcquireSRWLockExclusive(&g_orphanLock);
    MoveMessages(&g_orphanMessages, messages);
    ReleaseSRWLockExclusive(&g_orphanLock);
}

bool GraphWorker::AwaitNoneRunning(DWORD timeoutMs)
{
    return g_running.AwaitZero(timeoutMs);
}
