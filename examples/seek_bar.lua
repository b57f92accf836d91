-- A seek bar under a video: how far playback is, a time label, and a seek to
-- where the player clicks or drags. The game draws the bar with its own
-- drawing functions; this gives it what to draw.
SeekBar = {}
SeekBar.__index = SeekBar

-- A bar over the rectangle (x, y, w, h) for player.
function SeekBar.New(player, x, y, w, h)
  return setmetatable({player = player, x = x, y = y, w = w, h = h}, SeekBar)
end

-- How much of the bar to fill, 0 to 1.
function SeekBar:Fraction()
  local duration = self.player:GetDuration()
  if duration <= 0 then return 0 end
  return math.min(1, self.player:GetCurrentPosition() / duration)
end

local function clock(seconds)
  seconds = math.floor(seconds)
  return string.format("%d:%02d", math.floor(seconds / 60), seconds % 60)
end

-- "0:03 / 0:05": where playback is, and the file's length.
function SeekBar:Label()
  return clock(self.player:GetCurrentPosition()) .. " / " .. clock(self.player:GetDuration())
end

function SeekBar:Contains(mouseX, mouseY)
  return mouseX >= self.x and mouseX < self.x + self.w and mouseY >= self.y and mouseY < self.y + self.h
end

-- Call it from the game's mouse hook while the button is held on the bar:
-- once for a click, every frame of a drag. It returns at once; seeks that
-- come faster than the graph follows are merged, only the latest is made.
-- GetCurrentPosition() gives the time sought to straight away, and the
-- picture of that time follows, also while paused.
function SeekBar:Seek(mouseX)
  local fraction = math.max(0, math.min(1, (mouseX - self.x) / self.w))
  self.player:SetCurrentPosition(fraction * self.player:GetDuration())
end
