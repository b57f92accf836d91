// The player's commands carried out on its graph, on the worker's thread
// (graph_worker.h): each says its failures on the record, for the script.
#pragma once

#include <functional>

#include "graph_report.h"
#include "velmora.h"

// Reported as an error when a file is not rendered.
extern const char kRenderFailed[];

// Stops the last file, renders path (usable: the script's path converted)
// and routes its video through the grabber. oldStopped is called once the
// last file's graph has stopped (or failed to): a hang after it is the new
// file's.
void LoadFile(Velmora* record, const wchar_t* path, bool usable, const std::function<void()>& oldStopped);

void RunCommand(Velmora* record);
void PauseCommand(Velmora* record);
void StopCommand(Velmora* record);
// seconds as the script gave it, held inside the file.
void SeekCommand(Velmora* record, double seconds);
void VolumeCommand(Velmora* record, long level);
void BalanceCommand(Velmora* record, long level);
void RateCommand(Velmora* record, double rate);

// Notes the graph's queued events (the end of its streams).
void NoteEvents(Velmora* record);

// What the graph tells now, into report (all but done and busy).
void ReadReport(Velmora* record, GraphReport* report);

// Moves the player's graph to position (reference time) as seen from the
// start, with the stop position where it was, and starts counting its
// samples' times from there.
HRESULT SetGraphPosition(Velmora* record, LONGLONG position);

// Applies what the file's facts tell of its timing, and chooses how the end
// of the new graph is told: by the main video renderer when the graph has
// video, else by the graph.
void TakeFileTiming(Velmora* record);
