-- Colour as the file states it: each file's first picture, drawn, shows its
-- four quadrants (lime, dark grey, light grey, brick red) in their own
-- colours. A wrong matrix or range moves one of them by 16 or more.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")
local LIME, DARK, LIGHT, BRICK = {0, 255, 0}, {40, 40, 40}, {210, 210, 210}, {220, 60, 40}

local p = Velmora.New()

-- name, width, height, slack: within the codec's error at the quadrants'
-- centres, or exact for pictures that stay RGB.
local cases = {
  {"colour-sd709.mp4", 640, 360, 6},        -- tagged BT.709 below 576 rows
  {"colour-sd601.mkv", 640, 360, 6},
  {"colour-hd601.mp4", 1280, 720, 6},       -- tagged BT.601 above 576 rows
  {"colour-hd709.mov", 1280, 720, 6},
  {"colour-sd-untagged.mp4", 640, 360, 6},  -- BT.601 by the rule
  {"colour-hd-untagged.mp4", 1280, 720, 6}, -- BT.709 by the rule
  {"colour-mjpeg-640x360.avi", 640, 360, 6},  -- JPEG: full range
  {"colour-mjpeg-854x480.avi", 854, 480, 6},  -- converted by the platform (RGB24)
  {"colour-av1-full.mkv", 640, 360, 6},     -- AV1 and VP9: Matroska's Colour
  {"colour-vp9-hd601.webm", 1280, 720, 6},
  {"colour-png.mov", 640, 360, 0},          -- RGB sources stay RGB
  {"colour-qtrle.mov", 640, 360, 0},
  {"colour-gst-sd709.mp4", 640, 360, 6},
  {"colour-gst-hd601.mp4", 1280, 720, 6},
  {"colour-gst-mjpeg.avi", 640, 360, 6},
  {"colour-gst-png.mov", 640, 360, 0},
}

for _, case in ipairs(cases) do
  local name, w, h, slack = case[1], case[2], case[3], case[4]
  p:RenderFile(t.path(name))
  assert(#t.new_reports() == 0, name .. ": did not render")
  p:PauseGraph()
  assert(t.wait_for(15, function() return p:IsGraphPaused() end), name .. ": never paused")
  Host.Sleep(300)
  local texture = t.draw(p)
  local fw, fh = p:GetVideoSize()
  assert(fw == w and fh == h, name .. ": sizes " .. fw .. " " .. fh)
  -- Larger frames are drawn scaled to the texture.
  local s = math.min(1, 1024 / w, 1024 / h)
  local dw, dh = math.floor(w * s), math.floor(h * s)
  for _, probe in ipairs({{0.25, 0.25, LIME}, {0.75, 0.25, DARK}, {0.25, 0.75, LIGHT}, {0.75, 0.75, BRICK}}) do
    t.pixel_is(texture, math.floor(dw * probe[1]), math.floor(dh * probe[2]), probe[3], slack, name)
  end
  p:StopGraph()
end
