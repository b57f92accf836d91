-- Plays a clip through the player while drawing as fast as it can, and
-- counts the frames that reached the texture: each frame of the clip
-- carries its own number as the grey of its top-left corner, so a change
-- of that grey between two draws is a new frame. With "idle" instead of a
-- clip, only waits as long, for the host's own cost.
-- arg[1]: the clip, or "idle"; arg[2]: seconds to wait when idle, or
-- "paced" to draw about 60 times a second as a game would, not as fast as
-- it can (each draw uploads the whole 4 MiB texture).
if arg[1] == "idle" then
  Host.Sleep(math.floor(tonumber(arg[2]) * 1000))
  return
end
local p = Velmora.New()
p:RenderFile(arg[1])
local duration = p:GetDuration()
p:RunGraph()
local texture, last, frames, draws = nil, nil, 0, 0
local started, finish = os.clock(), nil
while os.clock() - started < duration * 4 and not (finish and os.clock() >= finish) do
  -- Wine runs the filters 200 ms behind the position its graph reports:
  -- half a second more after the end lets the last frames be drawn.
  if not finish and p:GetCurrentPosition() >= duration - 0.05 then finish = os.clock() + 0.5 end
  p:RenderVideo(0, 0, 64, 64)
  draws = draws + 1
  if not texture then
    local list = Surface.Draws()
    texture = list[#list].texture
  end
  -- The corner, scaled with the frame: 64 source pixels are 34 here.
  local grey = Surface.Pixel(texture, 8, 8)
  if grey ~= 0 and (not last or math.abs(grey - last) > 8) then frames = frames + 1 end
  last = grey
  if arg[2] == "paced" then Host.Sleep(16) end
end
p:StopGraph()
print(string.format("frames %d draws %d duration %.3f", frames, draws, duration))
