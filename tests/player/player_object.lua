-- New and __gc: independent players, a fresh player's answers, and a
-- collector that a script cannot turn into a crash.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local a = Velmora.New("ignored", 42)
local b = Velmora.New()
assert(type(a) == "userdata" and type(b) == "userdata", "New gave no player")
assert(a ~= b)
assert(Surface.Textures() == 2, "each player makes its own texture, got " .. Surface.Textures())

-- A fresh player: empty graph, no video, four zeros.
assert(a:HasFilters() == false, "a new graph holds filters")
assert(a:IsVideo() == false)
local w, h, tw, th = a:GetVideoSize()
assert(w == 0 and h == 0 and tw == 0 and th == 0, "sizes " .. w .. " " .. h .. " " .. tw .. " " .. th)
assert(a:IsGraphStopped() == true)

-- Players are independent: rendering into one leaves the other empty.
a:RenderFile(t.path("quadrants-322x240.avi"))
assert(a:HasFilters() == true and a:IsVideo() == true)
assert(b:HasFilters() == false and b:IsVideo() == false)

-- The collector called by the script, then again, then a method.
local collect = getmetatable(b).__gc
collect(b)
collect(b)
assert(b:IsVideo() == nil, "a collected player still answered")
local messages = t.new_messages()
assert(messages[1] == "Velmora: Velmora structure is NULL.\n", tostring(messages[1]))
assert(messages[2] == "Velmora: Invalid Velmora structure.\n", tostring(messages[2]))

-- The collector with something else raises the type error, frees nothing.
local ok, err = pcall(collect, 12)
assert(not ok and err:find("bad argument #1", 1, true), tostring(err))
assert(a:IsVideo() == true)

-- Players that played, collected by the host, many times over. Each sound
-- player holds about 20 MiB of Windows memory until collected: twenty at
-- once, beside the first, meet the module's address-space refusal.
a:RunGraph()
a = nil
for _ = 1, 16 do
  local p = Velmora.New()
  p:RenderFile(t.path("tone.wav"))
  p:RunGraph()
end
collectgarbage("collect")
collectgarbage("collect")
local fresh = t.new_messages()
assert(#fresh == 0, "collection printed: " .. tostring(fresh[1]))
-- Nothing of the collected players' graphs is still referenced, but the
-- emptied graphs kept for the next players.
t.only_pooled_graphs("after 16 players")
assert(Velmora.New():HasFilters() == false)
collectgarbage("collect")

-- A player made after another was collected gets its graph and texture, and
-- answers as a new player whatever the last one left: no file, no picture,
-- the graph's own levels and rate, stopped at 0.
local last = Velmora.New()
last:RenderFile(t.path("quadrants-322x240.avi"))
last:SetVolume(-2000)
last:SetBalance(500)
last:SetRate(1.5)
last:RunGraph()
assert(t.wait_for(5, function() return last:GetCurrentPosition() > 0.2 end), "the last player does not play")
local lastTexture = t.draw(last)
last = nil
collectgarbage("collect")
local textures = Surface.Textures()
local p = Velmora.New()
assert(Surface.Textures() == textures, "New made a texture while a collected player's was free")
assert(p:HasFilters() == false and p:IsVideo() == false, "the reused graph still has the last file")
w, h, tw, th = p:GetVideoSize()
assert(w == 0 and h == 0 and tw == 0 and th == 0, "sizes " .. w .. " " .. h .. " " .. tw .. " " .. th)
assert(p:GetVolume() == 0 and p:GetBalance() == 0, "levels " .. p:GetVolume() .. " " .. p:GetBalance())
assert(p:GetRate() == 1, "rate " .. p:GetRate())
assert(p:GetCurrentPosition() == 0 and p:GetDuration() == 0, "a position without a file")
assert(p:IsGraphStopped() == true)
local r, g, b, alpha = Surface.Pixel(lastTexture, 10, 10)
assert(alpha == 0, string.format("the reused texture shows the last picture: %d %d %d %d", r, g, b, alpha))
-- And plays as a new player does.
p:RenderFile(t.path("quadrants-322x240.avi"))
p:RunGraph()
assert(t.wait_for(5, function() return p:GetCurrentPosition() > 0.2 end), "the reused graph does not play")
t.pixel_is(t.draw(p), 10, 10, t.RED, 0, "the reused player's picture")
assert(p:GetVolume() == 0 and p:GetRate() == 1)
p = nil
collectgarbage("collect")

-- A wall of players made and dropped, round after round, keeps nothing:
-- Wine closes no graph's event, so each New once kept a handle.
local function wall()
  local players = {}
  for i = 1, 32 do players[i] = assert(Velmora.New(), "New refused player " .. i) end
  players = nil
  collectgarbage("collect")
end
-- The players' threads end a moment after their last work: counted once
-- they have.
local function settled()
  local stats
  t.wait_for(5, function()
    local earlier = Host.ProcessStats()
    Host.Sleep(300)
    stats = Host.ProcessStats()
    return stats.threads == earlier.threads and stats.handles == earlier.handles
  end)
  return stats
end
-- The kinds of handle whose count changed, for the message.
local function kinds_changed(earlier, later)
  local changed = {}
  for kind, count in pairs(later) do
    if count ~= (earlier[kind] or 0) then changed[#changed + 1] = kind .. " " .. (earlier[kind] or 0) .. "->" .. count end
  end
  return table.concat(changed, ", ")
end
wall()
local before, kindsBefore = settled(), Host.HandleTypes()
for _ = 1, 5 do wall() end
local after = settled()
assert(after.handles - before.handles <= 2, (after.handles - before.handles) .. " handles kept by 160 players: " ..
       kinds_changed(kindsBefore, Host.HandleTypes()))
assert(after.threads <= before.threads, (after.threads - before.threads) .. " threads kept by 160 players")
assert(Surface.Textures() == 32, Surface.Textures() .. " textures for at most 32 players at once")
t.only_pooled_graphs("after the walls")
