-- The round trip: each media path that FindMedia gave (found.txt) renders,
-- plays and draws; each path that names nothing fails with the report.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "..\\player\\common.lua")
local work = arg[1]

local p = Velmora.New()
for line in io.lines(work .. "\\found.txt") do
  local kind, path = line:match("^(%a+)\t(.*)$")
  t.within(30, "RenderFile of " .. path, p.RenderFile, p, path)
  local reports = t.new_reports()
  if kind == "refuse" then
    assert(#reports == 1 and reports[1]:find("Unable to render the specified file", 1, true),
           path .. ": reported " .. tostring(reports[1]))
    assert(p:HasFilters() == false, path .. " built a graph")
  else
    assert(#reports == 0, path .. ": " .. tostring(reports[1]))
    assert(p:IsVideo() == true, path .. " has no video")
    p:RunGraph()
    assert(t.wait_for(5, function()
      local r, g, b = Surface.Pixel(t.draw(p), 10, 10)
      return r > 200 and g < 60 and b < 60
    end), path .. ": the red quadrant never showed")
    assert(t.wait_for(5, function() return p:GetCurrentPosition() > 0.3 end), path .. " does not play")
    t.within(30, "StopGraph of " .. path, p.StopGraph, p)
  end
  print("names: " .. kind .. " " .. path)
end
assert(#t.new_messages() == 0)
