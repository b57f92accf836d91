// What collected players leave for the next New: their graphs, stopped and
// emptied, and their textures. The platform keeps something for every
// filter graph made (under Wine an event, never closed), and a texture can
// never be given back to the drawing surface, so a script that makes a
// player per clip would otherwise grow the game without end.
//
// Threads: graphs are taken and pooled by the players' workers, under the
// pool's lock; textures, opening and closing belong to the scripting thread.
#pragma once

#include <cstdint>

#include "velmora.h"

// Moves a pooled graph into graph, whose members are all null: false when
// none is pooled.
bool TakePooledGraph(PlayerGraph* graph);

// Keeps graph, stopped and emptied of the file's filters, for a later New,
// and leaves graph's members null. A graph that finds the pool full, or comes
// after the module closed, is let go of.
void PoolGraph(PlayerGraph* graph);

// A texture of a collected player, for the next player: false when none.
bool TakeFreeTexture(int32_t* textureId);
void FreeTexture(int32_t textureId);

// Pools graphs from now on: the module entered COM.
void OpenPool();

// Lets go of every pooled graph, and pools none until the pool is opened
// again: the module is about to leave COM.
void ClosePool();
