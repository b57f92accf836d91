-- GetGameExe: the full path of the host executable.
assert(select('#', Tarnic.GetGameExe()) == 1, "not one result")
local exe = Tarnic.GetGameExe()
assert(type(exe) == "string", type(exe))
assert(string.len(exe) > 4, "path too short: " .. exe)
assert(string.lower(string.sub(exe, -4)) == ".exe", "does not end in .exe: " .. exe)
assert(string.find(exe, "\\", 1, true), "not a full path: " .. exe)
assert(not string.find(exe, "\0", 1, true), "embedded NUL")
assert(Tarnic.PathExists(exe) == true, "executable does not exist: " .. exe)
local size = Tarnic.GetMediaSize(exe)
assert(type(size) == "number" and size > 0, "executable has no size")
assert(Tarnic.GetGameExe() == exe, "second call differs")

-- The stand-in host's own executable, in the game folder beside tier0.dll
-- and with the module under lua\bin.
local name = "\\velmora_host.exe"
assert(string.sub(exe, -string.len(name)) == name, "not the host executable: " .. exe)
local game = string.sub(exe, 1, -string.len(name) - 1)
assert(Tarnic.PathExists(game .. "\\tier0.dll"), "no tier0.dll beside " .. exe)
assert(Tarnic.PathExists(game .. "\\lua\\bin\\gmcl_tarnic.dll"), "no module under " .. game)
