-- RenderVideo uploads the frame buffer only when it holds a frame the
-- texture lacks: a new frame since the last upload, a texture never
-- uploaded, or one the surface no longer calls drawable. Every other paint
-- draws the texture as it is.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local p = Velmora.New()
local function paint(times, every_ms)
  for _ = 1, times do
    p:RenderVideo(0, 0, 320, 240)
    if every_ms then Host.Sleep(every_ms) end
  end
  local draws = Surface.Draws()
  return draws[#draws] and draws[#draws].texture
end

-- A file loaded, the graph stopped: the first paint uploads the buffer,
-- the next ones nothing.
p:RenderFile(t.path("clip.mp4"))
local texture = paint(1)
assert(texture and Surface.Uploads(texture) == 1, "the first paint did not upload once")
paint(20)
assert(Surface.Uploads(texture) == 1, "paints without a frame uploaded: " .. Surface.Uploads(texture))

-- Paused, one frame arrives (on a busy machine it can come well after the
-- graph says it is paused); painting on uploads it once.
p:PauseGraph()
assert(t.wait_for(15, function() return p:IsGraphPaused() end), "never paused")
assert(t.wait_for(15, function()
  paint(1)
  local r, g, b = Surface.Pixel(texture, 80, 60)
  return r == 255 or (r > 200 and g < 50 and b < 50)
end), "the paused frame never came")
Host.Sleep(300)
paint(1)
local paused = Surface.Uploads(texture)
assert(paused == 2, "the paused frame was uploaded " .. (paused - 1) .. " times")
paint(50)
assert(Surface.Uploads(texture) == paused, "a paused player uploaded again")
t.pixel_is(texture, 80, 60, t.RED, 24, "the paused frame")

-- Invalidated: every paint uploads again and draws nothing.
local draws = Surface.DrawCount()
Surface.Invalidate(texture)
paint(3)
assert(Surface.Uploads(texture) == paused + 3, "an invalid texture was not uploaded on every paint")
assert(Surface.DrawCount() == draws, "an invalid texture was drawn")

-- Playing a 25 fps clip while painting at about 144 Hz: at most one upload
-- for each frame the clip had time to deliver, far fewer than the paints.
local p2 = Velmora.New()
p2:RenderFile(t.path("clip.mp4"))
p = p2
local texture2 = paint(1)
local before = Surface.Uploads(texture2)
p:RunGraph()
local started = Host.Clock()
local paints = 0
while Host.Clock() - started < 2 do
  p:RenderVideo(0, 0, 320, 240)
  paints = paints + 1
  Host.Sleep(7)
end
local elapsed = Host.Clock() - started
local uploads = Surface.Uploads(texture2) - before
local frames = math.ceil(elapsed * 25) + 2
print(string.format("%d paints, %d uploads in %.2f s (at most %d frames)", paints, uploads, elapsed, frames))
assert(uploads >= 1, "no frame was uploaded while playing")
assert(uploads <= math.min(paints, frames), "uploads without new frames: " .. uploads .. " for " .. frames .. " frames")
p:StopGraph()
