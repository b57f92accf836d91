#include "surface_table.h"

#include <windows.h>

#include <string>

#include "lua_host.h"
#include "png_file.h"
#include "proc_address.h"
#include "surface.h"
#include "surface_control.h"

extern "C" {
#include "lauxlib.h"
}

namespace {

// What the stand-in surface recorded; null when no surface module is loaded.
SurfaceRecord* Record()
{
    // GetModuleHandleA only finds a module that is already loaded and never loads one, so a run
    // that never loaded the surface gets null here.
    HMODULE surface = GetModuleHandleA(SURFACE_MODULE_NAME);
    if (!surface) return nullptr;
    // A loaded module without this export also yields null.
    auto record = ProcAddress<SurfaceRecordFn>(surface, "StandInSurfaceRecord");
    return record ? record() : nullptr;
}

const SurfaceTexture* TextureArg(lua_State* L)
{
    SurfaceRecord* record = Record();
    int id = luaL_checkint(L, 1);
    // Id 0, negative ids and ids past the last texture give null, just as a missing module does.
    // luaL_checkint raises a Lua error when argument 1 is not a number.
    if (!record || id < 1 || id > static_cast<int>(record->textures.size())) return nullptr;
    return &record->textures[id - 1];
}

int SurfaceDraws(lua_State* L)
{
    SurfaceRecord* record = Record();
    lua_newtable(L);
    // Without a module the script still gets an empty table, not nil.
    if (!record) return 1;
    int index = 1;
    // The draws come oldest first, at most kKeptDraws of them, each as {texture=, color={r,g,b,a},
    // rect={left,top,right,bottom}}.
    for (const SurfaceDraw& draw : record->draws) {
        lua_newtable(L);
        lua_pushinteger(L, draw.texture);
        lua_setfield(L, -2, "texture");
        const char* names[2] = {"color", "rect"};
        const int* values[2] = {draw.color, draw.rect};
        for (int part = 0; part < 2; part++) {
            lua_createtable(L, 4, 0);
            for (int i = 0; i < 4; i++) {
                lua_pushinteger(L, values[part][i]);
                lua_rawseti(L, -2, i + 1);
            }
            // The four-element array is on top with the draw's table at -2, so lua_setfield
            // attaches the array and pops it.
            lua_setfield(L, -2, names[part]);
        }
        // The draw table is on top and the result table at -2 here.
        lua_rawseti(L, -2, index++);
    }
    return 1;
}

int SurfaceDrawCount(lua_State* L)
{
    SurfaceRecord* record = Record();
    // drawCount is converted to a Lua number, which stays exact up to 2^53 draws.
    lua_pushnumber(L, record ? static_cast<double>(record->drawCount) : 0);
    return 1;
}

int SurfaceUploads(lua_State* L)
{
    const SurfaceTexture* texture = TextureArg(L);
    lua_pushinteger(L, texture ? texture->uploads : 0);
    return 1;
}

int SurfacePixel(lua_State* L)
{
    const SurfaceTexture* texture = TextureArg(L);
    int x = luaL_checkint(L, 2), y = luaL_checkint(L, 3);
    if (!texture || x < 0 || y < 0 || x >= texture->width || y >= texture->height) return 0;
    // The byte offset is (y * width + x) * 4; for a 10-wide texture, pixel (3,2) starts at byte
    // (2*10+3)*4 = 92. The size_t cast keeps the product from overflowing int.
    const unsigned char* pixel = &texture->pixels[(static_cast<size_t>(y) * texture->width + x) * kBytesPerPixel];
    // Pushes red, green, blue and alpha, each 0 to 255. Coordinates outside the texture return no
    // values at all.
    for (int i = 0; i < kBytesPerPixel; i++) lua_pushinteger(L, pixel[i]);
    return kBytesPerPixel;
}

int SurfaceInvalidate(lua_State* L)
{
    SurfaceRecord* record = Record();
    int id = luaL_checkint(L, 1);
    if (record && id >= 1 && id <= static_cast<int>(record->textures.size())) record->textures[id - 1].invalid = true;
    return 0;
}

// Returns nil and a message, the Lua convention for a failure the script can handle.
int Failure(lua_State* L, const std::string& problem)
{
    lua_pushnil(L);
    lua_pushlstring(L, problem.data(), problem.size());
    return 2;
}

// Surface.SavePNG(id, path [, width, height]): the texture, or its top-left
// width x height pixels, as a PNG file. True, or nil and the reason.
int SurfaceSavePng(lua_State* L)
{
    const SurfaceTexture* texture = TextureArg(L);
    const char* path = luaL_checkstring(L, 2);
    // The id is read again only to build the message text.
    const std::string id = std::to_string(lua_tointeger(L, 1));
    if (!texture) return Failure(L, "no texture " + id);
    if (texture->pixels.empty()) return Failure(L, "texture " + id + " has no pixels");
    int width = luaL_optint(L, 3, texture->width);
    int height = luaL_optint(L, 4, texture->height);
    // For example, asking for 100x10 pixels of a 64x32 texture fails with "cannot save 100x10
    // pixels of a 64x32 texture".
    if (width < 1 || height < 1 || width > texture->width || height > texture->height) {
        return Failure(L, "cannot save " + std::to_string(width) + "x" + std::to_string(height) + " pixels of a " +
                              std::to_string(texture->width) + "x" + std::to_string(texture->height) + " texture");
    }
    std::string problem;
    // The stride is the full texture row, so a narrower crop still steps whole rows; a 64-wide
    // texture has a stride of 256 bytes.
    if (!WritePng(path, texture->pixels.data(), width, height, static_cast<size_t>(texture->width) * kBytesPerPixel,
                  problem))
        return Failure(L, problem);
    lua_pushboolean(L, 1);
    return 1;
}

int SurfaceTextures(lua_State* L)
{
    SurfaceRecord* record = Record();
    lua_pushinteger(L, record ? static_cast<int>(record->textures.size()) : 0);
    return 1;
}

}  // namespace

void RegisterSurfaceTable(lua_State* L)
{
    const luaL_Reg functions[] = {{"Draws", Guarded<SurfaceDraws>},       {"DrawCount", Guarded<SurfaceDrawCount>},
                                  {"Uploads", Guarded<SurfaceUploads>},   {"Pixel", Guarded<SurfacePixel>},
                                  {"Textures", Guarded<SurfaceTextures>}, {"Invalidate", Guarded<SurfaceInvalidate>},
                                  {"SavePNG", Guarded<SurfaceSavePng>},   {nullptr, nullptr}};
    // luaL_register creates or reuses the global Surface table and leaves it on the stack; the pop
    // restores the stack's height.
    luaL_register(L, "Surface", functions);
    lua_pop(L, 1);
}
