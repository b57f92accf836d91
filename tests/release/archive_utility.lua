-- The utility installed from the release archive runs in the clean game
-- folder: the game's executable is that folder's host, and the module lies
-- in its lua\bin.
local game = arg[2]
assert(Tarnic, "the utility did not load")
local exe = Tarnic.GetGameExe()
assert(string.lower(exe) == string.lower(game .. "\\velmora_host.exe"), "game executable " .. exe)
local module = game .. "\\lua\\bin\\gmcl_tarnic.dll"
assert(Tarnic.PathExists(module) == true, "no " .. module)
assert(Tarnic.GetMediaSize(module) > 0, "empty " .. module)
assert(Tarnic.PathExists(game .. "\\lua\\bin\\gmcl_velmora.dll") == true, "the player is not installed beside it")
