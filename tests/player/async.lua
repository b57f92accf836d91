-- Loading off the game's thread: RenderFileAsync and IsLoading, commands
-- given while a load is in flight, loads that supersede one another, failed
-- loads and loads that never end. arg[2] names the case.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local cases = {}

local function loaded(p, seconds, what)
  assert(t.wait_for(seconds or 20, function() return not p:IsLoading() end), what .. ": still loading")
end

-- Commands given during the load apply to the new file, in order, once it
-- is loaded; until then the queries answer what the script asked.
cases.commands = function()
  local p = Velmora.New()
  p:RenderFileAsync(t.path("counter.mp4"))
  assert(p:IsLoading() == true, "a load just asked is not loading")
  p:SetVolume(-1500)
  p:RunGraph()
  p:SetCurrentPosition(1.5)
  assert(p:IsGraphRunning() == true, "RunGraph during a load is not what the player answers")
  t.near(p:GetCurrentPosition(), 1.5, 0.001, "the position asked during a load")
  assert(p:GetVolume() == -1500)
  loaded(p, 20, "counter.mp4")
  assert(p:HasFilters() and p:IsVideo(), "counter.mp4 did not render")
  t.near(p:GetDuration(), 8, 0.1, "counter.mp4's duration")
  assert(t.wait_for(10, function() return p:GetCurrentPosition() > 1.7 end), "the run and the seek were not carried out")
  assert(p:IsGraphRunning() == true)
  assert(#t.new_messages() == 0 and #t.new_reports() == 0, "a good load said something")

  -- A pause and seeks faster than the graph follows: only the latest counts.
  p:PauseGraph()
  for i = 1, 30 do p:SetCurrentPosition(i * 0.2) end
  t.near(p:GetCurrentPosition(), 6, 0.001, "the latest of many seeks, at once")
  assert(t.wait_for(10, function() return p:IsGraphPaused() and math.abs(p:GetCurrentPosition() - 6) < 0.001 end),
         "the latest seek was not where the paused player stayed")
  Host.Sleep(300)
  t.near(p:GetCurrentPosition(), 6, 0.001, "the paused position after the seeks")
  p:StopGraph()
  assert(t.wait_for(10, function() return p:IsGraphStopped() end))
  assert(#t.new_messages() == 0, "the seeks printed: " .. tostring(Host.Printed()[1]))
end

-- The last picture stays drawn until the new file's first frame replaces
-- it: no draw during a load shows the cleared texture.
cases.no_flash = function()
  local p = Velmora.New()
  p:RenderFile(t.path("quadrants-322x240.avi"))
  p:RunGraph()
  assert(t.wait_for(10, function() return p:GetCurrentPosition() > 0.3 end), "quadrants-322x240.avi does not play")
  t.pixel_is(t.draw(p), 40, 40, t.RED, 24, "the first file's picture")
  for _, name in ipairs({"counter.mp4", "clip.webm", "quadrants-322x240.avi"}) do
    p:RenderFileAsync(t.path(name))
    local draws = 0
    repeat
      local _, _, _, a = Surface.Pixel(t.draw(p), 40, 40)
      assert(a == 255, name .. ": a draw during the load showed no picture")
      draws = draws + 1
      Host.Sleep(5)
    until not p:IsLoading()
    p:RunGraph()
    assert(t.wait_for(10, function() return p:GetCurrentPosition() > 0.3 end), name .. " does not play")
    local _, _, _, a = Surface.Pixel(t.draw(p), 40, 40)
    assert(a == 255, name .. ": no picture once playing")
    print(string.format("async: %s loaded over %d draws", name, draws))
  end
end

-- A newer load supersedes one in flight, RenderFile as well as
-- RenderFileAsync: only the newest file is loaded, and what the older one
-- would have said is not said. Collecting a loading player leaves nothing.
cases.supersede = function()
  local p = Velmora.New()
  p:RenderFileAsync(t.path("missing.mp4"))
  p:RenderFileAsync(t.path("tone.mp3"))
  loaded(p, 20, "tone.mp3")
  assert(p:HasFilters() and not p:IsVideo(), "tone.mp3 was not the file loaded")
  p:RenderFileAsync(t.path("no-such-file.avi"))
  p:RenderFile(t.path("counter.mp4"))
  assert(not p:IsLoading() and p:IsVideo(), "RenderFile did not supersede the load in flight")
  t.near(p:GetDuration(), 8, 0.1, "counter.mp4's duration")
  assert(#t.new_reports() == 0, "a superseded load reported: " .. tostring(Host.Reported()[1]))
  p = nil

  for _, name in ipairs({"hd.mp4", "clip.webm", "tone.wav"}) do
    local q = Velmora.New()
    q:RenderFileAsync(t.path(name))
    q:RunGraph()
    q = nil
    collectgarbage("collect")
  end
  t.only_pooled_graphs("after players collected while loading")
  assert(#t.new_messages() == 0, "collection printed: " .. tostring(Host.Printed()[1]))
end

-- Sound players loaded while the last ones, the only others with sound,
-- are collected: the device the last renderer closes is the one the new
-- loads open. Wine's dsound frees a closing device while it still lists it,
-- and a renderer that found it there played into freed memory: 6 of 8 runs
-- crashed within 20 s before. The collection's moment in the loads varies.
cases.side_by_side = function()
  local last, rounds = {}, 0
  local deadline = Host.Clock() + 20
  while Host.Clock() < deadline do
    local players = {Velmora.New(), Velmora.New()}
    for _, p in ipairs(players) do p:RenderFileAsync(t.path("tone.mp3")) end
    Host.Sleep(math.random(0, 80))
    last = nil
    collectgarbage("collect")
    for _, p in ipairs(players) do
      -- Polled closely, so that the next round's loads follow at once.
      assert(t.wait_for(20, function() return not p:IsLoading() end, 1), "tone.mp3 still loading in round " .. rounds)
      assert(p:HasFilters() and not p:IsVideo(), "tone.mp3 did not render in round " .. rounds)
    end
    last = players
    rounds = rounds + 1
  end
  last = nil
  collectgarbage("collect")
  t.only_pooled_graphs("after the rounds")
  assert(#t.new_messages() == 0 and #t.new_reports() == 0, "the rounds said something")
  print(string.format("async: %d rounds of two sound players", rounds))
end

-- A load that fails says so once it has ended, as RenderFile does.
cases.failed = function()
  local p = Velmora.New()
  p:RenderFileAsync(t.path("missing.mp4"))
  loaded(p, 20, "missing.mp4")
  assert(p:HasFilters() == false and p:IsVideo() == false)
  local reports = t.new_reports()
  assert(#reports == 1 and reports[1] == t.RENDER_FAILED, "reports: " .. table.concat(reports, " | "))
  p:RenderFileAsync(t.path("clip.mp4"))
  loaded(p, 20, "clip.mp4")
  assert(p:HasFilters() and p:IsVideo(), "clip.mp4 after a failed load")
  assert(#t.new_reports() == 0)
end

-- A file on which the platform's RenderFile never returns (Matroska cut
-- inside its first cluster): the game goes on, the load is reported failed
-- after the bound, and the player plays the next file on a new graph. The
-- synchronous RenderFile gives up after the same bound.
cases.hang = function()
  local hanging = t.path("damaged-cut-header.mkv")
  local p = Velmora.New()
  p:RenderFileAsync(hanging)
  local polls = 0
  while p:IsLoading() do
    p:RenderVideo(0, 0, 64, 64)
    polls = polls + 1
    Host.Sleep(20)
    assert(polls < 1500, "the load was never given up")
  end
  local messages, reports = t.new_messages(), t.new_reports()
  if #messages == 0 then
    -- The platform refused the file at once this time.
    assert(#reports == 1 and reports[1] == t.RENDER_FAILED, "reports: " .. table.concat(reports, " | "))
    print("SKIP: damaged-cut-header.mkv was refused at once, not hung")
  else
    assert(#messages == 1 and messages[1] == t.ABANDONED, "printed: " .. table.concat(messages, " | "))
    assert(#reports == 1 and reports[1] == t.RENDER_FAILED, "reports: " .. table.concat(reports, " | "))
  end
  assert(p:HasFilters() == false and p:IsGraphStopped() == true, "a given-up load left a file")
  p:RenderFile(t.path("clip.mp4"))
  p:RunGraph()
  assert(t.wait_for(10, function() return p:GetCurrentPosition() > 0.3 end), "no play after a given-up load")
  t.new_messages()

  local q = Velmora.New()
  t.within(30, "RenderFile of a file that hangs the platform", q.RenderFile, q, hanging)
  assert(q:HasFilters() == false, "RenderFile of a hanging file rendered")
  reports = t.new_reports()
  assert(#reports == 1 and reports[1] == t.RENDER_FAILED, "reports: " .. table.concat(reports, " | "))
  q:RenderFile(t.path("tone.mp3"))
  assert(q:HasFilters(), "no file after a given-up RenderFile")
end

-- A picture that changes size mid-stream: Wine's parser offers the decoder
-- only the first size, the stream stops there for good, and Stop and seeks
-- of that graph wait for ever. RenderFile of the next file renders it all
-- the same, on a new graph, once the old one is given up.
cases.broken_stream = function()
  local p = Velmora.New()
  p:RenderFile(t.path("size-change.mp4"))
  p:RunGraph()
  assert(t.wait_for(10, function() return p:GetCurrentPosition() > 1 end), "size-change.mp4 does not play")
  t.wait_for(3, function() return p:GetCurrentPosition() > 2.5 end)
  t.new_messages()
  t.within(30, "RenderFile after the size changed", p.RenderFile, p, t.path("clip.mp4"))
  local messages, reports = t.new_messages(), t.new_reports()
  assert(#reports == 0, "reports: " .. table.concat(reports, " | "))
  assert(#messages == 0 or #messages == 1 and messages[1] == t.ABANDONED, "printed: " .. table.concat(messages, " | "))
  assert(p:HasFilters() and p:IsVideo() and table.concat({p:GetVideoSize()}, " ") == "320 240 1024 1024",
         "clip.mp4 not rendered after size-change.mp4")
  p:RunGraph()
  assert(t.wait_for(10, function() return p:GetCurrentPosition() > 0.3 end), "clip.mp4 does not play")
  t.pixel_is(t.draw(p), 80, 60, t.RED, 40, "clip.mp4 after size-change.mp4")
end

local names = arg[2] and {arg[2]} or {"commands", "no_flash", "supersede", "side_by_side", "failed", "hang",
                                      "broken_stream"}
for _, name in ipairs(names) do
  assert(cases[name], "no case " .. name)()
  collectgarbage("collect")
  print("async: " .. name .. " held")
end
