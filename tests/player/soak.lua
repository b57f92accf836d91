-- A game session: clip after clip, for as long as asked, with what the
-- process holds read after a warm-up and at the end. It fails when a cycle
-- keeps, on average, a thread, half a handle, 64 KiB of committed memory or
-- 64 KiB of the largest free block of the address space.
--
-- arg[2]: "player_per_clip" (New, RenderFile, RunGraph, 50 ms, StopGraph,
-- the player collected) or "clip_after_clip" (the same on one player).
-- arg[3]: the cycles after the warm-up (default 150). arg[4]: print the
-- figures every that many cycles (default: at the end only).
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local mode = arg[2]
local cycles = tonumber(arg[3] or "150")
local every = tonumber(arg[4] or "0")
assert(mode == "player_per_clip" or mode == "clip_after_clip", "mode: " .. tostring(mode))

-- MP4 (H.264 + AAC), WebM (VP9 + Opus), AVI (MPEG-4 + MP3), MP3, 1080p MP4.
local files = {"clip.mp4", "clip-vp9.webm", "clip.avi", "tone.mp3", "hd.mp4"}
local WARM_UP = 5 * #files
local KIB = 1024

local kept = mode == "clip_after_clip" and Velmora.New() or nil
local function cycle(n)
  local p = kept or t.within(30, "New of cycle " .. n, Velmora.New)
  assert(p, "New refused in cycle " .. n .. ": " .. table.concat(t.new_messages(), " "))
  local name = files[(n - 1) % #files + 1]
  t.within(30, "RenderFile of " .. name, p.RenderFile, p, t.path(name))
  assert(p:HasFilters(), "cycle " .. n .. ": " .. name .. " did not render: " ..
         table.concat(t.new_messages(), " ") .. table.concat(t.new_reports(), " "))
  t.within(30, "RunGraph of " .. name, p.RunGraph, p)
  Host.Sleep(50)
  p:RenderVideo(0, 0, 64, 64)
  t.within(30, "StopGraph of " .. name, p.StopGraph, p)
  p = nil
  t.within(30, "the collection of cycle " .. n, collectgarbage, "collect")
  local printed = t.new_messages()
  assert(#printed == 0, "cycle " .. n .. " printed: " .. table.concat(printed, " | "))
end

-- What the process holds, once the collector and the platform settled.
local function held()
  collectgarbage("collect")
  Host.Sleep(200)
  local stats = Host.ProcessStats()
  stats.keys = Host.HandleTypes().Key or 0
  return stats
end

local function report(done, base, now)
  local n = math.max(done, 1)
  print(string.format(
    "%s %6d cycles: per cycle %+.3f threads, %+.2f handles (%+.2f of them registry keys), " ..
    "%+.1f KiB committed, %+.1f KiB of the largest free block, %+.1f KiB mapped in all; now %d threads, " ..
    "%d handles, %.1f MiB committed, %.1f MiB largest free block, %.1f MiB mapped",
    mode, done, (now.threads - base.threads) / n, (now.handles - base.handles) / n, (now.keys - base.keys) / n,
    (now.committed - base.committed) / KIB / n, (now.largestFree - base.largestFree) / KIB / n,
    (now.virtualSize - base.virtualSize) / KIB / n, now.threads, now.handles, now.committed / KIB / KIB,
    now.largestFree / KIB / KIB, now.virtualSize / KIB / KIB))
end

for n = 1, WARM_UP do cycle(n) end
local base = held()
for n = 1, cycles do
  cycle(WARM_UP + n)
  if every > 0 and n % every == 0 and n < cycles then report(n, base, held()) end
end
local now = held()
report(cycles, base, now)

-- Wine's device enumerator leaks a registry key for every filter it lists
-- (enum_moniker_Next in devenum's mediacatenum.c), each time the graph
-- looks for a filter: the keys are the platform's, and counted apart.
local threads = now.threads - base.threads
local handles = (now.handles - now.keys) - (base.handles - base.keys)
local committed = now.committed - base.committed
local shrunk = base.largestFree - now.largestFree
assert(threads < cycles / 50, threads .. " threads kept over " .. cycles .. " cycles")
assert(handles <= cycles / 2, handles .. " handles kept over " .. cycles .. " cycles")
assert(committed <= 64 * KIB * cycles, string.format("%.1f MiB committed over %d cycles", committed / KIB / KIB, cycles))
assert(shrunk <= 64 * KIB * cycles,
       string.format("the largest free block shrank by %.1f MiB over %d cycles", shrunk / KIB / KIB, cycles))
