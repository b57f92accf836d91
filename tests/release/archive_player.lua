-- The player installed from the release archive plays a clip with sound and
-- video, and draws its picture: four quadrants, red at the top left, lime at
-- the top right, blue at the bottom left, white at the bottom right.
local media = arg[1]
assert(Velmora, "the player did not load")
local player = Velmora.New()
assert(player, "no player")
player:RenderFile(media .. "\\clip.mp4")
assert(player:IsVideo(), "clip.mp4 did not render")
local width, height = player:GetVideoSize()
assert(width == 320 and height == 240, "video size " .. width .. "x" .. height)

player:RunGraph()
Host.Waiting("a second of clip.mp4", 30)
while player:GetCurrentPosition() < 1 do
  player:RenderVideo(0, 0, 1024, 1024)
  Host.Sleep(20)
end
Host.Waiting(nil)
player:RenderVideo(0, 0, 1024, 1024)
local draws = Surface.Draws()
local texture = draws[#draws].texture

local quadrants = {
  {80, 60, {255, 0, 0}, "top left"},
  {240, 60, {0, 255, 0}, "top right"},
  {80, 180, {0, 0, 255}, "bottom left"},
  {240, 180, {255, 255, 255}, "bottom right"},
}
for _, q in ipairs(quadrants) do
  local r, g, b = Surface.Pixel(texture, q[1], q[2])
  local want = q[3]
  assert(math.abs(r - want[1]) < 40 and math.abs(g - want[2]) < 40 and math.abs(b - want[3]) < 40,
    string.format("%s is %d,%d,%d, expected %d,%d,%d", q[4], r, g, b, want[1], want[2], want[3]))
end

Host.Waiting("StopGraph", 20)
player:StopGraph()
Host.Waiting(nil)
assert(#Host.Printed() == 0, "the module printed: " .. table.concat(Host.Printed()))
assert(#Host.Reported() == 0, "the module reported: " .. table.concat(Host.Reported()))
