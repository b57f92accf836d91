-- Runs a worked example of docs/scripting.md (examples/) as a game would: its
-- paint hook called 60 times a second, and checks what it drew. arg[1] is the
-- media folder, arg[2] the example.
local tests = arg[0]:match("^(.*\\)examples\\[^\\]*$")
local t = dofile(tests .. "player\\common.lua")
local examples = tests:gsub("tests\\$", "examples\\")
dofile(examples .. "video_panel.lua")

-- Calls paint() as the game's paint hook does until done() holds, at most
-- seconds; gives whether it did.
local function paint_until(seconds, what, paint, done)
  Host.Waiting(what)
  local deadline = Host.Clock() + seconds
  repeat
    paint()
    if done() then
      Host.Waiting(nil)
      return true
    end
    Host.Sleep(16)
  until Host.Clock() > deadline
  Host.Waiting(nil)
  return false
end

local function last_draw()
  local draws = Surface.Draws()
  assert(#draws > 0, "nothing was drawn")
  return draws[#draws]
end

local function rect_is(draw, l, t_, r, b, what)
  local rect = draw.rect
  assert(rect[1] == l and rect[2] == t_ and rect[3] == r and rect[4] == b,
         string.format("%s: drawn over %d,%d-%d,%d, expected %d,%d-%d,%d", what, rect[1], rect[2], rect[3], rect[4],
                       l, t_, r, b))
end

-- The clips' picture: quadrants red, lime (top), blue, white (bottom).
local function quadrants_at(texture, w, h, what)
  t.pixel_is(texture, w / 4, h / 4, t.RED, 24, what .. ", top left")
  t.pixel_is(texture, 3 * w / 4, h / 4, t.LIME, 24, what .. ", top right")
  t.pixel_is(texture, w / 4, 3 * h / 4, t.BLUE, 24, what .. ", bottom left")
  t.pixel_is(texture, 3 * w / 4, 3 * h / 4, t.WHITE, 24, what .. ", bottom right")
end

local function no_messages(what)
  local printed, reported = t.new_messages(), t.new_reports()
  assert(#printed == 0, what .. " printed: " .. tostring(printed[1]))
  assert(#reported == 0, what .. " reported: " .. tostring(reported[1]))
end

local cases = {}

-- A 320 x 240 clip on a 640 x 480 panel at (100, 50): the 1024 x 1024
-- texture stretched twice, its picture in the panel.
function cases.panel()
  local panel = assert(VideoPanel.Open(t.path("clip.mp4")))
  local missing, why = VideoPanel.Open(t.path("missing.mp4"))
  assert(missing == nil and why:find("cannot play", 1, true), "a missing file opened: " .. tostring(why))
  local reported = t.new_reports()
  assert(#reported == 1 and reported[1] == t.RENDER_FAILED, "missing file: " .. tostring(reported[1]))
  assert(paint_until(10, "the panel's first frame", function() panel:Paint(100, 50, 640, 480) end,
                     function() return panel.player:GetCurrentPosition() > 0.5 end), "the clip did not play")
  local draw = last_draw()
  rect_is(draw, 100, 50, 100 + 2048, 50 + 2048, "the panel")
  quadrants_at(draw.texture, 320, 240, "the panel")
  assert(paint_until(10, "the clip's end", function() panel:Paint(100, 50, 640, 480) end,
                     function() return panel:Finished() end), "the clip never finished")
  panel:Close()
  no_messages("the panel")
end

-- Three files, the second no media: the first and the third play, in turn,
-- and the second is skipped with the render failure reported.
function cases.playlist()
  local list = assert(Playlist.New({t.path("size-720x480.mp4"), t.path("notes.mp4"), t.path("quadrants-1280x720.mp4")}))
  local seen = {}
  assert(paint_until(30, "the playlist's end", function()
    list:Paint(0, 0, 640, 360)
    local draws = Surface.Draws()
    local w = list.player:IsVideo() and list.player:GetVideoSize()
    if #draws > 0 and w then seen[w] = draws[#draws].texture end
  end, function() return list.done end), "the playlist did not end")
  assert(#list.played == 2 and list.played[1]:find("size%-720x480") and list.played[2]:find("1280x720"),
         "played: " .. table.concat(list.played, ", "))
  assert(#list.skipped == 1 and list.skipped[1]:find("notes.mp4", 1, true), "skipped: " .. table.concat(list.skipped, ", "))
  assert(seen[720] and seen[1280], "drew the pictures of widths: " .. table.concat((function()
    local widths = {}
    for w in pairs(seen) do widths[#widths + 1] = w end
    return widths
  end)(), ", "))
  -- The 1280 x 720 picture, scaled to 1024 x 576 in the texture, was drawn last.
  local draw = last_draw()
  rect_is(draw, 0, 0, 640, 640, "the last file")
  quadrants_at(draw.texture, 1024, 576, "the last file")
  local reported = t.new_reports()
  assert(#reported == 1 and reported[1] == t.RENDER_FAILED, "the skipped file: " .. tostring(reported[1]))
  assert(#t.new_messages() == 0, "the playlist printed")
end

-- The timeline clip shows red, lime, blue, white and yellow, the colour
-- changing half a second before each second. A drag over the bar while
-- paused ends at 40 % (about 2 s, blue); a click at 60 % (3 s, white).
function cases.seek_bar()
  local panel = assert(VideoPanel.Open(t.path("timeline.mp4")))
  local bar = SeekBar.New(panel.player, 100, 400, 500, 10)
  local function paint() panel:Paint(0, 0, 160, 120) end
  assert(bar:Contains(350, 405) and not bar:Contains(350, 411) and not bar:Contains(99, 405))
  panel.player:PauseGraph()
  for x = 150, 300, 10 do
    bar:Seek(x)
    paint()
  end
  local duration = panel.player:GetDuration()
  t.near(duration, 5, 0.1, "the duration")
  t.near(panel.player:GetCurrentPosition(), 0.4 * duration, 0.01, "the position after the drag")
  t.near(bar:Fraction(), 0.4, 0.01, "the bar after the drag")
  assert(bar:Label() == "0:02 / 0:05", "label " .. bar:Label())
  local texture
  assert(paint_until(10, "the frame at 2 s", paint, function()
    texture = last_draw().texture
    local r, g, b = Surface.Pixel(texture, 80, 60)
    return r and r < 40 and g < 40 and b > 200
  end), "the paused picture did not go to the blue second")
  bar:Seek(100 + 300)
  t.near(panel.player:GetCurrentPosition(), 0.6 * duration, 0.01, "the position after the click")
  panel.player:RunGraph()
  assert(paint_until(10, "the frame at 3 s", paint, function()
    local r, g, b = Surface.Pixel(texture, 80, 60)
    return r > 200 and g > 200 and b > 200
  end), "the picture did not go to the white second")
  assert(paint_until(10, "the clip's end", paint, function() return bar:Fraction() == 1 end), "the bar never filled")
  assert(bar:Label() == "0:05 / 0:05", "label at the end " .. bar:Label())
  bar:Seek(0)
  t.near(bar:Fraction(), 0, 0.01, "the bar after a seek to the start")
  panel:Close()
  no_messages("the seek bar")
end

-- Four clips in a 2 x 2 wall of 320 x 240 cells and a missing file: each
-- clip drawn in its cell from a texture of its own, looping past its end.
function cases.wall()
  local names = {"clip.mp4", "clip.webm", "clip.mkv", "clip-vp9.webm", "missing.webm"}
  local paths = {}
  for i, name in ipairs(names) do paths[i] = t.path(name) end
  local wall = VideoWall.New(paths, 2)
  assert(#wall.cells == 5, "the wall made " .. #wall.cells .. " players")
  local function paint() wall:Paint(10, 20, 320, 240) end
  local function playing(seconds)
    for i = 1, 4 do
      local player = wall.cells[i].player
      if player:IsLoading() or player:GetCurrentPosition() < seconds then return false end
    end
    return true
  end
  assert(paint_until(20, "the wall's clips at 1 s", paint, function() return playing(1) end), "the wall did not play")
  local failed = wall:Failed()
  assert(#failed == 1 and failed[1]:find("missing.webm", 1, true), "failed: " .. table.concat(failed, ", "))
  local function check_cells(what)
    local draws, textures = Surface.Draws(), {}
    assert(#draws >= 4, what .. ": " .. #draws .. " draws")
    for i = 1, 4 do
      local draw = draws[#draws - 4 + i]
      local column, row = (i - 1) % 2, math.floor((i - 1) / 2)
      local l, top = 10 + column * 320, 20 + row * 240
      rect_is(draw, l, top, l + 1024, top + 1024, what .. ", " .. names[i])
      assert(not textures[draw.texture], what .. ": two cells share texture " .. draw.texture)
      textures[draw.texture] = true
      quadrants_at(draw.texture, 320, 240, what .. ", " .. names[i])
    end
  end
  check_cells("the wall")
  -- Past the clips' 4 s: each loops.
  local looped = {}
  assert(paint_until(20, "the wall's clips looping", paint, function()
    for i = 1, 4 do
      if wall.cells[i].player:GetCurrentPosition() < 1 then looped[i] = true end
    end
    return looped[1] and looped[2] and looped[3] and looped[4]
  end), "the wall's clips did not loop")
  check_cells("the wall looping")
  wall:Close()
  local reported = t.new_reports()
  assert(#reported == 1 and reported[1] == t.RENDER_FAILED, "the missing file: " .. tostring(reported[1]))
  assert(#t.new_messages() == 0, "the wall printed: " .. tostring(Host.Printed()[1]))
end

local case = assert(cases[arg[2]], "no example " .. tostring(arg[2]))
local examples_of = {playlist = "playlist.lua", seek_bar = "seek_bar.lua", wall = "video_wall.lua"}
if examples_of[arg[2]] then dofile(examples .. examples_of[arg[2]]) end
case()
