// Files that the platform's decoder cannot open without risking the game.
#pragma once

// Whether opening the file would reach a fault of the decoder that Wine 9 and
// later use: GStreamer's libav video decoder (1.24 and later) sizes one
// picture pool from two threads without a lock when the coded picture is
// wider than the shown one (H.264 at a width that is no multiple of 16, HEVC
// at one that is no multiple of 8). One thread sizes it to the coded width,
// the other to the shown width, once a frame; the decoder then ends the
// process with a fatal error ("video meta uses 336x240 instead of 322x240"),
// or loses its pool and its stream stops for good, so that the next Stop
// waits for ever. It happens already while the graph is built, so the file
// is looked at (its header only) before. False on Windows and on Wine 8,
// whose decoder keeps one pool size.
bool DecoderFaultsOn(const wchar_t* path);
