-- The end of the address space: New and RenderFile refuse with a message
-- where the platform would hang, and work again once space comes back.
-- The host takes the free address space away (Host.ReserveAddressSpace), so
-- the end comes after a few players rather than after twenty.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local NO_PLAYER = "Velmora: Not enough address space left for another player.\n"
local NO_RENDER = "Velmora: Not enough address space left to render the file.\n"
local NO_RUN = "Velmora: Not enough address space left to run the graph.\n"
local MB = 1024 * 1024
local cases = {}

local function render(player, name)
  t.within(30, "RenderFile of " .. name, player.RenderFile, player, t.path(name))
end

-- RunGraph is carried out on the player's thread, and a later call prints
-- its refusal: waited for until the run plays or is refused.
local function run(player, what)
  local before, from = #Host.Printed(), player:GetCurrentPosition()
  player:RunGraph()
  assert(t.wait_for(30, function() return player:GetCurrentPosition() > from or #Host.Printed() > before end),
         what .. " neither played nor was refused")
end

local function only(list, expected, what)
  assert(#list == #expected, string.format("%s: %d texts: %s", what, #list, table.concat(list, " | ")))
  for i, text in ipairs(expected) do assert(list[i] == text, what .. ": " .. list[i]) end
end

-- Each refusal, and nothing left refused once the space is back.
cases.refusals = function()
  local p = Velmora.New()
  Host.ReserveAddressSpace(8)
  assert(Host.ProcessStats().largestFree <= 8 * MB, "the host left more than it was asked")

  assert(Velmora.New() == nil, "New made a player in 8 MB")
  only(t.new_messages(), {NO_PLAYER}, "New")
  only(t.new_reports(), {}, "New's reports")

  render(p, "clip.mp4")
  only(t.new_messages(), {NO_RENDER}, "RenderFile")
  only(t.new_reports(), {t.RENDER_FAILED}, "RenderFile's reports")
  assert(p:IsVideo() == false and p:HasFilters() == false, "a refused RenderFile built a graph")

  Host.ReleaseAddressSpace()
  render(p, "clip.mp4")
  assert(p:IsVideo() == true, "RenderFile failed with the space back")
  assert(Velmora.New(), "New failed with the space back")
  only(t.new_messages(), {}, "with the space back")
  only(t.new_reports(), {}, "reports with the space back")
end

-- Players that play until the space runs out: the module refuses before the
-- platform hangs, and dropping the players (and collecting) makes room again.
cases.fill = function()
  Host.ReserveAddressSpace(200)
  local players, refused = {}, nil
  for round = 1, 12 do
    local p = t.within(30, "New, round " .. round, Velmora.New)
    if p then
      render(p, "clip.mp4")
      run(p, "RunGraph, round " .. round)
      players[#players + 1] = p
    end
    local printed = t.new_messages()
    if #printed > 0 then
      -- The render or, when the render spent the last of the margin, the run
      -- is refused; a refused render leaves the graph empty, and its run is
      -- refused too.
      local expected = not p and {NO_PLAYER} or printed[1] == NO_RENDER and {NO_RENDER, NO_RUN} or {NO_RUN}
      only(printed, expected, "round " .. round)
      refused = round
      break
    end
  end
  assert(refused, "12 players played in 200 MB of address space")
  assert(refused > 1, "not even one player played")
  print(string.format("refused in round %d, %d players playing", refused, #players))
  for i, p in ipairs(players) do t.within(30, "StopGraph of player " .. i, p.StopGraph, p) end
  players = nil
  t.within(60, "the collection of the players", collectgarbage, "collect")

  local p = Velmora.New()
  assert(p, "New failed after the players were collected")
  render(p, "clip.mp4")
  assert(p:IsVideo() == true, "RenderFile failed after the players were collected")
  only(t.new_messages(), {}, "after the collection")
  Host.ReleaseAddressSpace()
end

-- Running spends address space too: as many 1080p players as New and
-- RenderFile allow, then each run. Without a check where it is spent, GLib
-- ended the process at the 9th run on Wine 8. Each run either plays or is
-- refused with its message, leaving the graph stopped; with the others
-- collected, the first plays.
cases.running = function()
  local players = {}
  repeat
    local p = t.within(30, "New, player " .. #players + 1, Velmora.New)
    if p then
      render(p, "hd.mp4")
      if not p:IsVideo() then break end
      players[#players + 1] = p
    end
  until not p or #players == 40
  t.new_messages()
  t.new_reports()
  local ran, refused = 0, 0
  for i, p in ipairs(players) do
    run(p, "RunGraph of player " .. i)
    local printed = t.new_messages()
    if #printed == 0 then
      assert(p:IsGraphRunning(), "player " .. i .. " neither ran nor said why")
      ran = ran + 1
    else
      only(printed, {NO_RUN}, "RunGraph of player " .. i)
      assert(p:IsGraphStopped(), "a refused player " .. i .. " was left streaming")
      refused = refused + 1
    end
    -- Decoding frames is where the space goes.
    Host.Sleep(300)
  end
  print(string.format("%d players: %d ran, %d refused; %.0f MB mapped", #players, ran, refused,
                      Host.ProcessStats().virtualSize / MB))
  assert(#players > 1, "too few players to fill the address space")
  for i, p in ipairs(players) do t.within(30, "StopGraph of player " .. i, p.StopGraph, p) end
  only(t.new_messages(), {}, "the stops")
  players = {players[1]}
  t.within(60, "the collection of the players", collectgarbage, "collect")
  run(players[1], "RunGraph with space back")
  only(t.new_messages(), {}, "RunGraph with space back")
  assert(players[1]:IsGraphRunning(), "the first player does not run with space back")
  players[1]:StopGraph()
end

-- Pictures of 7680 x 4320, whose decoded frames (47.5 MiB each) GLib
-- cannot allocate in pieces: a second such player used to pass the checks
-- and end the process. Each player plays, or is refused with its message,
-- until one is; the process goes on.
cases.large_pictures = function()
  local played, refused = 0, nil
  local players = {}
  for round = 1, 4 do
    local p = t.within(30, "New, round " .. round, Velmora.New)
    if p then
      players[#players + 1] = p
      render(p, "uhd-8k.mp4")
    end
    local printed = t.new_messages()
    if #printed > 0 then
      only(printed, {p and NO_RENDER or NO_PLAYER}, "round " .. round)
      refused = round
      break
    end
    assert(p:IsVideo(), "round " .. round .. ": the 8K file has no video")
    run(p, "RunGraph, round " .. round)
    printed = t.new_messages()
    if #printed > 0 then
      only(printed, {NO_RUN}, "RunGraph, round " .. round)
      refused = round
      break
    end
    -- Decoding frames is where the space goes.
    assert(t.wait_for(30, function() return p:GetCurrentPosition() >= 0.5 end),
           "round " .. round .. ": the 8K player does not play")
    played = played + 1
  end
  print(string.format("%d 8K players played, refused in round %s; %.0f MB mapped", played, tostring(refused),
                      Host.ProcessStats().virtualSize / MB))
  assert(refused, "four 8K players played")
  assert(played >= 1, "not even one 8K player played")
  for i, p in ipairs(players) do t.within(30, "StopGraph of player " .. i, p.StopGraph, p) end
  only(t.new_messages(), {}, "the stops")
end

local case = assert(cases[arg[2]], "no case " .. tostring(arg[2]))
case()
print("address_space " .. arg[2] .. ": ok")
