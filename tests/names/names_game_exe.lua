-- GetGameExe from a game folder named in several scripts: the path in UTF-8.
local work = assert(arg[1], "arg[1] (work folder) missing")
local file = assert(io.open(work .. "\\game.txt", "rb"))
local game = file:read("*a")
file:close()
local expected = work .. "\\" .. game .. "\\velmora_host.exe"
local exe = Tarnic.GetGameExe()
assert(exe == expected, "GetGameExe gave " .. exe .. ", expected " .. expected)
print("names: GetGameExe gave " .. exe)
