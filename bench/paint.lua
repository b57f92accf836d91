-- Paints a playing clip at a given rate, as a game paints its interface, and
-- times every RenderVideo.
-- arg[1]: the clip; arg[2]: paints a second, 0 for as many as the
-- script can, -1 for none (the clip plays unpainted); arg[3]: seconds.
local clip, rate, seconds = arg[1], tonumber(arg[2]), tonumber(arg[3])
local p = Velmora.New()
p:RenderFile(clip)
p:RunGraph()
p:RenderVideo(0, 0, 1280, 720)
local texture = Surface.Draws()[#Surface.Draws()].texture
local before = Surface.Uploads(texture)
local paints, total, worst = 0, 0, 0
local started = Host.Clock()
if rate < 0 then
  Host.Sleep(math.floor(seconds * 1000))
  p:StopGraph()
  print("paints 0 uploads 0 mean_ms 0 worst_ms 0")
  return
end
while Host.Clock() - started < seconds do
  local t0 = Host.Clock()
  p:RenderVideo(0, 0, 1280, 720)
  local took = Host.Clock() - t0
  paints, total, worst = paints + 1, total + took, math.max(worst, took)
  if rate > 0 then
    local wait = started + paints / rate - Host.Clock()
    if wait > 0 then Host.Sleep(math.floor(wait * 1000)) end
  end
end
p:StopGraph()
print(string.format("paints %d uploads %d mean_ms %.3f worst_ms %.3f", paints, Surface.Uploads(texture) - before,
                    total / paints * 1000, worst * 1000))
