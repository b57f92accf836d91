-- What a careless or hostile script can do to players: keep an object past
-- its collector, feed numbers that are no level or no position, name a
-- device as a file, render a file with two video streams, and expect its
-- volume to hold from file to file.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local INVALID = "Velmora: Invalid Velmora structure.\n"
local cases = {}

-- A stale object never reaches a newer player, however the allocator
-- reuses addresses: it answers nothing, controls nothing, and collecting it
-- frees nothing of the new one.
cases.stale = function()
  local collect = getmetatable(Velmora.New()).__gc
  for round = 1, 100 do
    local stale = Velmora.New()
    collect(stale)
    local fresh = Velmora.New()
    fresh:RenderFile(t.path("tone.wav"))
    fresh:RunGraph()
    assert(stale:IsVideo() == nil, "round " .. round .. ": a collected player answered")
    stale:PauseGraph()
    assert(fresh:IsGraphRunning() == true, "round " .. round .. ": a collected player paused a new one")
    stale = nil
    collectgarbage("collect")
    assert(fresh:HasFilters() == true, "round " .. round .. ": collecting a stale object emptied a new player")
    fresh:StopGraph()
  end
  local printed = t.new_messages()
  for _, line in ipairs(printed) do
    assert(line == INVALID or line == "Velmora: Velmora structure is NULL.\n", "printed: " .. line)
  end
end

-- Numbers that are no level leave volume and balance as they were: NaN,
-- infinities, and numbers that would wrap into the range in 32 bits.
cases.levels = function()
  local p = Velmora.New()
  p:RenderFile(t.path("tone.wav"))
  p:SetVolume(-2500)
  p:SetBalance(1200)
  local wrong = {0 / 0, 1 / 0, -1 / 0, 2 ^ 32 - 1000, -2 ^ 32, 2 ^ 31, 1e300, -1e300, 1, -10001}
  for _, value in ipairs(wrong) do
    p:SetVolume(value)
    assert(p:GetVolume() == -2500, "SetVolume(" .. tostring(value) .. ") gave volume " .. p:GetVolume())
  end
  for _, value in ipairs({0 / 0, 1 / 0, -1 / 0, 2 ^ 32 - 1000, 2 ^ 32 + 5000, 1e300, 10001, -10001}) do
    p:SetBalance(value)
    assert(p:GetBalance() == 1200, "SetBalance(" .. tostring(value) .. ") gave balance " .. p:GetBalance())
  end
  -- The ends of the ranges are levels.
  p:SetVolume(-10000)
  p:SetBalance(-10000)
  assert(p:GetVolume() == -10000 and p:GetBalance() == -10000)
  p:SetVolume(0)
  p:SetBalance(10000)
  assert(p:GetVolume() == 0 and p:GetBalance() == 10000)
  assert(#t.new_messages() == 0)
end

-- The script's volume and balance hold for every file it renders, set
-- before the first one or between files without sound, and the getters
-- report them all along.
cases.kept_levels = function()
  local p = Velmora.New()
  p:SetVolume(-3000)
  p:SetBalance(-700)
  assert(p:GetVolume() == -3000, "before any file: volume " .. p:GetVolume())
  assert(p:GetBalance() == -700, "before any file: balance " .. p:GetBalance())
  for _, name in ipairs({"clip.avi", "clip.avi", "silent.avi", "tone.mp3", "clip.mp4"}) do
    p:RenderFile(t.path(name))
    assert(p:GetVolume() == -3000, name .. ": volume " .. p:GetVolume())
    assert(p:GetBalance() == -700, name .. ": balance " .. p:GetBalance())
  end
  p:SetVolume(-50)
  p:RenderFile(t.path("tone.wav"))
  assert(p:GetVolume() == -50, "a later volume did not hold: " .. p:GetVolume())
end

-- Seeks outside the file: before the start goes to the start, past the end
-- to the end; NaN and infinities are refused and move nothing.
cases.seeks = function()
  local p = Velmora.New()
  p:RenderFile(t.path("clip.avi"))
  local duration = p:GetDuration()
  p:SetCurrentPosition(-5)
  t.near(p:GetCurrentPosition(), 0, 0.01, "position after seeking to -5")
  p:RunGraph()
  assert(t.wait_for(5, function() return p:GetCurrentPosition() > 0.3 end), "playing after -5 does not advance")
  assert(p:GetCurrentPosition() < duration - 1, "playing after -5 jumped to " .. p:GetCurrentPosition())
  p:StopGraph()
  for _, seconds in ipairs({10, 1e10, 2 ^ 53}) do
    p:SetCurrentPosition(seconds)
    t.near(p:GetCurrentPosition(), duration, 0.01, "position after seeking to " .. seconds)
  end
  assert(#t.new_messages() == 0)
  p:SetCurrentPosition(1)
  for _, seconds in ipairs({0 / 0, 1 / 0, -1 / 0}) do
    p:SetCurrentPosition(seconds)
    t.near(p:GetCurrentPosition(), 1, 0.01, "position after seeking to " .. tostring(seconds))
    assert(t.new_messages()[1] == "Velmora: Failed to set current position.\n",
           "seeking to " .. tostring(seconds) .. " said nothing")
  end
end

-- Devices and pipes are never read (a serial port or a terminal would wait
-- for ever): each is a render failure with the usual report. Under Wine, Z:
-- is the Unix tree, so its devices count too, and links to them.
cases.devices = function()
  local p = Velmora.New()
  local devices = {"COM1", "AUX", "con", "NUL", "LPT1.avi", t.path("com2.mp4"), "\\\\.\\COM1", "//./aux",
                   "\\\\.\\pipe\\player", "Z:\\dev\\ttyS0", "Z:\\dev\\ptmx", t.path("ptmx.mp4"),
                   t.path("fifo.mp4"), "Z:\\dev\\zero", "Z:\\dev\\stdin", "CONIN$"}
  for _, path in ipairs(devices) do
    t.within(10, "RenderFile(" .. path .. ")", p.RenderFile, p, path)
    local reports = t.new_reports()
    assert(#reports == 1 and reports[1]:find("Unable to render the specified file", 1, true),
           path .. ": reported " .. tostring(reports[1]))
    assert(p:HasFilters() == false and p:IsVideo() == false, path .. " built a graph")
  end
  -- A file whose name only looks like a device still plays.
  p:RenderFile(t.path("clip.avi"))
  assert(p:HasFilters() == true and #t.new_reports() == 0)
end

-- Files with several tracks. Two video streams: the larger picture is
-- drawn, the other plays into nothing, and no video renderer (a window of
-- its own) stays in the graph. Three sound tracks: one plays, so that the
-- levels reach what is heard (all three played, and SetVolume reached one).
-- Each file renders four times: Wine's splitter offers streams of a kind in
-- an order that changes from run to run.
local SOUND_RENDERER = "Default DirectSound Device"
cases.tracks = function()
  local rows = {{"two-videos.mkv", 1}, {"two-videos.avi", 0}, {"three-sounds.mkv", 1}, {"three-sounds.mp4", 1}}
  for round = 1, 4 do
    for _, row in ipairs(rows) do
      local name, sounds = unpack(row)
      local p = Velmora.New()
      p:RenderFile(t.path(name))
      local w, h = p:GetVideoSize()
      assert(w == 320 and h == 240, name .. ": video size " .. w .. "x" .. h .. ", not the larger stream's")
      local renderers, seen = 0, {}
      for _, graph in ipairs(Host.Graphs()) do
        for _, filter in ipairs(graph) do
          assert(not filter:find("Video Renderer", 1, true), name .. ": " .. filter .. " left in the graph")
          if filter:find(SOUND_RENDERER, 1, true) then renderers = renderers + 1 end
        end
        seen[#seen + 1] = table.concat(graph, ", ")
      end
      assert(renderers == sounds, string.format("%s, round %d: %d sound renderers, expected %d; graphs: %s", name,
                                                round, renderers, sounds, table.concat(seen, " | ")))
      p:RunGraph()
      assert(t.wait_for(5, function()
        local r, g, b = Surface.Pixel(t.draw(p), 10, 10)
        return r > 200 and g < 60 and b < 60
      end), name .. ": the larger stream's red never showed")
      assert(t.wait_for(5, function() return p:GetCurrentPosition() > 0.3 end), name .. " does not play")
      p:StopGraph()
      assert(#t.new_messages() == 0 and #t.new_reports() == 0)
      p = nil
      collectgarbage("collect")
    end
  end
end

-- Files cut short, as an interrupted download leaves them: each fails as a
-- file that does not render, within seconds (Wine's own RenderFile waited for
-- ever on the first). The whole file still plays.
cases.cut_files = function()
  local p = Velmora.New()
  for _, name in ipairs({"cut-after-index.mp4", "cut-in-index.mp4", "cut-after-index.mp4"}) do
    t.within(20, "RenderFile(" .. name .. ")", p.RenderFile, p, t.path(name))
    local reports = t.new_reports()
    assert(#reports == 1 and reports[1]:find("Unable to render the specified file", 1, true),
           name .. ": reported " .. tostring(reports[1]))
    assert(p:IsVideo() == false, name .. " has video")
  end
  p:RenderFile(t.path("indexed.mp4"))
  assert(p:IsVideo() == true and #t.new_reports() == 0, "the whole file did not render")
end

-- A script that takes the class's metatable away, or puts another table or
-- a value in its place: New gives nothing, with a message, and the players
-- made before still work and are still freed by the collector.
cases.lost_metatable = function()
  local NO_METATABLE = "Velmora: Cannot find the Velmora metatable.\n"
  local original = debug.getregistry().Velmora
  for _, replacement in ipairs({false, {}, 5}) do
    local old = Velmora.New()
    debug.getregistry().Velmora = replacement or nil
    assert(Velmora.New() == nil, "New gave a player with the metatable " .. tostring(replacement))
    local printed = t.new_messages()
    assert(#printed == 1 and printed[1] == NO_METATABLE, "printed: " .. table.concat(printed, " | "))
    old:RenderFile(t.path("tone.wav"))
    assert(old:HasFilters() == true, "an older player stopped working")
    old = nil
    collectgarbage("collect")
    collectgarbage("collect")
    t.only_pooled_graphs("the metatable lost")
    debug.getregistry().Velmora = original
  end
  assert(Velmora.New(), "New failed with the metatable back")
end

-- Finalizers that raise: New raises the error, and the player it was making
-- is freed, not left behind with its graph.
cases.raising_finalizers = function()
  local function raising()
    local object = newproxy(true)
    getmetatable(object).__gc = function() error("a finalizer raised") end
  end
  for round = 1, 5 do
    collectgarbage("stop")
    raising()
    raising()
    pcall(collectgarbage)
    collectgarbage("restart")
    local ok, problem = pcall(Velmora.New)
    assert(ok or problem:find("a finalizer raised", 1, true), "round " .. round .. ": " .. tostring(problem))
  end
  collectgarbage("collect")
  collectgarbage("collect")
  t.only_pooled_graphs("raising finalizers")
end

-- No memory left at all: New raises Lua's memory error (the host's messages
-- need memory too), or, where the heap still holds the few bytes of its
-- message, refuses for want of address space; either way the script goes on
-- once memory is back. (Which of the two depends on how the heap was left.)
cases.no_memory = function()
  Host.ReserveAddressSpace(0)
  local hoard = {}
  -- Made once, before the heap is full: a closure made between two fills
  -- would need memory outside the protected call.
  local function fill(size)
    while true do hoard[#hoard + 1] = string.rep("x", size - 8) .. #hoard end
  end
  local sizes = {2 ^ 20, 2 ^ 16, 2 ^ 12, 256, 16}
  for i = 1, #sizes do pcall(fill, sizes[i]) end
  local ok, problem = pcall(Velmora.New)
  local again, problem2 = pcall(Velmora.New)
  -- The address space first: the collection runs the refused players'
  -- collectors, whose host calls need memory too.
  Host.ReleaseAddressSpace()
  hoard = nil
  collectgarbage("collect")
  local function refused(ok, result) return (not ok and result == "not enough memory") or (ok and result == nil) end
  assert(refused(ok, problem), "New with no memory: " .. tostring(problem))
  assert(refused(again, problem2), "New again with no memory: " .. tostring(problem2))
  t.new_messages()
  assert(Velmora.New(), "New failed with memory back")
end

-- A Stop that fails at collection leaves the graph to stream: a frame on its
-- way into the grabber when the player is collected reaches the callback
-- after the player is gone, and touches no freed memory (the grabber would
-- call through a callback taken back, or freed with the player). Every
-- watched object goes once nothing holds it.
cases.failed_stop = function()
  local p = Velmora.New()
  p:RenderFile(t.path("clip.avi"))
  p:RunGraph()
  assert(t.wait_for(5, function() return p:GetCurrentPosition() > 0.3 end), "clip.avi does not play")
  Host.HoldGrabberCall()
  Host.FailStops(true)
  p = nil
  collectgarbage("collect")
  collectgarbage("collect")
  -- The collected player's thread stops its graph after the collection; the
  -- next call of any player prints what it found.
  local other = Velmora.New()
  local printed = {}
  t.wait_for(5, function()
    other:IsLoading()
    for _, text in ipairs(t.new_messages()) do printed[#printed + 1] = text end
    return #printed > 0
  end)
  Host.FailStops(false)
  assert(#printed == 1 and printed[1] == "Velmora: Failed to stop rendering the graph.\n",
         "printed: " .. table.concat(printed, " | "))
  assert(Host.WatchedObjects() > 0, "the grabber went while a call held it")
  Host.EndGrabberCall()
  -- A graph that would not stop is not kept for another player.
  assert(t.wait_for(5, function() return Host.WatchedObjects() == 3 * #Host.Graphs() end),
         Host.WatchedObjects() .. " watched objects left alive")
  t.only_pooled_graphs("after the held call")
end

-- arg[2] names the case to run; all of them without it.
local names = arg[2] and {arg[2]} or {"stale", "levels", "kept_levels", "seeks", "devices", "tracks", "cut_files",
                                      "lost_metatable", "raising_finalizers", "no_memory", "failed_stop"}
for _, name in ipairs(names) do
  assert(cases[name], "no case " .. name)()
  collectgarbage("collect")
  print("hostile: " .. name .. " held")
end
