-- The game's thread time of the player's calls, as scripts/bench-hitch
-- prints them: "call NAME MS" for every call, "first MODE MS" for the time
-- from a load to its first frame, and "loop ..." for a 60 Hz game loop that
-- draws while it loads, scrubs, pauses, stops, switches and collects.
-- arg[1]: the media folder; arg[2]: rounds per file.
local media, rounds = arg[1], tonumber(arg[2] or "3")
local files = {"hitch.mp4", "hitch.webm", "hitch.avi", "hitch.mp3", "hitch-1080.mp4"}
local function path(name) return media .. "\\" .. name end

local function timed(name, fn, ...)
  local started = Host.Clock()
  local results = {fn(...)}
  print(string.format("call %s %.4f", name, (Host.Clock() - started) * 1000))
  return unpack(results)
end

-- Queries and a draw every 10 ms for a while, as a game's frames do.
local function frames(p, ms)
  local deadline = Host.Clock() + ms / 1000
  repeat
    timed("GetCurrentPosition", p.GetCurrentPosition, p)
    timed("IsGraphRunning", p.IsGraphRunning, p)
    timed("RenderVideo", p.RenderVideo, p, 0, 0, 640, 360)
    Host.Sleep(10)
  until Host.Clock() > deadline
end

for _, name in ipairs(files) do
  for _ = 1, rounds do
    local p = timed("New", Velmora.New)
    timed("RenderFile", p.RenderFile, p, path(name))
    timed("GetDuration", p.GetDuration, p)
    timed("RunGraph", p.RunGraph, p)
    frames(p, 300)
    timed("SetCurrentPosition running", p.SetCurrentPosition, p, 3)
    frames(p, 300)
    timed("PauseGraph", p.PauseGraph, p)
    frames(p, 200)
    timed("SetCurrentPosition paused", p.SetCurrentPosition, p, 1.5)
    frames(p, 200)
    timed("SetVolume", p.SetVolume, p, -1000)
    timed("SetRate", p.SetRate, p, 1)
    timed("RunGraph", p.RunGraph, p)
    frames(p, 200)
    timed("StopGraph", p.StopGraph, p)
    frames(p, 100)
    timed("RenderFileAsync", p.RenderFileAsync, p, path(name))
    while timed("IsLoading", p.IsLoading, p) do Host.Sleep(5) end
    timed("RunGraph", p.RunGraph, p)
    frames(p, 300)
    p = nil
    timed("collect a running player", collectgarbage, "collect")
  end
end

-- From a load to its first frame drawn, in a player that played the file
-- before (as a playlist does): the synchronous RenderFile then RunGraph,
-- and RenderFileAsync then RunGraph.
local function first_frame(p, texture, load)
  local uploads = Surface.Uploads(texture)
  local started = Host.Clock()
  load()
  p:RunGraph()
  repeat
    p:RenderVideo(0, 0, 640, 360)
    Host.Sleep(1)
  until Surface.Uploads(texture) > uploads or Host.Clock() - started > 20
  assert(Surface.Uploads(texture) > uploads, "no frame within 20 s")
  return (Host.Clock() - started) * 1000
end
for _, name in ipairs(files) do
  if name ~= "hitch.mp3" then
    -- The player's texture, once it has a picture to draw.
    local p = Velmora.New()
    p:RenderFile(path(name))
    p:RunGraph()
    repeat Host.Sleep(10) until p:GetCurrentPosition() > 0.2
    local draws = Surface.DrawCount()
    p:RenderVideo(0, 0, 640, 360)
    assert(Surface.DrawCount() > draws, "RenderVideo drew nothing")
    local texture = Surface.Draws()[#Surface.Draws()].texture
    for _ = 1, rounds + 1 do
      print(string.format("first sync %.3f", first_frame(p, texture, function() p:RenderFile(path(name)) end)))
      print(string.format("first async %.3f", first_frame(p, texture, function() p:RenderFileAsync(path(name)) end)))
    end
  end
end

-- A 60 Hz game loop of 10 s: each frame draws the players, and the script
-- loads, scrubs a second of seeks (one a frame), pauses, stops, switches
-- clips and collects a running player on the way. The module's time in each
-- frame is summed.
local kFrame = 1 / 60
local a, b = Velmora.New(), Velmora.New()
local actions = {
  [1] = function() a:RenderFileAsync(path(files[1])) a:RunGraph() end,
  [200] = function() a:PauseGraph() end,
  [230] = function() a:RunGraph() end,
  [260] = function() b:RenderFileAsync(path(files[5])) b:RunGraph() end,
  [300] = function() a:RenderFileAsync(path(files[2])) a:RunGraph() end,
  [360] = function() b:SetCurrentPosition(5) end,
  [420] = function() a:StopGraph() end,
  [450] = function() a:RenderFileAsync(path(files[3])) a:RunGraph() end,
  [500] = function() b = nil collectgarbage("collect") end,
  [540] = function() a:SetVolume(-500) a:PauseGraph() end,
  [570] = function() a:RunGraph() end,
}
-- The draws are timed apart: their uploads copy 4 MiB into the stand-in
-- surface's texture, the engine's work rather than the module's.
local over, worst, drawsOver, callsOver, callsWorst, start = 0, 0, 0, 0, 0, Host.Clock()
for frame = 1, 600 do
  local began = Host.Clock()
  if actions[frame] then actions[frame]() end
  if frame >= 120 and frame < 180 then a:SetCurrentPosition((frame - 120) / 60 * 4) end
  a:GetCurrentPosition()
  if b then b:IsLoading() end
  local drawing = Host.Clock()
  a:RenderVideo(0, 0, 640, 360)
  if b then b:RenderVideo(640, 0, 640, 360) end
  local drawn = Host.Clock()
  local spent = (drawn - began) * 1000
  if spent > 5 then over = over + 1 end
  if (drawn - drawing) * 1000 > 5 then drawsOver = drawsOver + 1 end
  -- The calls before the draws alone: what the module holds the frame for
  -- besides the engine's uploads.
  local calls = (drawing - began) * 1000
  if calls > 5 then callsOver = callsOver + 1 end
  callsWorst = math.max(callsWorst, calls)
  worst = math.max(worst, spent)
  local due = start + frame * kFrame
  local now = Host.Clock()
  if due > now then Host.Sleep(math.floor((due - now) * 1000)) end
end
print(string.format("loop 600 frames, %d over 5 ms (%d by their draws alone, %d by the calls before them), worst " ..
                    "%.2f ms (the calls before the draws: %.2f ms)", over, drawsOver, callsOver, worst, callsWorst))
a = nil
collectgarbage("collect")
