-- A 20-second clip played to its end: the position reaches the duration, the
-- queries still answer and the player loads the next file.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local p = Velmora.New()
p:RenderFile(t.path("long.avi"))
t.near(p:GetDuration(), 20, 0.25, "duration")
p:RunGraph()
assert(t.wait_for(45, function() return p:GetCurrentPosition() >= p:GetDuration() - 0.05 end),
       "never reached the end: " .. p:GetCurrentPosition())
Host.Sleep(500)
t.near(p:GetCurrentPosition(), p:GetDuration(), 0.05, "position after the end")
-- The end of the stream does not stop the graph: it stays running, showing
-- the last frame, until the script stops it.
assert(p:IsGraphRunning() == true and p:IsGraphStopped() == false, "the graph left the running state at the end")
assert(p:IsVideo() == true, "IsVideo false at the end")
assert(p:GetVolume() == 0, "volume at the end: " .. tostring(p:GetVolume()))
p:RenderFile(t.path("clip.mp4"))
assert(p:IsGraphStopped() == true and p:IsVideo() == true)
t.near(p:GetCurrentPosition(), 0, 0.01, "position of the next file")
assert(#t.new_messages() == 0, tostring(Host.Printed()[1]))
