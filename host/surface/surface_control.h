// What the stand-in surface module records, read by the host for scripts.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

struct SurfaceDraw {
    int texture;
    int color[4];
    int rect[4];
};

constexpr int kBytesPerPixel = 4;  // red, green, blue, alpha

struct SurfaceTexture {
    int width = 0;
    int height = 0;
    int uploads = 0;
    bool invalid = false;               // set by a test: the surface then calls it not drawable
    std::vector<unsigned char> pixels;  // RGBA, rows top first
};

// The draws kept: a script that draws every frame for hours must not fill
// the process with its record.
constexpr size_t kKeptDraws = 1000;

struct SurfaceRecord {
    std::deque<SurfaceDraw> draws;         // the latest kKeptDraws, oldest first
    unsigned long long drawCount = 0;      // every draw ever made
    std::vector<SurfaceTexture> textures;  // index = id - 1
};

// Exported by vguimatsurface.dll for the host only.
typedef SurfaceRecord* (*SurfaceRecordFn)();
