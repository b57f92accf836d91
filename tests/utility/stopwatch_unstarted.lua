-- Run in a fresh host: PerformanceEnd before any PerformanceStart gives 0.
assert(select('#', Tarnic.PerformanceEnd()) == 1, "not one result")
local e = Tarnic.PerformanceEnd()
assert(e == 0, "never started: " .. tostring(e))
-- Once started, it measures: more than nothing, and no more than the host's
-- clock saw around the two calls.
local before = Host.Clock()
Tarnic.PerformanceStart()
e = Tarnic.PerformanceEnd()
local outer = Host.Clock() - before
assert(e > 0 and e <= outer, "started: " .. e .. " s, the host saw " .. outer .. " s")
