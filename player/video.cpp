// Video queries, and drawing the latest frame through the engine's surface.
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
int32_t TextureSide(const Velmora* record)
{
    return record->videoSeen ? kTextureSide : 0;
}

}  // namespace

int VelmoraIsVideo(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    HostOf(state)->PushBoolean(record->hasVideo);
    return 1;
}

int VelmoraGetVideoSize(LuaState state)
{
    Velmora* record = CheckedRecord(state);
    if (!record) return 0;
    const ShownSize shown = Turned(record->frame->videoShown, record->frame->videoTurn);
    HostOf(state)->PushInteger(shown.width);
    HostOf(state)->PushInteger(shown.height);
    HostOf(state)->PushInteger(TextureSide(record));
    HostOf(state)->PushInteger(TextureSide(record));
    return 4;
}

int VelmoraRenderVideo(LuaState state)
{
    Velmora* record = CheckedRecord<IntegerArg, IntegerArg, IntegerArg, IntegerArg>(state);
    // Without the engine's surface there is nothing to draw on.
    if (!record || !g_surface) return 0;

    // The buffer goes up when a frame came since its last upload, or when
    // the texture may have lost its pixels (never uploaded, or not
    // drawable); otherwise the texture already shows it.
    const bool drawable = g_surface->IsTextureValid(record->textureId);
    const bool newFrame = record->frame->frameCount.load(std::memory_order_acquire) != record->uploadedFrameCount;
    if (record->frame->frameBuffer && (kUploadEveryPaint || newFrame || !drawable || !record->textureUploaded)) {
        // The whole texture, so that a frame is never seen half written.
        CLockGuard lock(&record->frame->frameLock);
        record->uploadedFrameCount = record->frame->frameCount.load(std::memory_order_relaxed);
        const int32_t side = TextureSide(record);
        g_surface->UploadTextureRGBA(record->textureId, record->frame->frameBuffer.get(), side, side, 0, 1);
        record->textureUploaded = true;
    }
    if (!g_surface->IsTextureValid(record->textureId)) return 0;

    const int x = IntegerArg::Get(state, 2);
    const int y = IntegerArg::Get(state, 3);
    const int w = IntegerArg::Get(state, 4);
    const int h = IntegerArg::Get(state, 5);
    g_surface->SetDrawColor(255, 255, 255, 255);
    g_surface->BindTexture(record->textureId);
    g_surface->DrawTexturedRectangle(x, y, SaturatedSum(x, w), SaturatedSum(y, h));
    return 0;
}
