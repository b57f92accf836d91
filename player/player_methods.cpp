// The playback methods: each posts its command to the player's worker, or
// answers from the worker's last report overlaid with what the script asked
// that is not yet carried out. Only RenderFile waits, and for a bounded time.
#include <windows.h>

#include <cmath>
#include <cwchar>
#include <new>
#include <utility>

#include "graph_control.h"
#include "graph_worker.h"
#include "media/units.h"
#include "module_entry.h"
#include "script_path.h"
#include "velmora.h"

namespace {

// A build for scripts/bench-hitch's comparison waits for every seek to be
// carried out, as the player once did.
#ifdef VELMORA_WAITING_SEEK
constexpr bool kWaitForSeeks = true;
#else
constexpr bool kWaitForSeeks = false;
#endif

const char kCommandAbandoned[] =
    "Velmora: The platform did not finish with the graph within 10 seconds; the player goes on with a new one.\n";

// How often a waiting RenderFile looks whether the worker is stuck.
constexpr DWORD kAwaitSliceMs = 100;

// A worker whose command has not ended within kCommandBoundMs is left to
// it (a platform hang): a new worker takes the commands queued behind, the
// stuck one counts as carried out and failed, and a load as not rendered;
// a load stuck on stopping the last file's graph is the new worker's first
// command instead. True when the worker was replaced.
bool ReplaceStuckWorker(Player* player)
{
    const GraphReport report = player->report;
    if (report.busySince == 0 || GetTickCount64() - report.busySince < kCommandBoundMs) return false;
    OutputDebugStringA("velmora: replacing a stuck worker\n");
    const bool load = report.busySeq == player->loadSeq;
    const bool loadAgain = load && report.busyOnOldGraph;
    const uint64_t done = loadAgain ? report.busySeq - 1 : report.busySeq;
    std::shared_ptr<GraphWorker> fresh = GraphWorker::Start(player->volume, player->balance, done);
    if (!fresh) return false;  // tried again at the next call
    const std::shared_ptr<GraphWorker> stuck = std::move(player->worker);
    player->worker = fresh;
    stuck->Close(true);
    for (GraphCommand& command : stuck->TakeQueued(loadAgain)) player->worker->Post(std::move(command));
    player->report = GraphReport{};
    player->report.done = done;
    try {
        player->messages.push_back({kCommandAbandoned, false});
        if (load && !loadAgain) player->messages.push_back({kRenderFailed, true});
    } catch (const std::bad_alloc&) {
        // Unsaid: memory is short.
    }
    return true;
}

// Numbers the command and queues it: its number, or 0 when memory is short.
uint64_t Post(Player* player, GraphCommand command)
{
    command.seq = player->posted + 1;
    if (!player->worker->Post(std::move(command))) return 0;
    return ++player->posted;
}

// Waits until the command seq is carried out, or found stuck and given up.
void AwaitCommand(Player* player, uint64_t seq)
{
    ULONGLONG start = GetTickCount64();
    for (;;) {
        if (player->worker->AwaitDone(seq, kAwaitSliceMs)) return;
        player->worker->Read(&player->report, &player->messages);
        if (player->report.done >= seq) return;
        // A new worker has yet to begin: the bound starts again.
        if (ReplaceStuckWorker(player)) start = GetTickCount64();
        // A worker that is neither busy nor done has ended (it could not
        // make its graph): nothing more will come.
        if (player->report.busySince == 0 && GetTickCount64() - start >= kCommandBoundMs) return;
    }
}

// Queues a load of the script's path (a path that does not fit, or does not
// convert, renders nothing rather than a truncated or unterminated name):
// the command's number, or 0.
uint64_t PostLoad(LuaState state, Player* player)
{
    GraphCommand command;
    command.kind = CommandKind::kLoad;
    wchar_t path[kScriptPathCharacters];
    command.usable = PathFromScript(TextArg::Get(state, 2), path);
    try {
        if (command.usable) command.path.assign(path, path + wcslen(path) + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const uint64_t seq = Post(player, std::move(command));
    if (!seq) return 0;
    // A new file starts stopped, at its beginning.
    player->loadSeq = player->stateSeq = player->seekSeq = seq;
    player->stateTarget = State_Stopped;
    player->seekTarget = 0;
    return seq;
}

bool Pending(const Player* player, uint64_t seq)
{
    return seq > player->report.done;
}

int ChangeState(LuaState state, CommandKind kind, FILTER_STATE target)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    GraphCommand command;
    command.kind = kind;
    const uint64_t seq = Post(player, std::move(command));
    if (seq) {
        player->stateSeq = seq;
        player->stateTarget = target;
    }
    return 0;
}

int IsGraphIn(LuaState state, FILTER_STATE wanted)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    OAFilterState current = player->stateTarget;
    if (!Pending(player, player->stateSeq)) {
        if (!player->report.stateKnown) {
            HostOf(state)->PrintMessage("Velmora: Failed to get the state of the graph.\n");
            return 0;
        }
        current = player->report.state;
    }
    HostOf(state)->PushBoolean(current == wanted);
    return 1;
}

// The level the script last set, which every file rendered is given: a
// graph without sound, or without a file, cannot tell it.
int GetAudioLevel(LuaState state, long Player::*kept)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    HostOf(state)->PushFloat(static_cast<float>(player->*kept));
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
int SetAudioLevel(LuaState state, CommandKind kind, long Player::*kept, long lowest, long highest)
{
    Player* player = CheckedPlayer<NumberArg>(state);
    if (!player) return 0;
    const double given = NumberArg::Get(state, 2);
    if (!(std::fabs(given) <= kLargestLevel)) return 0;
    const long level = IntegerArg::Get(state, 2);
    if (level < lowest || level > highest) return 0;
    player->*kept = level;
    GraphCommand command;
    command.kind = kind;
    command.level = level;
    Post(player, std::move(command));
    return 0;
}

}  // namespace

void TakeReport(LuaState state, Player* player)
{
    player->worker->Nudge();
    player->worker->Read(&player->report, &player->messages);
    GraphWorker::TakeOrphanMessages(&player->messages);
    ReplaceStuckWorker(player);
    // One by one, each taken off before it is printed: a message can raise a
    // Lua error, which leaves the rest for the next call.
    while (!player->messages.empty()) {
        const PlayerMessage message = player->messages.front();
        player->messages.erase(player->messages.begin());
        if (message.asError)
            HostOf(state)->ReportError(message.text);
        else
            HostOf(state)->PrintMessage(message.text);
    }
}

int VelmoraRenderFile(LuaState state)
{
    Player* player = CheckedPlayer<TextArg>(state);
    if (!player) return 0;
    const uint64_t seq = PostLoad(state, player);
    if (!seq) return 0;
    AwaitCommand(player, seq);
    TakeReport(state, player);
    return 0;
}

int VelmoraRenderFileAsync(LuaState state)
{
    Player* player = CheckedPlayer<TextArg>(state);
    if (player) PostLoad(state, player);
    return 0;
}

int VelmoraIsLoading(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    HostOf(state)->PushBoolean(Pending(player, player->loadSeq));
    return 1;
}

int VelmoraHasFilters(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    HostOf(state)->PushBoolean(player->report.hasFilters);
    return 1;
}

int VelmoraRunGraph(LuaState state)
{
    return ChangeState(state, CommandKind::kRun, State_Running);
}

int VelmoraStopGraph(LuaState state)
{
    return ChangeState(state, CommandKind::kStop, State_Stopped);
}

int VelmoraPauseGraph(LuaState state)
{
    return ChangeState(state, CommandKind::kPause, State_Paused);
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
    return SetAudioLevel(state, CommandKind::kVolume, &Player::volume, kVolumeSilent, kVolumeFull);
}

int VelmoraGetVolume(LuaState state)
{
    return GetAudioLevel(state, &Player::volume);
}

int VelmoraSetBalance(LuaState state)
{
    return SetAudioLevel(state, CommandKind::kBalance, &Player::balance, kBalanceLeft, kBalanceRight);
}

int VelmoraGetBalance(LuaState state)
{
    return GetAudioLevel(state, &Player::balance);
}

int VelmoraGetDuration(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(player->report.duration));
    return 1;
}

// A seek's target until it is carried out; then the presented position,
// which is the target until a frame of that time is shown.
int VelmoraGetCurrentPosition(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    const LONGLONG position = Pending(player, player->seekSeq)
                                  ? player->seekTarget
                                  : PresentedPosition(player->report, player->worker->Frame().get(), NowTicks());
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(position));
    return 1;
}

int VelmoraGetStopPosition(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    HostOf(state)->PushFloat(ReferenceTimeToSeconds(player->report.stopPosition));
    return 1;
}

int VelmoraGetRate(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    const double rate = Pending(player, player->rateSeq) ? player->rateTarget : player->report.rate;
    HostOf(state)->PushFloat(static_cast<float>(rate));
    return 1;
}

int VelmoraSetRate(LuaState state)
{
    Player* player = CheckedPlayer<NumberArg>(state);
    if (!player) return 0;
    GraphCommand command;
    command.kind = CommandKind::kRate;
    command.number = NumberArg::Get(state, 2);
    const uint64_t seq = Post(player, std::move(command));
    if (seq) {
        player->rateSeq = seq;
        player->rateTarget = NumberArg::Get(state, 2);
    }
    return 0;
}

// NaN and infinities are no position; the others are held inside the file,
// whose length the worker knows once a load in flight has ended. Seeks that
// come faster than the graph follows merge on the worker's queue.
int VelmoraSetCurrentPosition(LuaState state)
{
    Player* player = CheckedPlayer<NumberArg>(state);
    if (!player) return 0;
    const double seconds = NumberArg::Get(state, 2);
    const LONGLONG known = Pending(player, player->loadSeq) ? -1 : player->report.duration;
    LONGLONG target = 0;
    if (!SeekTarget(seconds, known, &target)) {
        HostOf(state)->PrintMessage("Velmora: Failed to set current position.\n");
        return 0;
    }
    GraphCommand command;
    command.kind = CommandKind::kSeek;
    command.number = seconds;
    const uint64_t seq = Post(player, std::move(command));
    if (!seq) return 0;
    player->seekSeq = seq;
    player->seekTarget = target;
    if (kWaitForSeeks) {
        AwaitCommand(player, seq);
        TakeReport(state, player);
    }
    return 0;
}
