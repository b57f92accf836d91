-- A wall of players: a grid of videos, all playing at once, each looping.
-- The files load side by side on the players' own threads, so the game goes
-- on drawing while they do. Each player costs threads and address space (see
-- "What a player costs"): near the end of it Velmora.New gives nothing, and
-- the wall makes do with the players it has.
-- Needs video_panel.lua (VideoPanel.Draw).
VideoWall = {}
VideoWall.__index = VideoWall

function VideoWall.New(paths, columns)
  local wall = setmetatable({cells = {}, columns = columns}, VideoWall)
  for _, path in ipairs(paths) do
    local player = Velmora.New()
    if not player then break end
    player:RenderFileAsync(path)
    table.insert(wall.cells, {player = player, path = path})
  end
  return wall
end

-- Call it from the game's paint hook: the wall over (x, y), each cell w x h.
function VideoWall:Paint(x, y, w, h)
  for i, cell in ipairs(self.cells) do
    local player = cell.player
    if not player:IsLoading() and player:HasFilters() then
      if not cell.started then
        player:RunGraph()
        cell.started = true
      elseif player:GetCurrentPosition() >= player:GetDuration() then
        player:SetCurrentPosition(0) -- loops, losing no frame
      end
      local column, row = (i - 1) % self.columns, math.floor((i - 1) / self.columns)
      VideoPanel.Draw(player, x + column * w, y + row * h, w, h)
    end
  end
end

-- The files that did not load, once every load has ended.
function VideoWall:Failed()
  local failed = {}
  for _, cell in ipairs(self.cells) do
    if not cell.player:IsLoading() and not cell.player:HasFilters() then table.insert(failed, cell.path) end
  end
  return failed
end

function VideoWall:Close()
  for _, cell in ipairs(self.cells) do cell.player:StopGraph() end
  self.cells = {}
  collectgarbage()
end
