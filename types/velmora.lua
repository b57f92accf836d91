---@meta
-- Type definitions of gmcl_velmora for lua-language-server: add this folder
-- to "workspace.library". docs/scripting.md tells the whole of each method.
-- Times are in seconds; numbers reach scripts as 32-bit floats.

---The media player module: `Velmora.New()` makes a player.
---@class VelmoraModule
Velmora = {}

---Makes a player: its own filter graph (empty and stopped), texture and
---1024 x 1024 frame buffer. Waits for the graph to be made.
---@return VelmoraPlayer? player nothing when it cannot be made (the module printed why)
function Velmora.New() end

---A player: plays one file at a time and draws its video. Freed when Lua
---collects it. Call its methods from the game's scripting thread only.
---@class VelmoraPlayer
local VelmoraPlayer = {}

---Loads a file and waits for it (at most 10 s for a platform that never
---finishes). Gives nothing: `HasFilters()` tells whether it rendered.
---@param path string a path of up to 259 characters, UTF-8 or the ANSI code page
function VelmoraPlayer:RenderFile(path) end

---Loads a file on the player's thread and returns at once; `IsLoading()` is
---true until the load has ended, then `HasFilters()` tells whether it rendered.
---@param path string a path of up to 259 characters, UTF-8 or the ANSI code page
function VelmoraPlayer:RenderFileAsync(path) end

---Whether a load (`RenderFileAsync` or `RenderFile`) is still in flight.
---@return boolean
function VelmoraPlayer:IsLoading() end

---Whether the graph holds a file: false for a new player and after a load that failed.
---@return boolean
function VelmoraPlayer:HasFilters() end

---Plays; returns at once.
function VelmoraPlayer:RunGraph() end

---Stops, keeping the position; returns at once.
function VelmoraPlayer:StopGraph() end

---Pauses; a paused video still shows the frame at its position. Returns at once.
function VelmoraPlayer:PauseGraph() end

---Whether the graph is paused (the state last asked for until it is carried out).
---@return boolean?
function VelmoraPlayer:IsGraphPaused() end

---Whether the graph runs (the state last asked for until it is carried out).
---@return boolean?
function VelmoraPlayer:IsGraphRunning() end

---Whether the graph is stopped (the state last asked for until it is carried out).
---@return boolean?
function VelmoraPlayer:IsGraphStopped() end

---Sets the volume, now and for every file loaded later; a value out of range is ignored.
---@param volume number hundredths of a decibel: -10000 (silent) to 0 (full)
function VelmoraPlayer:SetVolume(volume) end

---The volume last set, 0 (full) until one is set.
---@return number volume hundredths of a decibel
function VelmoraPlayer:GetVolume() end

---Sets the balance, now and for every file loaded later; a value out of range is ignored.
---@param balance number -10000 (left only) to 10000 (right only), 0 in the middle
function VelmoraPlayer:SetBalance(balance) end

---The balance last set, 0 until one is set.
---@return number balance
function VelmoraPlayer:GetBalance() end

---The file's length.
---@return number seconds
function VelmoraPlayer:GetDuration() end

---Where playback is: the time of the picture drawn; the duration once the
---last frame is shown; a seek's target until its frame is shown.
---@return number seconds
function VelmoraPlayer:GetCurrentPosition() end

---Where playback will stop: the end of the file.
---@return number seconds
function VelmoraPlayer:GetStopPosition() end

---The playback rate, 1 at normal speed (always 1 under Wine).
---@return number rate
function VelmoraPlayer:GetRate() end

---Sets the playback rate (2 is twice as fast); a rate the graph refuses is ignored.
---@param rate number
function VelmoraPlayer:SetRate(rate) end

---Seeks, in any state, to the frame of that time; returns at once.
---@param seconds number clamped to the file; NaN and infinities are refused with a message
function VelmoraPlayer:SetCurrentPosition(seconds) end

---Draws the latest frame: the whole texture over (x, y) to (x + w, y + h), in
---the surface's screen coordinates. Call it from the game's paint hook.
---@param x number
---@param y number
---@param w number
---@param h number
function VelmoraPlayer:RenderVideo(x, y, w, h) end

---Whether the last file loaded has video.
---@return boolean
function VelmoraPlayer:IsVideo() end

---The size the video is shown at (its pixels' aspect and turn applied) and
---the texture's size; four zeros until a file with video was loaded.
---@return integer videoWidth
---@return integer videoHeight
---@return integer textureWidth
---@return integer textureHeight
function VelmoraPlayer:GetVideoSize() end
