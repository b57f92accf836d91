// Routing a rendered file's video: the video renderers the graph chose are
// cut out, the main stream goes through the player's grabber into its null
// renderer, and further streams into null renderers of their own.
#pragma once

#include <vector>

#include "graph/graph.h"
#include "graph/video_types.h"
#include "velmora.h"

// The stream the grabber is to take, freed from what the graph builder
// connected it to.
struct MainVideo {
    // Null when the graph has no video stream.
    ComPtr<IPin> upstream;
    // A pin the graph builder left free (it found no way to draw the
    // stream), rather than one a renderer was cut from.
    bool loose = false;
    // The first video type upstream offers that the player takes.
    VideoOffer offer;
    // The other video streams, each freed from its renderer.
    std::vector<ComPtr<IPin>> further;
};

// Cuts every video renderer out of the graph, and names the stream to draw
// first: the largest picture (the film, not a thumbnail or cover beside
// it), then the splitter's order; without a renderer, a video stream the
// graph builder left free.
MainVideo FreeMainVideo(IGraphBuilder* graph);

// Routes the main stream through the grabber into the null renderer, in the
// format its offer and the file's facts call for, and the further streams into null
// renderers of their own. False when the graph has no video the grabber
// takes.
bool RouteVideoToGrabber(Velmora* record, const MainVideo& main);

// An output pin left unconnected whose first offer is video: a stream the
// graph builder found no way to draw. Null when there is none.
ComPtr<IPin> FindLooseVideoPin(IGraphBuilder* graph);
