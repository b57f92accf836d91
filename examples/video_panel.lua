-- A video on a panel: one player that loads a file, plays it, and draws its
-- picture over a rectangle of the screen each time the game paints.
VideoPanel = {}
VideoPanel.__index = VideoPanel

-- Draws the player's picture over the rectangle (x, y, w, h). The texture is
-- drawn whole, and the picture fills its top-left corner in the shape it is
-- shown (scaled down to fit when the video is larger than the texture), so
-- the rectangle is stretched by texture size / picture size. The parts of
-- the stretched rectangle beyond (x, y, w, h) are transparent or hold older,
-- larger frames: the game clips them, or draws the panel where they do not
-- show.
function VideoPanel.Draw(player, x, y, w, h)
  if not player:IsVideo() then return end
  local videoW, videoH, textureW, textureH = player:GetVideoSize()
  local scale = math.min(1, textureW / videoW, textureH / videoH)
  local pictureW, pictureH = math.floor(videoW * scale), math.floor(videoH * scale)
  player:RenderVideo(x, y, math.floor(w * textureW / pictureW), math.floor(h * textureH / pictureH))
end

-- Loads path (UTF-8) and plays it. Gives the panel, or nil and the reason.
-- RenderFile holds the game until the file is loaded; it gives nothing, and
-- HasFilters() tells whether the file rendered.
function VideoPanel.Open(path)
  local player = Velmora.New()
  if not player then return nil, "no player (the module printed why)" end
  player:RenderFile(path)
  if not player:HasFilters() then return nil, "cannot play " .. path end
  player:SetVolume(-1000) -- hundredths of a decibel: 10 dB down
  player:RunGraph()
  return setmetatable({player = player}, VideoPanel)
end

-- Call it from the game's paint hook, every frame.
function VideoPanel:Paint(x, y, w, h)
  VideoPanel.Draw(self.player, x, y, w, h)
end

-- Whether the file has played to its end (its last frame is drawn by then).
function VideoPanel:Finished()
  return self.player:GetCurrentPosition() >= self.player:GetDuration()
end

-- Stops playing and lets the player go. Lua counts a player as a few bytes
-- and does not hurry to collect it, so the panel asks for a collection: it
-- frees the player's graph and threads.
function VideoPanel:Close()
  self.player:StopGraph()
  self.player = nil
  collectgarbage()
end
