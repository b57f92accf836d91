// A load, on the player's worker: builds the file's playback graph and routes
// its main video stream through the player's Sample Grabber into the Null
// Renderer.
#include <windows.h>
#include <dshow.h>

#include "graph/graph.h"
#include "graph_control.h"
#include "graph_worker.h"
#include "load_steps.h"
#include "media/media_header.h"
#include "platform/address_margin.h"
#include "platform/media_file_check.h"
#include "platform/platform.h"
#include "platform/sound_devices.h"
#include "platform/trace.h"
#include "script_path.h"
#include "sound_route.h"
#include "velmora.h"
#include "video_geometry.h"
#include "video_route.h"

const char kRenderFailed[] = "Unable to render the specified file.  This may be due to a missing codec.\n";

namespace {

const char kDecoderFault[] =
    "Velmora: This Wine's video decoder can crash the game on H.264 or HEVC video of this width; the file is not "
    "rendered.\n";
const char kAlphaDecoderFault[] =
    "Velmora: This Wine's GStreamer crashes the game on VP8 or VP9 video with an alpha channel; the file is not "
    "rendered.\n";
const char kVideoLost[] = "Velmora: The file's video cannot be decoded; only its sound plays.\n";
const char kVideoTooShort[] =
    "Velmora: The file's video is too short beside its sound for this platform to show it; only its sound plays.\n";

// Every video stream of the header is one Wine's splitter leaves out as a
// preview image: the video is not undecodable, only too short.
bool AllTakenForPreview(const MediaHeader& header)
{
    for (const VideoStream& stream : header.videoStreams)
        if (!stream.takenForPreview) return false;
    return !header.videoStreams.empty();
}

// The clock of the graph's new filters: on Windows the sound renderer's,
// which follows the sound device. Under Wine that clock is a plain system
// clock aggregated by the renderer, which Wine 8 never frees: once the
// frames were timed by it, its thread lived on with it, one for each file
// with sound. So under Wine the graph keeps a system clock of its own, the
// same time, for file after file.
void SetGraphClock(Velmora* record)
{
    ComPtr<IMediaFilter> filter;
    if (RunningOnWine() && SUCCEEDED(record->graphBuilder.As(&filter))) {
        if (!record->clock)
            Traced(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&record->clock)),
                   "creation of the graph's clock");
        if (record->clock && SUCCEEDED(Traced(filter->SetSyncSource(record->clock.Get()), "SetSyncSource"))) return;
    }
    Traced(record->graphBuilder->SetDefaultSyncSource(), "SetDefaultSyncSource");
}

}  // namespace

void LoadFile(Velmora* record, const wchar_t* path, bool usable, const std::function<void()>& oldStopped)
{
    LoadSteps steps;

    // A device or pipe (a serial port, a terminal, a FIFO) is never read: a
    // read can wait for ever.
    usable = usable && !OpensAsDevice(path);
    steps.Mark("path");

    if (FAILED(StopGraphSplittersFirst(record->graphBuilder.Get(), record->mediaControl.Get())))
        record->Say("Velmora: Failed to stop rendering the graph.\n");
    oldStopped();
    steps.Mark("stop_old");
    // Held until the old file's renderers and any the new file leaves over
    // are let go of, below.
    const SoundDeviceHold soundDevice;
    // The last file's sound renderers are let go of once the new file is
    // rendered: Wine closes the sound device with the last renderer on it
    // (2-12 ms, nearly all of emptying the graph) and would open it again
    // straight away for the new one.
    const std::vector<ComPtr<IBaseFilter>> oldSoundRenderers =
        DirectSoundRenderers(EmptyGraph(record->graphBuilder.Get()));
    steps.Mark("empty_old");

    // Checked once the old graph has given back its threads: Wine hangs for
    // good in RenderFile when the new graph cannot make them, and GLib ends
    // the process when it cannot allocate a decoded frame, whose size the
    // header tells.
    const MediaHeader header = usable ? ReadMediaFileHeader(path) : MediaHeader{};
    const bool room = GraphWorker::RoomForAGraphOnceClosed(GraphStep::kRender, LargestPictureArea(header));
    if (!room) record->Say("Velmora: Not enough address space left to render the file.\n");
    const MediaFileRisk risk = RiskOfOpening(header);
    steps.Mark("room_header");
    const bool renders = usable && room && risk == MediaFileRisk::kNone;
    if (renders) ListSoundDevicesOnce();
    const bool rendered = renders && SUCCEEDED(record->graphBuilder->RenderFile(path, nullptr));
    steps.Mark("RenderFile");

    const MainVideo mainVideo = FreeMainVideo(record->graphBuilder.Get());
    record->facts = DecideFileFacts(header, mainVideo.offer);
    record->hasVideo = RouteVideoToGrabber(record, mainVideo);
    KeepOneSoundStream(record->graphBuilder.Get());
    steps.Mark("grabber");
    if (record->hasVideo) RecordGeometry(record);
    // A video stream with no decoder: Wine 8's splitter drops it, so only the
    // header tells; Wine 10's may leave its pin free.
    const bool videoLost = rendered && !record->hasVideo &&
                           (!header.videoStreams.empty() || FindLooseVideoPin(record->graphBuilder.Get()));

    // The grabber and the null renderer come back from the last file without
    // a clock, and Wine's graph keeps its old clock when the last file had no
    // sound, so they would hand every frame on at once: give the whole graph
    // a clock again.
    SetGraphClock(record);
    steps.Mark("geometry_clock");
    // The graph remembers the last file's position across files: start the
    // new one at its beginning.
    Traced(SetGraphPosition(record, 0), "the seek to the start of a new file");
    steps.Mark("seek_0");
    TakeFileTiming(record);
    // The script's levels hold for every file; a file without sound refuses them.
    Traced(record->basicAudio->put_Volume(record->volume), "put_Volume of a new file");
    Traced(record->basicAudio->put_Balance(record->balance), "put_Balance of a new file");
    steps.Mark("timing_levels");
    if (rendered) steps.Print(path);
    if (risk == MediaFileRisk::kDecoderFault) record->Say(kDecoderFault);
    if (risk == MediaFileRisk::kAlphaDecoderFault) record->Say(kAlphaDecoderFault);
    if (videoLost) record->Say(AllTakenForPreview(header) ? kVideoTooShort : kVideoLost);
    if (!rendered) record->SayError(kRenderFailed);
}
