-- PerformanceStart / PerformanceEnd: one stopwatch, in seconds. Each reading
-- is checked against the host's own clock read just around the calls, so
-- the checks hold however slowly the machine runs.
assert(select('#', Tarnic.PerformanceStart()) == 0, "PerformanceStart returned values")
assert(select('#', Tarnic.PerformanceEnd()) == 1, "PerformanceEnd not one result")

-- Float seconds: a reading is exact to 24 bits, far finer than this.
local slack = 1e-4

-- Starts the stopwatch through START; gives the host clock just before and
-- just after.
local function timed_start(start, ...)
  local before = Host.Clock()
  start(...)
  return before, Host.Clock()
end

-- Reads the stopwatch and checks that it lies between the least and the most
-- time that can have passed since a start bracketed by BEFORE and AFTER.
local function reading(before, after, what, ...)
  local least = Host.Clock() - after
  local elapsed = Tarnic.PerformanceEnd(...)
  local most = Host.Clock() - before
  assert(type(elapsed) == "number", what .. ": " .. type(elapsed))
  assert(elapsed >= least - slack and elapsed <= most + slack,
         string.format("%s: %.6f s, the host clock says %.6f to %.6f s", what, elapsed, least, most))
  return elapsed
end

local before, after = timed_start(Tarnic.PerformanceStart)
local e1 = reading(before, after, "right after start")
assert(e1 >= 0, "negative: " .. e1)

-- Two reads after one start: monotonic, and still measuring from that start.
local e2 = reading(before, after, "second reading")
assert(e2 >= e1, "second reading smaller: " .. e2 .. " < " .. e1)
Host.Sleep(300)
-- Seconds, not milliseconds or counts: the host clock bounds it.
local e3 = reading(before, after, "after a sleep of 300 ms")
assert(e3 >= e2, "reading went back")

-- Arguments are ignored.
local e4 = reading(before, after, "with arguments", 1, "x")
assert(e4 >= e3)

-- A second start restarts it: readings measure from the new start.
local rbefore, rafter = timed_start(Tarnic.PerformanceStart, "ignored")
-- Measured from the first start, it would exceed the most that the host clock
-- allows, for a 300 ms sleep lies between the two starts.
reading(rbefore, rafter, "after restart")

-- Shared by every caller: another script, run as a coroutine between two
-- readings of this one, starts the stopwatch, and this script's next reading
-- measures from that start.
local other = assert(loadstring([[
  local before = Host.Clock()
  Tarnic.PerformanceStart()
  local after = Host.Clock()
  coroutine.yield(before, after)
  return Tarnic.PerformanceEnd()
]], "=other caller"))
local mine_before, mine_after = timed_start(Tarnic.PerformanceStart)
Host.Sleep(300)
local caller = coroutine.create(other)
local ok, other_before, other_after = coroutine.resume(caller)
assert(ok, other_before)
Host.Sleep(100)
local mine = reading(other_before, other_after, "after another caller's start")
assert(mine < Host.Clock() - mine_after, "the other caller's start did not move this one's")
-- And this script's restart moves the other caller's.
local last_before, last_after = timed_start(Tarnic.PerformanceStart)
local ok2, theirs = coroutine.resume(caller)
assert(ok2, theirs)
local theirs_most = Host.Clock() - last_before
assert(theirs <= theirs_most + slack,
       string.format("other caller read %.6f s, %.6f s at most since this one's restart", theirs, theirs_most))
