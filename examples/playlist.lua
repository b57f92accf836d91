-- A playlist: one player plays files one after another. Each file loads on
-- the player's own thread (RenderFileAsync), so the game goes on drawing the
-- last picture meanwhile; a file that does not load is skipped.
-- Needs video_panel.lua (VideoPanel.Draw).
Playlist = {}
Playlist.__index = Playlist

function Playlist.New(paths)
  local player = Velmora.New()
  if not player then return nil, "no player (the module printed why)" end
  local list = setmetatable({player = player, paths = paths, index = 0, played = {}, skipped = {}}, Playlist)
  list:Next()
  return list
end

-- Starts loading the next file; after the last one, stops.
function Playlist:Next()
  self.index = self.index + 1
  local path = self.paths[self.index]
  if not path then
    self.player:StopGraph()
    self.done = true
    return
  end
  self.player:RenderFileAsync(path) -- returns at once
  self.loading = true
end

-- Call it from the game's paint hook (or any hook called every frame).
function Playlist:Update()
  local player = self.player
  if self.done or player:IsLoading() then return end
  if self.loading then
    -- The load has ended: HasFilters() tells whether the file rendered.
    self.loading = false
    local path = self.paths[self.index]
    if not player:HasFilters() then
      table.insert(self.skipped, path)
      return self:Next()
    end
    table.insert(self.played, path)
    player:RunGraph()
  elseif player:GetCurrentPosition() >= player:GetDuration() then
    self:Next()
  end
end

function Playlist:Paint(x, y, w, h)
  self:Update()
  VideoPanel.Draw(self.player, x, y, w, h)
end
