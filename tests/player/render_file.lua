-- RenderFile against real files: the graph it builds, the geometry it
-- records, and files that do not render.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")
local VIDEO_LOST = "Velmora: The file's video cannot be decoded; only its sound plays.\n"
local VIDEO_TOO_SHORT =
  "Velmora: The file's video is too short beside its sound for this platform to show it; only its sound plays.\n"

local function filters(index)
  local set = {}
  for _, name in ipairs(Host.Graphs()[index or 1]) do set[name] = true end
  return set
end

local p = Velmora.New()
local function sizes() return table.concat({p:GetVideoSize()}, " ") end

-- Video: routed through the grabber into the null renderer.
local videos = {
  {"clip.avi", "320 240"}, {"clip.mp4", "320 240"}, {"clip.mkv", "320 240"},
  {"clip.webm", "320 240"}, {"silent.avi", "320 240"},
  {"quadrants-322x240.avi", "322 240"}, {"quadrants-854x480.avi", "854 480"},
  {"quadrants-1920x1080.avi", "1920 1080"}, {"caf\233.avi", "322 240"}, {"café.avi", "322 240"},
}
for _, case in ipairs(videos) do
  local name, size = case[1], case[2]
  p:RenderFile(t.path(name))
  local have = filters()
  assert(have["Grabber"] and have["NULL Renderer"], name .. ": grabber or null renderer missing")
  assert(not have["Video Renderer"], name .. ": the video renderer is still in the graph")
  assert(p:IsVideo() == true, name .. ": IsVideo false")
  assert(sizes() == size .. " 1024 1024", name .. ": sizes " .. sizes())
  assert(p:IsGraphStopped() == true, name .. ": graph left running")
  local reports = t.new_reports()
  assert(#reports == 0, name .. ": reported " .. tostring(reports[1]))
  assert(#t.new_messages() == 0, name .. ": a message")
end

-- Audio only: default graph, geometry of the last video kept.
for _, name in ipairs({"tone.mp3", "tone.ogg", "tone.wav"}) do
  p:RenderFile(t.path(name))
  local have = filters()
  assert(not have["Grabber"] and not have["NULL Renderer"], name .. ": player filters left in the graph")
  assert(have["Default DirectSound Device"], name .. ": no audio renderer")
  assert(p:IsVideo() == false, name .. ": IsVideo true")
  assert(sizes() == "322 240 1024 1024", name .. ": sizes " .. sizes())
  assert(p:HasFilters() == true)
  assert(#t.new_messages() == 0, name .. ": a message")
end

-- Video the platform does not show, beside sound that plays: said once,
-- and the sound plays alone. Video that no decoder takes: Wine 8's splitter
-- drops such a stream (the file's header names it), Wine 10's keeps a pin
-- with no type. A video track shorter than a fifth of the sound: GStreamer's
-- ISO demuxer leaves it out as a preview image; 30 frames of 5 s play.
for _, row in ipairs({{"undecodable.mkv", VIDEO_LOST, 4}, {"undecodable.avi", VIDEO_LOST, 4},
                      {"short-video-1.mp4", VIDEO_TOO_SHORT, 5}, {"short-video-2.mp4", VIDEO_TOO_SHORT, 5},
                      {"short-video-10.mp4", VIDEO_TOO_SHORT, 5}, {"short-video-30.mp4", nil, 5}}) do
  local name, message, duration = unpack(row)
  p:RenderFile(t.path(name))
  local printed = t.new_messages()
  assert(#printed == (message and 1 or 0) and printed[1] == message, name .. ": printed " .. tostring(printed[1]))
  assert(#t.new_reports() == 0, name .. ": reported")
  assert(p:IsVideo() == (message == nil), name .. ": IsVideo " .. tostring(p:IsVideo()))
  local have = filters()
  assert(have["Default DirectSound Device"] and (have["Grabber"] or false) == (message == nil),
         name .. ": not the filters expected")
  t.near(p:GetDuration(), duration, 0.1, name .. ": duration")
  p:RunGraph()
  assert(t.wait_for(10, function() return p:GetCurrentPosition() > 1 end), name .. ": the sound does not play")
  p:StopGraph()
  assert(p:IsGraphStopped() == true, name .. ": not stopped")
end

-- Files that do not render: reported, never fatal, and the player renders
-- the next good file as usual.
local long = t.media .. "\\" .. string.rep("x", 300) .. ".avi"
for _, name in ipairs({"empty.avi", "noise.avi", "notes.mp4", "missing.avi", "folder.avi", "clip.ts", long}) do
  local path = name == long and long or t.path(name)
  p:RenderFile(path)
  assert(p:IsVideo() == false, name .. ": IsVideo true")
  p:RenderFile(t.path("clip.mp4"))
  assert(p:IsVideo() == true and sizes() == "320 240 1024 1024", "after " .. name .. ": " .. sizes())
  t.new_reports()
end
for _, name in ipairs({"missing.avi", long}) do
  p:RenderFile(name == long and long or t.path(name))
  assert(t.new_reports()[1] == t.RENDER_FAILED, name .. ": no report")
end

-- 8 GiB of zero bytes, as a download whose space was reserved and never
-- written leaves it: refused before the platform reads it. Wine 8's MPEG
-- audio splitter read it to its end (51 s), and the load was given up.
p:RenderFile(t.path("zero-filled.mp3"))
local said, printed = t.new_reports(), t.new_messages()
assert(#said == 1 and said[1] == t.RENDER_FAILED and #printed == 0,
       "zero-filled.mp3: " .. table.concat(said, " | ") .. " | " .. table.concat(printed, " | "))
assert(p:IsVideo() == false and not p:HasFilters(), "zero-filled.mp3 left a file")

-- A file cut in half renders what it can (Wine's splitter takes its first
-- 1.84 s), or is reported; either way the player goes on.
p:RenderFile(t.path("clip.avi"))
local whole = p:GetDuration()
p:RenderFile(t.path("truncated.avi"))
local reports = t.new_reports()
if #reports > 0 then
  assert(reports[1] == t.RENDER_FAILED and p:IsVideo() == false, "truncated.avi: " .. reports[1])
else
  local duration = p:GetDuration()
  assert(p:IsVideo() == true and sizes() == "320 240 1024 1024", "truncated.avi: sizes " .. sizes())
  assert(duration > 0 and duration < whole, "truncated.avi lasts " .. duration .. " s of " .. whole)
  p:RunGraph()
  assert(t.wait_for(15, function() return p:GetCurrentPosition() > 0.2 end), "truncated.avi never played")
  local texture = t.draw(p)
  assert(select(4, Surface.Pixel(texture, 160, 120)) == 255, "truncated.avi: no frame drawn")
  p:StopGraph()
  assert(p:IsGraphStopped() == true, "truncated.avi: not stopped")
end
p:RenderFile(t.path("clip.mp4"))
assert(p:IsVideo() == true and sizes() == "320 240 1024 1024", "after truncated.avi: " .. sizes())
assert(#t.new_reports() == 0 and #t.new_messages() == 0, "after truncated.avi: a message")

-- Wrong arguments: the script error of their position, the graph untouched.
p:RenderFile(t.path("clip.mp4"))
local other = {RenderFile = getmetatable(p).__index.RenderFile}
local cases = {
  {function() p:RenderFile(12) end, "bad argument #2 to 'RenderFile' (string expected, got number)"},
  {function() p:RenderFile() end, "bad argument #2 to 'RenderFile' (string expected, got no value)"},
  {function() other:RenderFile(t.path("tone.wav")) end, "bad argument #1 to 'RenderFile'"},
  {function() other.RenderFile("clip.avi", t.path("tone.wav")) end, "bad argument #1 to 'RenderFile'"},
}
for _, case in ipairs(cases) do
  local ok, err = pcall(case[1])
  assert(not ok and err:find(case[2], 1, true), "got " .. tostring(err) .. ", expected " .. case[2])
end
assert(p:IsVideo() == true and filters()["Grabber"], "a refused call changed the graph")
assert(#t.new_messages() == 0)

-- A file the player moved on from is closed: it can be opened for writing
-- again, once another file replaced it and once its player was collected,
-- whatever the player walked through in its graph.
local function copy(from, to)
  local source = assert(io.open(t.path(from), "rb"))
  local bytes = source:read("*a")
  source:close()
  local target = assert(io.open(t.path(to), "wb"))
  target:write(bytes)
  target:close()
end
-- The player's thread lets the file go after collection: waited for.
local function closed(name, what)
  local file
  t.wait_for(5, function() file = io.open(t.path(name), "r+b") return file ~= nil end)
  assert(file, name .. " is still open " .. what)
  file:close()
end
for _, name in ipairs({"clip.mp4", "clip.webm", "clip.avi", "tone.mp3"}) do
  local released = "released-" .. name
  copy(name, released)
  p:RenderFile(t.path(released))
  p:RunGraph()
  assert(t.wait_for(5, function() return p:GetCurrentPosition() > 0.2 end), released .. " does not play")
  p:RenderFile(t.path("tone.wav"))
  closed(released, "after the next file")
  local q = Velmora.New()
  q:RenderFile(t.path(released))
  q:RunGraph()
  q = nil
  collectgarbage("collect")
  closed(released, "after its player was collected")
  os.remove(t.path(released))
end
assert(#t.new_messages() == 0 and #t.new_reports() == 0, "closing files said something")
