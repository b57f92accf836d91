-- Plays a video through gmcl_velmora the way a game script does: a player,
-- the file rendered into its graph, playback, and the latest frame drawn
-- each time the interface is painted. A few drawn frames are saved as PNG.
--   arg[1]: the video; arg[2]: the folder for the PNG files (Windows paths).
local video = assert(arg[1], "usage: demo.lua VIDEO FOLDER")
local folder = assert(arg[2], "usage: demo.lua VIDEO FOLDER")
local SAVE_AT = {1, 3, 5}              -- seconds into the video
local PANEL_W, PANEL_H = 960, 540      -- where the game shows the video

-- The Linux form of a path on Wine's Z: drive, for the terminal.
local function shown(path) return (path:gsub("^[Zz]:", ""):gsub("\\", "/")) end

print(string.format("gmcl_velmora is open (gmod_open returned %d).", Host.OpenResult))
local player = Velmora.New()
assert(player, "no player: " .. table.concat(Host.Printed()))
player:RenderFile(video)
assert(player:IsVideo(), "no video in " .. video .. ": " .. table.concat(Host.Reported(), " "))

-- The texture is drawn whole and the picture fills its top-left corner,
-- scaled down to fit when the video is larger: a rectangle stretched by
-- texture/picture shows just the picture over the panel.
local width, height, textureW, textureH = player:GetVideoSize()
local scale = math.min(1, textureW / width, textureH / height)
local pictureW, pictureH = math.floor(width * scale), math.floor(height * scale)
local rectW = math.floor(PANEL_W * textureW / pictureW)
local rectH = math.floor(PANEL_H * textureH / pictureH)
local function paint() player:RenderVideo(0, 0, rectW, rectH) end

local duration = player:GetDuration()
print(string.format("Playing %s: %dx%d video with sound, %.1f s, drawn into a %dx%d texture.",
                    shown(video), width, height, duration, textureW, textureH))

-- One line on the terminal, redrawn each tenth of a second.
local shownTenth
local function progress(position, final)
  local tenth = math.floor(position * 10)
  if tenth == shownTenth and not final then return end
  shownTenth = tenth
  local bar = math.floor(30 * math.min(position / duration, 1))
  io.write(string.format("\r  [%s%s] %4.1f / %.1f s", ("#"):rep(bar), ("."):rep(30 - bar), position, duration))
  io.flush()
end

player:RunGraph()
local texture, saved = nil, {}
local deadline = Host.Clock() + duration + 30
local position
repeat
  -- The position is the time of the frame in the frame buffer: read before
  -- the draw, a frame saved as due at a time is that time's or a later one.
  position = player:GetCurrentPosition()
  paint()
  if not texture then  -- the player's texture: the one its draw used
    local draws = Surface.Draws()
    texture = draws[#draws] and draws[#draws].texture
  end
  progress(position)
  local due = SAVE_AT[#saved + 1]
  if texture and due and position >= due then
    local path = string.format("%s\\frame-%ds.png", folder, due)
    assert(Surface.SavePNG(texture, path, pictureW, pictureH))
    saved[#saved + 1] = string.format("  at %4.1f s: %s", position, shown(path))
  end
  Host.Sleep(40)
until position >= duration - 0.05 or Host.Clock() > deadline
assert(position >= duration - 0.05, "\nplayback stalled at " .. position .. " s")
progress(duration, true)
io.write("\n")
player:StopGraph()

print(string.format("Drew the video %d times. Frames saved as PNG:", Surface.DrawCount()))
for _, line in ipairs(saved) do print(line) end
local messages = #Host.Printed() + #Host.Reported()
print(messages == 0 and "The module printed no message." or ("The module printed " .. messages .. " message(s), above."))
