-- Common picture sizes, and pictures shown in another shape than they are
-- coded (the pixels' aspect, a turn), each rendered, run for a second,
-- drawn, seeked and collected. H.264 and HEVC whose width the decoder pads
-- (no multiple of 16 for H.264, of 8 for HEVC) are refused where GStreamer's
-- libav plugin is 1.24 or later, whose decoder can end the process on them:
-- on this test bed, Wine 10's (1.26), not Wine 8's (1.22). arg[2], when
-- given, repeats the whole table.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")
local rounds = tonumber(arg[2]) or 1
local refusing = (tonumber((Host.WineVersion() or "0"):match("^%d+")) or 0) >= 9
local refusal = "Velmora: This Wine's video decoder can crash the game on H.264 or HEVC video of this width; " ..
                "the file is not rendered.\n"

-- The four quadrants as coded, clockwise from the top left, and as shown
-- when turned clockwise by a quarter, a half and three quarters.
local coded = {t.RED, t.LIME, t.WHITE, t.BLUE}
local quarter, half, three_quarters = {t.BLUE, t.RED, t.LIME, t.WHITE}, {t.WHITE, t.BLUE, t.RED, t.LIME},
                                      {t.LIME, t.WHITE, t.BLUE, t.RED}

-- name, the size GetVideoSize gives (the shown one), whether the decoder
-- pads the width, and the quadrants shown when not as coded
local cases = {
  {"size-322x240.mp4", 322, 240, true}, {"size-720x480.mp4", 720, 480, false},
  {"size-720x576.mp4", 720, 576, false}, {"size-854x480.mp4", 854, 480, true},
  {"size-1280x720.mp4", 1280, 720, false}, {"size-1366x768.mp4", 1366, 768, true},
  {"size-1440x1080.mp4", 1440, 1080, false}, {"size-1916x1080.mp4", 1916, 1080, true},
  {"size-854x480.mkv", 854, 480, true}, {"size-hevc-322x240.mp4", 322, 240, true},
  -- Headers that say another width or codec name than the stream's own:
  -- judged by the stream's parameter set.
  {"told-864-854x480.mp4", 854, 480, true}, {"named-H264-854x480.mp4", 854, 480, true},
  {"size-322x240.avi", 322, 240, true}, {"size-322x240.flv", 322, 240, true}, {"size-720x480.flv", 720, 480, false},
  -- Pixels 64:45, 8:9 and 4:3: the height kept, the width made to match.
  {"shape-720x576-64-45.mp4", 1024, 576, false}, {"shape-720x576-64-45.mkv", 1024, 576, false},
  {"shape-720x576-64-45-gst.mp4", 1024, 576, false}, {"shape-720x576-64-45-gst.mkv", 1024, 576, false},
  {"shape-720x576-64-45-gst.avi", 1024, 576, false}, {"shape-720x576-64-45.avi", 1024, 576, false},
  -- The same, said only by the stream: H.264's, MPEG-4 part 2's.
  {"shape-720x576-64-45-stream.mkv", 1024, 576, false}, {"shape-720x576-64-45.flv", 1024, 576, false},
  {"shape-720x576-64-45-xvid.avi", 1024, 576, false},
  {"shape-720x480-8-9.mp4", 640, 480, false}, {"shape-1440x1080-4-3.mp4", 1920, 1080, false},
  -- Drawn 1024x576: as wide as coded, not as high.
  {"shape-1024x768-4-3.mp4", 1365, 768, false},
  {"shape-unturned.mp4", 640, 360, false}, {"shape-turned-90.mp4", 360, 640, false, quarter},
  {"shape-turned-180.mp4", 640, 360, false, half}, {"shape-turned-270.mp4", 360, 640, false, three_quarters},
}

-- Where the picture lands in the texture: frames larger than it are scaled
-- to fit, their shape kept.
local function drawn_size(w, h)
  local scale = math.min(1, 1024 / w, 1024 / h)
  return math.floor(w * scale), math.floor(h * scale)
end

-- Rows just below the middle tell a picture drawn from the wrong rows.
local function check_picture(name, texture, w, h, quadrants)
  local dw, dh = drawn_size(w, h)
  for i, probe in ipairs({{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.6}, {0.25, 0.6}}) do
    t.pixel_is(texture, math.floor(dw * probe[1]), math.floor(dh * probe[2]), quadrants[i], 40, name)
  end
end

local function play(case)
  local name, w, h, padded, quadrants = case[1], case[2], case[3], case[4], case[5] or coded
  local p = Velmora.New()
  t.new_messages()
  t.within(60, "RenderFile of " .. name, p.RenderFile, p, t.path(name))
  if refusing and padded then
    local printed = t.new_messages()
    assert(printed[1] == refusal, name .. ": printed " .. tostring(printed[1]))
    assert(not p:IsVideo() and not p:HasFilters(), name .. ": a refused file left a graph")
    return
  end
  assert(p:IsVideo(), name .. ": no video")
  local fw, fh = p:GetVideoSize()
  assert(fw == w and fh == h, name .. ": size " .. fw .. "x" .. fh)
  t.within(20, "RunGraph of " .. name, p.RunGraph, p)
  local texture
  local deadline = Host.Clock() + 1
  repeat
    texture = t.draw(p)
    Host.Sleep(20)
  until Host.Clock() > deadline
  -- A starved machine can take longer than that for its first frame: drawn
  -- once the texture's centre is opaque.
  local dw, dh = drawn_size(w, h)
  assert(t.wait_for(15, function()
    texture = t.draw(p)
    return select(4, Surface.Pixel(texture, math.floor(dw / 2), math.floor(dh / 2))) == 255
  end), name .. ": no frame drawn")
  check_picture(name, texture, w, h, quadrants)
  t.within(20, "the seek of " .. name, p.SetCurrentPosition, p, 1)
  assert(t.wait_for(5, function() return p:GetCurrentPosition() >= 1 end), name .. ": the seek did not take")
  check_picture(name .. " after the seek", t.draw(p), w, h, quadrants)
  t.within(20, "StopGraph of " .. name, p.StopGraph, p)
end

for round = 1, rounds do
  for _, case in ipairs(cases) do
    play(case)
    collectgarbage()
    t.only_pooled_graphs(case[1])
  end
end
print(string.format("%d sizes, %d round(s)%s", #cases, rounds, refusing and ", padded widths refused" or ""))
