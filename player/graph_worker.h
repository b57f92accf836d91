// A player's graph on threads of the module's own, which make or take the
// graph, carry out the script's commands on it in order, and let it go.
//
// Threads. At most one thread of the worker's runs at a time, in the
// multithreaded apartment, and only it calls the graph and its filters,
// from their making to their release (which pools them: player_pool.h). It
// ends when it has had nothing to do for a moment, and the next command
// starts another: the graph lives in the apartment, not on one thread. The
// scripting thread only posts commands and reads the report the worker
// publishes after each of them, so no script call waits for DirectShow.
// Both sides share lock_: the queue, the report and the messages under it.
// The frame state the worker's grabber writes on DirectShow's streaming
// thread has its own lock (frame_state.h).
//
// Lifetime. A worker's thread holds a reference on the worker until it
// ends, and a reference on the module, so that the module stays mapped while
// any worker's thread still runs: a player collected during a load that
// never ends leaves its thread behind, and the module with it, rather than
// code that is gone.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "frame_state.h"
#include "platform/address_margin.h"
#include "graph_report.h"
#include "velmora.h"

enum class CommandKind { kLoad, kRun, kPause, kStop, kSeek, kVolume, kBalance, kRate };

struct GraphCommand {
    uint64_t seq = 0;  // the player's count of commands, which the report's done follows
    CommandKind kind = CommandKind::kRun;
    double number = 0;          // kSeek: seconds; kRate: the rate
    long level = 0;             // kVolume, kBalance
    bool usable = false;        // kLoad: the path converted
    std::vector<wchar_t> path;  // kLoad: terminated
};

class GraphWorker {
public:
    // Starts a worker for a player whose levels are volume and balance and
    // whose commands up to done are carried out; its thread makes or takes
    // the graph. Null when no thread can be started.
    static std::shared_ptr<GraphWorker> Start(long volume, long balance, uint64_t done);

    ~GraphWorker();
    GraphWorker(const GraphWorker&) = delete;
    GraphWorker& operator=(const GraphWorker&) = delete;

    // Waits at most timeoutMs for the graph: null once it is made, else the
    // message of the step that failed.
    const char* AwaitGraph(DWORD timeoutMs);

    // Queues a command. A seek merges with a seek queued behind the one
    // carried out now; a load drops the commands queued before it that it
    // makes pointless (states and seeks). False when memory is short.
    bool Post(GraphCommand command);

    // Waits at most timeoutMs until the report's done reaches seq.
    bool AwaitDone(uint64_t seq, DWORD timeoutMs);

    // The report as the worker last published it, with the messages said
    // since the last call moved into messages.
    void Read(GraphReport* report, std::vector<PlayerMessage>* messages);

    // The commands not yet begun, taken away: for the worker that replaces
    // this one. With busyToo, the command carried out now leads them.
    std::deque<GraphCommand> TakeQueued(bool busyToo);

    // Lets the graph go once the command carried out now ends: stopped,
    // emptied and pooled, or, when abandoned (the command never ended, so the
    // graph cannot be trusted), released. The frame state stops taking frames
    // at once.
    void Close(bool abandoned);

    // Starts a thread for commands queued while the worker could start none;
    // a worker that can run no thread counts its queued commands as carried
    // out and failed. (The watcher's thread starts one for a watched graph
    // that signals its end.)
    void Nudge();

    // The frame state the worker's grabber writes.
    const std::shared_ptr<FrameState>& Frame() const { return record_.frame; }

    // What the teardown of collected players said, moved into messages.
    static void TakeOrphanMessages(std::vector<PlayerMessage>* messages);

    // Whether the address space has room for the step (address_margin.h),
    // waiting first, a few seconds at most, for the graphs of collected
    // players to be let go of when it has not: a script that drops its
    // players and makes new ones must not find the space still taken.
    static bool RoomForAGraphOnceClosed(GraphStep step, uint64_t pictureArea = 0);

    // Starts the threads that make the workers' threads and watch the idle
    // workers' playing graphs; stops them, once the threads asked for are
    // made. Start-up and close of the module.
    static void OpenStarter();
    static void CloseStarter();

    // Waits, at most timeoutMs, until no worker's thread runs.
    static bool AwaitNoneRunning(DWORD timeoutMs);

private:
    GraphWorker() = default;

    static DWORD WINAPI ThreadMain(void* parameter);
    // Under lock_: starts a thread unless one runs (through the launcher's
    // thread when it runs); false when none can be.
    bool StartThread();
    static bool QueueForStarter(const std::shared_ptr<GraphWorker>& worker);
    // Has the watcher's thread watch event for the worker (watch), or stop
    // watching any of its; false when it cannot be watched.
    static bool Watch(const std::shared_ptr<GraphWorker>& worker, HANDLE event, bool watch);
    static void Launch(const std::shared_ptr<GraphWorker>& worker);
    static bool CreateWorkerThread(const std::shared_ptr<GraphWorker>& worker);
    static DWORD WINAPI LauncherMain(void* parameter);
    static DWORD WINAPI WatcherMain(void* parameter);
    // Under lock_: the queued commands counted as carried out, a load among
    // them as not rendered.
    void DropQueued();
    void Work();
    // Carries out commands until the worker closes (false) or idles (true).
    bool Serve();
    // What ended a wait for work: a command (or Close), the graph's event, or
    // kLingerMs with neither.
    enum class Woken { kCommand, kGraphEvent, kIdle };
    Woken AwaitWork();

    // Under lock_: the graph runs and has not ended, as last published.
    bool Playing() const { return report_.stateKnown && report_.state == State_Running && !report_.ended; }

    bool MakeGraph();
    void CarryOut(const GraphCommand& command);
    // Publishes what the graph tells now, with done (0: as it was).
    void Publish(uint64_t done);
    void LetGraphGo();

    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE published_ = CONDITION_VARIABLE_INIT;
    // The worker's thread waits on it for a command, or Close.
    CONDITION_VARIABLE posted_ = CONDITION_VARIABLE_INIT;
    // Under lock_.
    std::deque<GraphCommand> queue_;
    GraphCommand busy_;  // the command carried out now
    GraphReport report_;
    std::vector<PlayerMessage> messages_;
    bool made_ = false;
    const char* makeFailure_ = nullptr;
    bool closing_ = false;
    bool abandoned_ = false;
    bool threadRunning_ = false;
    // Close counted this worker among those whose graphs are being let go of.
    bool counted_ = false;
    // No thread will run again: COM could not be entered.
    bool dead_ = false;
    // The event the graph sets while events are queued, or null.
    HANDLE graphEvent_ = nullptr;
    std::weak_ptr<GraphWorker> self_;

    // The worker's thread only, but for record_.frame, set before the thread
    // starts, whose contents the grabber and the scripting thread share
    // under its own lock.
    Velmora record_;
    bool graphMade_ = false;
};
