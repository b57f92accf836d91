-- Transparent video: each file's first picture, paused, and its last,
-- played, drawn with the alpha its platform decodes. The picture (make-media.sh's alpha): red over blue
-- on the left, opaque; on the right, lime fully transparent above white at
-- half alpha. Where the alpha is not decoded the picture is drawn opaque,
-- and an opaque file always is.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")
local wine = tonumber((Host.WineVersion() or "0"):match("^%d+")) or 0
local refusal = "Velmora: This Wine's GStreamer crashes the game on VP8 or VP9 video with an alpha channel; " ..
                "the file is not rendered.\n"

-- name, then what Wine 8 and Wine 10 do with it: "alpha" (drawn with its
-- alpha), "opaque" (drawn with alpha 255) or "refused" (with the message).
local cases = {
  {"alpha-vp9.webm", "refused", "alpha"},
  {"alpha-vp8.webm", "refused", "alpha"},
  {"alpha-prores.mov", "alpha", "alpha"},
  {"alpha-png.mov", "alpha", "alpha"},
  {"alpha-qtrle.mov", "alpha", "alpha"},
  {"alpha-opaque-vp9.webm", "opaque", "opaque"},
  {"alpha-opaque-png.mov", "opaque", "opaque"},
}

-- Where to look, in the 160x120 picture, and what is there: the colour
-- (nil where fully transparent, whose colour is the codec's) and the alpha.
local probes = {
  {40, 30, t.RED, 255}, {40, 90, t.BLUE, 255}, {120, 30, nil, 0}, {120, 90, t.WHITE, 128},
}

local function check(name, texture, kept)
  for _, probe in ipairs(probes) do
    local x, y, rgb, alpha = probe[1], probe[2], probe[3], kept and probe[4] or 255
    local r, g, b, a = Surface.Pixel(texture, x, y)
    local at = string.format("%s at %d,%d: %d %d %d %d", name, x, y, r, g, b, a)
    assert(math.abs(a - alpha) <= 12, at .. ", expected alpha " .. alpha)
    rgb = rgb or (not kept and t.LIME)
    if rgb then
      assert(math.abs(r - rgb[1]) <= 40 and math.abs(g - rgb[2]) <= 40 and math.abs(b - rgb[3]) <= 40,
             at .. string.format(", expected %d %d %d", rgb[1], rgb[2], rgb[3]))
    end
  end
end

for _, case in ipairs(cases) do
  local name, expected = case[1], wine >= 10 and case[3] or case[2]
  -- A player of its own: its texture starts transparent, so the first
  -- opaque pixel drawn is this file's.
  local p = Velmora.New()
  t.new_messages()
  t.new_reports()
  t.within(60, "RenderFile of " .. name, p.RenderFile, p, t.path(name))
  if expected == "refused" then
    local printed = t.new_messages()
    assert(printed[1] == refusal, name .. ": printed " .. tostring(printed[1]))
    assert(#t.new_reports() == 1, name .. ": a refused file reported no failure")
    assert(not p:IsVideo() and not p:HasFilters(), name .. ": a refused file left a graph")
  else
    assert(#t.new_reports() == 0, name .. ": did not render")
    assert(p:IsVideo(), name .. ": no video")
    local w, h = p:GetVideoSize()
    assert(w == 160 and h == 120, name .. ": size " .. w .. "x" .. h)
    t.within(20, "PauseGraph of " .. name, p.PauseGraph, p)
    assert(t.wait_for(15, function() return p:IsGraphPaused() end), name .. ": never paused")
    local texture
    assert(t.wait_for(15, function()
      texture = t.draw(p)
      return select(4, Surface.Pixel(texture, 40, 30)) > 200
    end), name .. ": no frame drawn")
    check(name, texture, expected == "alpha")
    -- Every frame through the same way: played to the end, then the last.
    t.within(20, "RunGraph of " .. name, p.RunGraph, p)
    assert(t.wait_for(15, function() return p:GetCurrentPosition() >= p:GetDuration() end), name .. ": never ended")
    check(name .. " at its end", t.draw(p), expected == "alpha")
    t.within(20, "StopGraph of " .. name, p.StopGraph, p)
  end
  p = nil
  collectgarbage()
end
