// Stand-in for the engine's drawing surface: keeps every texture's pixels in
// memory and records the latest draws, so that tests can see what a module
// drew. When memory runs out a call does nothing and says so on standard
// error: an exception must not cross into the module.
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "interface_factory.h"
#include "surface.h"
#include "surface_control.h"

namespace {

class StandInSurface : public IVguiSurface {
public:
    void SetDrawColor(int r, int g, int b, int a) override
    {
        color[0] = r;
        color[1] = g;
        color[2] = b;
        color[3] = a;
    }

    void UploadTextureRGBA(int id, const unsigned char* rgba, int width, int height, int, int) override
    {
        SurfaceTexture* texture = Find(id);
        if (!texture) return;
        texture->uploads++;
        if (!rgba || width <= 0 || height <= 0) return;
        try {
            texture->pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * kBytesPerPixel);
        } catch (const std::bad_alloc&) {
            return OutOfMemory("UploadTextureRGBA");
        }
        texture->width = width;
        texture->height = height;
    }

    void BindTexture(int id) override { bound = id; }

    void DrawTexturedRectangle(int left, int top, int right, int bottom) override
    {
        record.drawCount++;
        if (record.draws.size() == kKeptDraws) record.draws.pop_front();
        try {
            record.draws.push_back({bound, {color[0], color[1], color[2], color[3]}, {left, top, right, bottom}});
        } catch (const std::bad_alloc&) {
            OutOfMemory("DrawTexturedRectangle");
        }
    }

    // A texture is drawable once it has pixels.
    bool IsTextureValid(int id) override
    {
        SurfaceTexture* texture = Find(id);
        return texture && !texture->pixels.empty() && !texture->invalid;
    }

    // 0 when there is no memory for another texture: an id no texture has.
    int CreateTexture(int) override
    {
        try {
            record.textures.emplace_back();
        } catch (const std::bad_alloc&) {
            OutOfMemory("CreateTexture");
            return 0;
        }
        return static_cast<int>(record.textures.size());
    }

    SurfaceRecord record;

private:
    void OutOfMemory(const char* call)
    {
        std::fprintf(stderr, "stand-in surface: out of memory in %s\n", call);
        std::fflush(stderr);
    }

    SurfaceTexture* Find(int id)
    {
        if (id < 1 || id > static_cast<int>(record.textures.size())) return nullptr;
        return &record.textures[id - 1];
    }

    int color[4] = {0, 0, 0, 0};
    int bound = 0;
};

StandInSurface g_standInSurface;

}  // namespace

extern "C" __declspec(dllexport) void* CreateInterface(const char* name, int* returnCode)
{
#ifdef SURFACE_ANSWERS_NULL
    bool found = false;  // a module that knows no surface
    (void)name;
#else
    bool found = name && std::strcmp(name, SURFACE_INTERFACE_VERSION) == 0;
#endif
    if (returnCode) *returnCode = found ? 0 : 1;
    return found ? static_cast<IVguiSurface*>(&g_standInSurface) : nullptr;
}

static_assert(std::is_same<decltype(&CreateInterface), CreateInterfaceFn>::value,
              "the export has the engine's factory signature");

extern "C" __declspec(dllexport) SurfaceRecord* StandInSurfaceRecord()
{
    return &g_standInSurface.record;
}
