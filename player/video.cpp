// Video queries, and drawing the latest frame through the engine's surface.
#include "graph_worker.h"
#include "media/units.h"
#include "module_entry.h"
#include "surface.h"
#include "velmora.h"

extern IVguiSurface* g_surface;

namespace {

// A build for scripts/bench-paint's comparison uploads on every paint, as
// the player once did.
#ifdef VELMORA_UPLOAD_EVERY_PAINT
constexpr bool kUploadEveryPaint = true;
#else
constexpr bool kUploadEveryPaint = false;
#endif

// The texture's side once a file with video was rendered; 0 before, which
// uploads nothing.
int32_t TextureSide(const Player* player)
{
    return player->report.videoSeen ? kTextureSide : 0;
}

}  // namespace

int VelmoraIsVideo(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    HostOf(state)->PushBoolean(player->report.hasVideo);
    return 1;
}

int VelmoraGetVideoSize(LuaState state)
{
    Player* player = CheckedPlayer(state);
    if (!player) return 0;
    const ShownSize shown = player->report.videoSize;
    HostOf(state)->PushInteger(shown.width);
    HostOf(state)->PushInteger(shown.height);
    HostOf(state)->PushInteger(TextureSide(player));
    HostOf(state)->PushInteger(TextureSide(player));
    return 4;
}

int VelmoraRenderVideo(LuaState state)
{
    Player* player = CheckedPlayer<IntegerArg, IntegerArg, IntegerArg, IntegerArg>(state);
    // Without the engine's surface there is nothing to draw on.
    if (!player || !g_surface) return 0;

    // The buffer goes up when a frame came since its last upload, or when
    // the texture may have lost its pixels (never uploaded, not drawable, or
    // uploaded from the buffer of a worker since replaced); otherwise the
    // texture already shows it.
    FrameState* frame = player->worker->Frame().get();
    const bool drawable = g_surface->IsTextureValid(player->textureId);
    const bool newFrame = frame->frameCount.load(std::memory_order_acquire) != player->uploadedFrameCount;
    const bool sameBuffer = player->textureUploaded && player->uploadedFrom == frame;
    // A newer frame for a texture that shows the one before waits for no
    // one: while the callback writes the frame after it (a large picture's
    // conversion takes milliseconds), the texture keeps the older frame and
    // the next draw takes the newer one.
    const bool mustUpload = kUploadEveryPaint || !drawable || !sameBuffer;
    bool locked = false;
    if (mustUpload) {
        frame->frameLock.Lock();
        locked = true;
    } else if (newFrame) {
        locked = frame->frameLock.TryLock();
    }
    if (locked) {
        // The whole texture, so that a frame is never seen half written.
        if (frame->frameBuffer) {
            player->uploadedFrameCount = frame->frameCount.load(std::memory_order_relaxed);
            const int32_t side = TextureSide(player);
            g_surface->UploadTextureRGBA(player->textureId, frame->frameBuffer.get(), side, side, 0, 1);
            player->textureUploaded = true;
            player->uploadedFrom = frame;
        }
        frame->frameLock.Unlock();
    }
    if (!g_surface->IsTextureValid(player->textureId)) return 0;

    const int x = IntegerArg::Get(state, 2);
    const int y = IntegerArg::Get(state, 3);
    const int w = IntegerArg::Get(state, 4);
    const int h = IntegerArg::Get(state, 5);
    g_surface->SetDrawColor(255, 255, 255, 255);
    g_surface->BindTexture(player->textureId);
    g_surface->DrawTexturedRectangle(x, y, SaturatedSum(x, w), SaturatedSum(y, h));
    return 0;
}
