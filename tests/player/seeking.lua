-- Seeking while a file with sound and video plays or is paused, in the ways
-- scripts do it: jump and stop, pause-seek-run, load or drop the player after
-- a jump, and loop by seeking back at the end. Each must come back, land
-- where it was asked, and keep the picture moving. And the position that
-- pausing and running again leave. (The timeline clips show
-- one colour a second: red, lime, blue, white, yellow, each from half a
-- second before its second to half a second after.)
-- arg[2], when given, names the one container to try (mp4, mkv, avi, webm).
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local palette = {t.RED, t.LIME, t.BLUE, t.WHITE, {255, 255, 0}}

-- The whole second of the timeline nearest the picture shown (0 to 4), or nil.
local function second_shown(player)
  local r, g, b = Surface.Pixel(t.draw(player), 80, 60)
  for i, c in ipairs(palette) do
    if math.abs(r - c[1]) <= 60 and math.abs(g - c[2]) <= 60 and math.abs(b - c[3]) <= 60 then
      return i - 1
    end
  end
end

-- Waits for the picture of one of the seconds given (a number or a list).
local function expect_picture(player, seconds, what)
  if type(seconds) == "number" then seconds = {seconds} end
  local function shown()
    local now = second_shown(player)
    for _, s in ipairs(seconds) do if now == s then return true end end
  end
  assert(t.wait_for(4, shown), string.format("%s: the picture never showed second %s (shows %s)", what,
                                             table.concat(seconds, " or "), tostring(second_shown(player))))
end

local function running(player, what)
  assert(t.wait_for(5, function() return player:IsGraphRunning() end), what .. ": the graph never ran")
end

-- A graph call that may block, under the watchdog.
local function call(player, method, what, ...)
  return t.within(20, method .. " (" .. what .. ")", player[method], player, ...)
end

local function stop(player, what)
  call(player, "StopGraph", what)
  assert(player:IsGraphStopped(), what .. ": not stopped after StopGraph")
end

local function try(name)
  local file = t.path("timeline." .. name)
  local p = Velmora.New()
  p:RenderFile(file)
  t.near(p:GetDuration(), 5, 0.1, name .. " duration")

  -- Jump while playing, then stop.
  p:RunGraph()
  running(p, name .. " jump")
  expect_picture(p, 0, name .. " before the jump")
  Host.Sleep(700)
  call(p, "SetCurrentPosition", name .. " jump", 2.2)
  t.near(p:GetCurrentPosition(), 2.2, 0.15, name .. " position just after seeking to 2.2")
  expect_picture(p, 2, name .. " after the jump")
  expect_picture(p, 3, name .. " a second after the jump")
  t.near(p:GetCurrentPosition(), 3, 0.5, name .. " position a second after the jump")
  stop(p, name .. " jump")

  -- Pause, jump, run, stop.
  p:RunGraph()
  running(p, name .. " pause-seek-run")
  Host.Sleep(500)
  call(p, "PauseGraph", name .. " pause-seek-run")
  assert(t.wait_for(5, function() return p:IsGraphPaused() end), name .. ": never paused")
  call(p, "SetCurrentPosition", name .. " paused jump", 3)
  assert(p:IsGraphPaused(), name .. ": a seek while paused left the graph " ..
         (p:IsGraphRunning() and "running" or "stopped"))
  t.near(p:GetCurrentPosition(), 3, 0.05, name .. " position after seeking while paused")
  expect_picture(p, 3, name .. " paused after the jump")
  p:RunGraph()
  expect_picture(p, 4, name .. " running after the paused jump")
  stop(p, name .. " pause-seek-run")

  -- Load a file after a jump while playing: it starts at its beginning.
  p:RunGraph()
  running(p, name .. " reload")
  call(p, "SetCurrentPosition", name .. " jump before reloading", 2)
  expect_picture(p, 2, name .. " before reloading")
  call(p, "RenderFile", name .. " after a jump", file)
  assert(p:IsGraphStopped(), name .. ": RenderFile left the graph playing")
  t.near(p:GetCurrentPosition(), 0, 0.05, name .. " position of the file loaded after a jump")
  p:RunGraph()
  expect_picture(p, {0, 1}, name .. " start of the file loaded after a jump")
  t.near(p:GetCurrentPosition(), 0, 1, name .. " position playing the file loaded after a jump")

  -- Drop the player after a jump while playing: the collector stops it.
  call(p, "SetCurrentPosition", name .. " jump before collection", 1)
  expect_picture(p, 1, name .. " before collection")
  p = nil
  t.within(20, "collection after a jump (" .. name .. ")", collectgarbage, "collect")
  collectgarbage("collect")
  t.only_pooled_graphs(name)

  local printed = t.new_messages()
  assert(#printed == 0, name .. " printed: " .. tostring(printed[1]))
end

-- A script that loops a clip: at the end, back to the start, three times.
local function loop(name)
  local p = Velmora.New()
  p:RenderFile(t.path("timeline." .. name))
  local duration = p:GetDuration()
  p:RunGraph()
  for round = 1, 3 do
    local what = string.format("%s loop %d", name, round)
    -- Most of the clip is skipped to keep the test short.
    call(p, "SetCurrentPosition", what .. " near the end", 4)
    expect_picture(p, 4, what .. " near the end")
    assert(t.wait_for(5, function() return p:GetCurrentPosition() >= duration - 0.05 end),
           what .. ": never reached the end, position " .. p:GetCurrentPosition())
    call(p, "SetCurrentPosition", what .. " back to the start", 0)
    assert(p:GetCurrentPosition() < 0.5, what .. ": position after looping " .. p:GetCurrentPosition())
    expect_picture(p, {0, 1}, what .. " after looping")
    assert(t.wait_for(3, function() return p:GetCurrentPosition() > 0.3 end),
           what .. ": position does not move after looping")
    assert(p:IsGraphRunning(), what .. ": not running after looping")
  end
  stop(p, name .. " loop")
end

-- A pause button pressed each second: after each pause the position is what
-- was played, less at most what each run takes to start, never more; the
-- picture is the position's, and running again goes on from there.
local function pauses(name)
  local p = Velmora.New()
  p:RenderFile(t.path("timeline." .. name))
  local played = 0
  for round = 1, 3 do
    local what = string.format("%s pause %d", name, round)
    local started = Host.Clock()
    p:RunGraph()
    running(p, what)
    Host.Sleep(1000)
    call(p, "PauseGraph", what)
    played = played + Host.Clock() - started
    assert(t.wait_for(5, function() return p:IsGraphPaused() end), what .. ": never paused")
    local position = p:GetCurrentPosition()
    assert(position <= played + 0.1 and position >= played - 0.25 * round - 0.1,
           string.format("%s: position %.3f after %.3f s played", what, position, played))
    expect_picture(p, math.floor(position + 0.5), what .. " paused")
  end
  p:RunGraph()
  expect_picture(p, {3, 4}, name .. " running after the pauses")
  stop(p, name .. " pauses")
end

local only = arg[2]
for _, name in ipairs({"mp4", "mkv", "avi", "webm"}) do
  if not only or only == name then
    try(name)
    loop(name)
    pauses(name)
  end
end
print("seeking: jumps, pauses, reloads, collection and loops came back")
