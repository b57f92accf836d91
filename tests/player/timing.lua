-- What the position tells, against the picture it goes with: the counter
-- clips (8 s at 25 fps with sound) show each frame's own index in binary, so
-- the frame in the texture gives its time. Each row of the table is one
-- promise, tried on a fresh player with the clip of arg[2].
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")

local kFps = 25
local kInterval = 1 / kFps
local kLastFrame = 8 * kFps - 1

-- The clips: their files, the index of the frame presented at 0 and their
-- length; and the rows that hold for them, by number, when not all.
local kClips = {
  mp4 = {file = "counter.mp4"},
  webm = {file = "counter.webm"},
  avi = {file = "counter.avi"},
  -- Cut a second in without re-encoding: its edit list starts the
  -- presentation at frame 25 of its one group of pictures. (Wine 8's graph
  -- loses its last seven frames, and a seek into them shows a frame of the
  -- cut-off second: the rows that play to the end are left out.)
  cut = {file = "counter-cut.mp4", first = 25, duration = 7, last_seek = 5.97, rows = {1, 4, 5, 6, 7, 8}},
  -- Fragmented, with no length in its index and no edit list: its first
  -- picture is presented two frames in, where H.264's reordering puts it.
  -- (The graph stamps its frames two frames apart from the start and after
  -- a seek: only its length and its end are the module's to mend.)
  fragmented = {file = "counter-fragmented.mp4", first = -2, duration = 8.08, rows = {2}},
  -- Variable frame rate: every seventh frame left out, the others at their
  -- own times.
  vfr = {file = "counter-vfr.mp4", rows = {1, 9}},
}
local clip = kClips[assert(arg[2], "arg[2]: the clip (mp4, webm, avi, cut, fragmented, vfr)")]
local kFirst = clip.first or 0

-- The time at which a frame is presented, and the frame presented at a time.
local function time_of(frame) return (frame - kFirst) * kInterval end
local function frame_at(seconds) return math.floor(seconds * kFps + 1e-6) + kFirst end
-- How long the first frame of a run may stay: one interval and 50 ms, and
-- as much again for a script thread that is made to wait on a busy machine.
local kLongestHold = kInterval + 0.05 + 0.06

-- The index of the frame in the texture: eight columns 40 pixels wide,
-- lowest bit first, white for 1.
local function frame_shown(p)
  local texture = t.draw(p)
  local index = 0
  for bit = 0, 7 do
    if Surface.Pixel(texture, bit * 40 + 20, 120) > 128 then index = index + 2 ^ bit end
  end
  return index
end

-- One look: the position, the frame, and whether the position was the same
-- after the frame was read (no frame came in between).
local function look(p)
  local before = p:GetCurrentPosition()
  local frame = frame_shown(p)
  return {clock = Host.Clock(), position = before, frame = frame, steady = p:GetCurrentPosition() == before}
end

-- Looks every 5 ms until seconds pass or stop(look) holds.
local function watch(p, seconds, stop)
  local looks = {}
  local deadline = Host.Clock() + seconds
  repeat
    looks[#looks + 1] = look(p)
    if stop and stop(looks[#looks]) then break end
    Host.Sleep(5)
  until Host.Clock() > deadline
  return looks
end

-- The frames from first to last that no look saw.
local function unseen(looks, first, last)
  local seen = {}
  for _, l in ipairs(looks) do seen[l.frame] = true end
  local missed = {}
  for i = first, last do
    if not seen[i] then missed[#missed + 1] = i end
  end
  return missed
end

-- How long the frame of the first look stayed, from since: the clock of the
-- first look showing another.
local function held(looks, since)
  for _, l in ipairs(looks) do
    if l.frame ~= looks[1].frame then return l.clock - since end
  end
  return math.huge
end

local function call(p, method, what, ...)
  return t.within(20, method .. " (" .. what .. ")", p[method], p, ...)
end

local function paused(p, what)
  assert(t.wait_for(5, function() return p:IsGraphPaused() end), what .. ": never paused")
end

local rows = {}

-- While playing, the position is the time of the frame in the texture (a
-- WebM's video starts 3 ms in, where its sound's priming puts it).
rows[#rows + 1] = {"the position is the picture", function(p)
  call(p, "RunGraph", "from the start")
  local looks = watch(p, 2.5)
  -- Until the player's thread has run the graph the texture shows no
  -- picture, which reads as frame 0: a clip whose first frame is another
  -- has shown nothing yet.
  while kFirst ~= 0 and #looks > 1 and looks[1].frame == 0 do table.remove(looks, 1) end
  local sum, n, worst = 0, 0, 0
  for _, l in ipairs(looks) do
    local lead = l.position - time_of(l.frame)
    sum, n, worst = sum + math.abs(lead), n + 1, math.max(worst, math.abs(lead))
    assert(not l.steady or math.abs(lead) <= 0.005,
           string.format("position %.3f while frame %d (%.3f s) is shown", l.position, l.frame, time_of(l.frame)))
  end
  assert(sum / n <= 0.020, string.format("position ahead of the picture by %.1f ms on average", 1000 * sum / n))
  return string.format("mean %.1f ms, worst %.1f ms over %d looks; %d of %d frames not seen", 1000 * sum / n,
                       1000 * worst, n, #unseen(looks, kFirst, looks[#looks].frame), looks[#looks].frame + 1 - kFirst)
end}

-- The position reaches the duration once the last frame is in the texture,
-- and no frame comes after.
local function play_to_the_end(p, from)
  local duration = p:GetDuration()
  call(p, "SetCurrentPosition", "near the end", from)
  call(p, "RunGraph", "near the end")
  local looks = watch(p, 5, function(l) return l.position >= duration end)
  local last = looks[#looks]
  assert(last.position >= duration, "never reached the end: " .. last.position)
  assert(last.frame == kLastFrame,
         string.format("frame %d shown when the position reached the end (%.3f s)", last.frame, duration))
  return looks
end

rows[#rows + 1] = {"the end is exact", function(p)
  local duration = p:GetDuration()
  play_to_the_end(p, duration - 1)
  for _, l in ipairs(watch(p, 0.5)) do
    assert(l.frame == kLastFrame, "frame " .. l.frame .. " after the end")
    assert(l.position == duration, "position " .. l.position .. " after the end")
  end
end}

-- Looping at the reported end: the last frame was shown, the new round
-- starts with the first, which stays no longer than one interval and 50 ms.
rows[#rows + 1] = {"a loop loses nothing", function(p)
  play_to_the_end(p, p:GetDuration() - 0.6)
  call(p, "SetCurrentPosition", "back to the start", 0)
  local since = Host.Clock()
  local after = watch(p, 1)
  -- The last picture stays while the player's thread seeks; what replaces
  -- it is the first frame (or the next, for a script thread made to wait).
  while #after > 1 and after[1].frame == kLastFrame do table.remove(after, 1) end
  assert(after[1].frame <= kFirst + 1, "frame " .. after[1].frame .. " shown after looping")
  local hold = held(after, since)
  assert(hold <= kLongestHold, string.format("frame %d stayed %.0f ms after the loop", kFirst, hold * 1000))
  return string.format("frame %d stayed %.0f ms; %d frames not seen", kFirst, hold * 1000,
                       #unseen(after, kFirst, after[#after].frame))
end}

-- Running from paused goes on from the frame shown, at once.
rows[#rows + 1] = {"a resume loses nothing", function(p)
  call(p, "RunGraph", "before pausing")
  watch(p, 1)
  call(p, "PauseGraph", "after a second")
  paused(p, "after a second")
  Host.Sleep(300)
  local stopped = look(p)
  t.near(stopped.position, time_of(stopped.frame), 0.005, "position paused at frame " .. stopped.frame)
  local since = Host.Clock()
  call(p, "RunGraph", "from paused")
  local after = watch(p, 1)
  assert(after[1].frame == stopped.frame or after[1].frame == stopped.frame + 1,
         string.format("frame %d shown on running again from frame %d", after[1].frame, stopped.frame))
  local hold = held(after, since)
  assert(hold <= kLongestHold, string.format("frame %d stayed %.0f ms after running again", stopped.frame, hold * 1000))
  return string.format("frame %d stayed %.0f ms; %d frames not seen", stopped.frame, hold * 1000,
                       #unseen(after, stopped.frame, after[#after].frame))
end}

-- Seeks go to the time asked for, fractions kept, and a position given back
-- to SetCurrentPosition lands on its own frame.
rows[#rows + 1] = {"seeks keep their fractions", function(p)
  call(p, "PauseGraph", "before seeking")
  paused(p, "before seeking")
  for _, seconds in ipairs({4.62, 2.51, 0.05, clip.last_seek or 7.97}) do
    call(p, "SetCurrentPosition", "to " .. seconds, seconds)
    t.near(p:GetCurrentPosition(), seconds, 0.0005, "position after seeking to " .. seconds)
    local frame = frame_at(seconds)
    assert(t.wait_for(3, function() return frame_shown(p) == frame end),
           string.format("seeking to %.2f shows frame %d, not %d", seconds, frame_shown(p), frame))
  end
  call(p, "RunGraph", "after seeking")
  watch(p, 0.7)
  call(p, "PauseGraph", "to seek back")
  paused(p, "to seek back")
  local here = look(p)
  call(p, "SetCurrentPosition", "to where it is", here.position)
  t.near(p:GetCurrentPosition(), here.position, 0.0005, "position after seeking to where it was")
  assert(t.wait_for(3, function() return frame_shown(p) == here.frame end),
         string.format("seeking to its own position %.3f moved frame %d to %d", here.position, here.frame, frame_shown(p)))
end}

-- StopGraph keeps the position: RunGraph goes on from there.
rows[#rows + 1] = {"a stop keeps its place", function(p)
  call(p, "SetCurrentPosition", "before playing", 3)
  call(p, "RunGraph", "before stopping")
  watch(p, 1)
  local before = look(p)
  call(p, "StopGraph", "after a second")
  assert(p:IsGraphStopped(), "not stopped")
  local kept = p:GetCurrentPosition()
  assert(kept >= before.position and kept <= before.position + 2 * kInterval,
         string.format("position %.3f after stopping at %.3f", kept, before.position))
  call(p, "RunGraph", "after stopping")
  local after = watch(p, 0.5)
  -- (Under Wine an MP4 whose frames are stamped two frames late can start
  -- up to two frames early after a seek.)
  assert(math.abs(time_of(after[1].frame) - kept) <= 3 * kInterval,
         string.format("running after the stop at %.3f showed frame %d", kept, after[1].frame))
  assert(after[#after].position > kept, "the position does not move after running again")
end}

-- Volume and balance tell what the script set, before a file too.
rows[#rows + 1] = {"the levels are the script's", function(p)
  local fresh = Velmora.New()
  fresh:SetVolume(-500)
  fresh:SetBalance(250)
  assert(fresh:GetVolume() == -500 and fresh:GetBalance() == 250,
         string.format("a new player gave %s and %s", fresh:GetVolume(), fresh:GetBalance()))
  p:SetVolume(-1200)
  assert(p:GetVolume() == -1200, "volume " .. p:GetVolume())
end}

-- Without a file, or after one that failed to render, the position stays 0.
rows[#rows + 1] = {"no file, no time", function(p)
  local fresh = Velmora.New()
  call(fresh, "RunGraph", "a new player")
  Host.Sleep(300)
  assert(fresh:GetCurrentPosition() == 0, "a new player run: position " .. fresh:GetCurrentPosition())
  call(p, "RunGraph", "before a failed render")
  Host.Sleep(300)
  call(p, "PauseGraph", "before a failed render")
  call(p, "RenderFile", "an empty file", t.path("empty.avi"))
  call(p, "RunGraph", "after a failed render")
  Host.Sleep(300)
  assert(p:GetCurrentPosition() == 0 and p:GetDuration() == 0,
         string.format("after a failed render: position %s, duration %s", p:GetCurrentPosition(), p:GetDuration()))
  t.new_reports()
end}

-- After a seek, playing or paused, the position is in the frame shown: the
-- target itself, fraction kept, until the next frame comes, or the frame's
-- own time where the seek lands on a later frame (a file of variable frame
-- rate whose frame at the target the platform does not keep).
rows[#rows + 1] = {"a seek lands on the frame shown", function(p)
  local n = 0
  local function after_seeking(seconds, how, seconds_to_watch)
    call(p, "SetCurrentPosition", "to " .. seconds .. " " .. how, seconds)
    local target = frame_at(seconds)
    -- The player's thread seeks: until then the texture keeps the frame of
    -- before, at least a second away.
    assert(t.wait_for(3, function()
      local frame = frame_shown(p)
      return frame >= target and frame <= target + 12
    end), string.format("seeking to %.2f %s never showed frame %d", seconds, how, target))
    for _, l in ipairs(watch(p, seconds_to_watch)) do
      if l.steady then
        n = n + 1
        assert(frame_at(l.position) == l.frame, string.format("after seeking to %.2f %s: position %.3f while frame %d (%.3f s) is shown",
                                                              seconds, how, l.position, l.frame, time_of(l.frame)))
      end
    end
  end
  call(p, "RunGraph", "before seeking")
  watch(p, 0.5)
  -- Each target inside a frame (a WebM's frames start 3 ms late), and a
  -- second or more from where the last seek left the picture.
  for _, seconds in ipairs({4.62, 2.02, 5.3, 0.7, 4.02}) do after_seeking(seconds, "while playing", 0.6) end
  call(p, "PauseGraph", "before seeking paused")
  paused(p, "before seeking paused")
  for _, seconds in ipairs({2.02, 4.62, 0.7, 5.3, 4.02}) do after_seeking(seconds, "paused", 0.3) end
  return string.format("%d looks", n)
end}

local name = arg[2]

local function try(row)
  local p = Velmora.New()
  call(p, "RenderFile", name, t.path(clip.file))
  t.near(p:GetDuration(), clip.duration or 8, 0.05, name .. " duration")
  local ok, result = pcall(row[2], p)
  assert(ok, string.format("%s, %s: %s", name, row[1], tostring(result)))
  print(string.format("%s, %s: %s", name, row[1], result or "ok"))
  call(p, "StopGraph", row[1])
  p = nil
  collectgarbage("collect")
end

-- arg[3], when given, is the one row to try, by its number.
local tried = {}
for _, number in ipairs(clip.rows or {}) do tried[number] = true end
for number, row in ipairs(rows) do
  if (arg[3] and tonumber(arg[3]) == number) or (not arg[3] and (not clip.rows or tried[number])) then try(row) end
end
local printed = t.new_messages()
assert(#printed == 0, "printed: " .. tostring(printed[1]))
