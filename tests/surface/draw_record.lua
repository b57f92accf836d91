-- The surface keeps the latest 1,000 draws and counts them all: a script that
-- draws every frame does not make the host grow without end.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "..\\player\\common.lua")

local p = Velmora.New()
p:RenderFile(t.path("quadrants-322x240.avi"))
p:PauseGraph()
assert(t.wait_for(15, function() return p:IsGraphPaused() end), "never paused")

local before = Surface.DrawCount()
-- Each draw's left edge is its number, so the kept ones can be told apart.
local calls = 1500
for i = 1, calls do p:RenderVideo(i, 0, i + 10, 10) end
p:StopGraph()

local draws = Surface.Draws()
assert(Surface.DrawCount() == before + calls, "counted " .. Surface.DrawCount() - before .. " draws of " .. calls)
assert(#draws == 1000, "kept " .. #draws .. " draws")
assert(draws[1].rect[1] == calls - 999 and draws[1000].rect[1] == calls,
       "kept draws " .. draws[1].rect[1] .. " to " .. draws[1000].rect[1])
for i = 2, #draws do assert(draws[i].rect[1] == draws[i - 1].rect[1] + 1, "draw " .. i .. " out of order") end
