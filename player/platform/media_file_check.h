// A media file's header, read before the graph opens the file: the shape of
// its pictures, and the files that Wine's graph cannot open without taking
// the game's thread, or the game, with it.
#pragma once

#include "media/media_header.h"

enum class MediaFileRisk {
    kNone,
    // An ISO file cut short (media_header.h). Wine's parser
    // (winegstreamer's wg_parser_connect) waits inside RenderFile for each
    // stream's format, with no time limit and blind to the end of the
    // stream, and a stream that never delivers a whole sample never has one.
    kCutShort,
    // H.264 or HEVC video whose coded picture is wider than the shown one,
    // under Wine, where the system's GStreamer libav plugin is 1.24 or later
    // (read from the plugin's file; a plugin that cannot be found or read
    // counts as such). That decoder sizes one picture pool from two threads
    // without a lock: libav's frame threads to the coded width, the streaming
    // thread to the shown width, once a frame. The decoder then ends the
    // process with a fatal error ("video meta uses 336x240 instead of
    // 322x240"), or loses its pool and its stream stops for good, so that
    // the next Stop waits for ever. It happens already while the graph is
    // built. The 1.22 decoder keeps one pool size.
    kDecoderFault,
    // VP8 or VP9 with its alpha beside the picture (WebM's transparent
    // video), under Wine 8 and earlier. Their GStreamer (1.22 before 1.22.12;
    // 1.24 before 1.24.2) makes the bin that decodes such a stream, the bad
    // set's vp8alphadecodebin or vp9alphadecodebin, with a call that passes a
    // 32-bit 0 for a 64-bit queue property ("max-size-time"). On the 32-bit
    // GStreamer a 32-bit game decodes with, the call then reads the next
    // property's value, 1, as a name and faults on a streaming thread of
    // GStreamer's own, which ends the process inside RenderFile. Wine 10's
    // GStreamer (1.26) is mended. Which GStreamer, and whether its bad set
    // is there, cannot be seen from here: Wine's version stands for them.
    kAlphaDecoderFault,
    // A file of zero bytes (media_header.h): nothing to play. Wine 8 opens
    // an .mp3 with its MPEG-1 splitter, chosen by the extension, whose
    // GStreamer MPEG audio parser reads the whole file looking for a frame,
    // about 6 s a GiB, before RenderFile fails.
    kZeroFilled,
    // An MPEG transport stream under Wine (8 and 10 alike, once GStreamer's
    // bad set gives them its demuxer). The demuxer, pulled as Wine's
    // splitter drives it, never finds a program, so the file cannot render;
    // the splitter's clean-up after that failure can leave RenderFile
    // waiting for ever.
    kTransportStream,
};

// The file's own header (media_header.h), read through Win32; empty for a
// file that cannot be read as a disk file: the graph judges it.
MediaHeader ReadMediaFileHeader(const wchar_t* path);

// What opening the file with that header would risk.
MediaFileRisk RiskOfOpening(const MediaHeader& header);
