-- Paints a playing clip at a given rate, as a game paints its interface, and
-- times every RenderVideo, apart for the paints that uploaded a new frame and
-- those that did not.
-- arg[1]: the clip; arg[2]: paints a second, 0 for as many as the script
-- can, -1 for none (the clip plays unpainted); arg[3]: seconds.
local clip, rate, seconds = arg[1], tonumber(arg[2]), tonumber(arg[3])
local p = Velmora.New()
p:RenderFile(clip)
p:RunGraph()
p:RenderVideo(0, 0, 1280, 720)
local texture = Surface.Draws()[#Surface.Draws()].texture
local before = Surface.Uploads(texture)
local paints, worst = 0, 0
local took = {[true] = 0, [false] = 0}
local count = {[true] = 0, [false] = 0}
local started = Host.Clock()
if rate < 0 then Host.Sleep(math.floor(seconds * 1000)) end
while rate >= 0 and Host.Clock() - started < seconds do
  local uploads = Surface.Uploads(texture)
  local t0 = Host.Clock()
  p:RenderVideo(0, 0, 1280, 720)
  local t = Host.Clock() - t0
  local uploaded = Surface.Uploads(texture) > uploads
  took[uploaded], count[uploaded] = took[uploaded] + t, count[uploaded] + 1
  paints, worst = paints + 1, math.max(worst, t)
  if rate > 0 then
    local wait = started + paints / rate - Host.Clock()
    if wait > 0 then Host.Sleep(math.floor(wait * 1000)) end
  end
end
p:StopGraph()
local function mean(uploaded) return count[uploaded] > 0 and took[uploaded] / count[uploaded] * 1000 or 0 end
print(string.format("paints %d uploads %d mean_ms %.3f worst_ms %.3f upload_ms %.3f other_ms %.4f", paints,
                    Surface.Uploads(texture) - before, (took[true] + took[false]) / math.max(paints, 1) * 1000,
                    worst * 1000, mean(true), mean(false)))
