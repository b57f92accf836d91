-- Renders and plays a file with sound and video for half a second, as a game
-- would: quiet.sh then checks what the run printed on standard error.
local media = arg[1]
local player = Velmora.New()
player:RenderFile(media .. "\\clip.mp4")
assert(player:IsVideo(), "clip.mp4 did not render")
player:RunGraph()
Host.Sleep(500)
assert(player:GetCurrentPosition() > 0, "the clip did not play")
Host.Waiting("StopGraph", 20)
player:StopGraph()
Host.Waiting(nil)
