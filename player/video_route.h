// Routing a rendered file's video: the video renderers the graph chose are
// cut out, the main stream goes through the player's grabber into its null
// renderer, and further streams into null renderers of their own.
#pragma once

#include "graph/graph.h"
#include "velmora.h"

struct MediaHeader;

// Replaces every video renderer: the main stream goes through the grabber
// into the null renderer, the others into null renderers of their own.
// Without a renderer, a video stream the graph could not draw goes to the
// grabber as it is. False when the graph has no video the grabber takes.
bool RouteVideoToGrabber(Velmora* record, const MediaHeader& header);

// An output pin left unconnected whose first offer is video: a stream the
// graph builder found no way to draw. Null when there is none.
ComPtr<IPin> FindLooseVideoPin(IGraphBuilder* graph);
