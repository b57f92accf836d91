// Routing a rendered file's sound: one sound stream plays.
#pragma once

#include "graph/graph.h"

// The graph builder renders every sound track of a file into a renderer of
// its own, so that several played at once and the graph's levels reached
// only one of them. The stream the splitter offers first keeps its
// renderer; the others' renderers are taken out, leaving their pins free,
// and a splitter does not read a stream whose pin is free.
void KeepOneSoundStream(IGraphBuilder* graph);
