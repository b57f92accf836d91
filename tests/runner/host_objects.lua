-- The host owns the objects it hands a module during a call and frees them
-- when the call returns: many calls that each get tables leave neither Lua's
-- memory nor the process's grown. FindMedia asks for two tables a call.
local folder = (arg[0]:gsub("[^\\]+$", ""))
local function calls(n)
  for _ = 1, n do assert(select('#', Tarnic.FindMedia(folder)) == 2) end
end
local function lua_kib()
  collectgarbage("collect")
  collectgarbage("collect")
  return collectgarbage("count")
end

calls(2000)  -- the heaps reach their working size
local luaBefore, processBefore = lua_kib(), Host.PrivateBytes()
calls(10000)
local luaGrowth = lua_kib() - luaBefore
local processGrowth = Host.PrivateBytes() - processBefore
-- 20,000 objects kept would hold at least 16 bytes each in Lua's registry
-- and more on the host's heap: about 320 KiB and 640 KiB.
assert(luaGrowth < 64, string.format("Lua's memory grew by %.0f KiB", luaGrowth))
assert(processGrowth < 256 * 1024, string.format("the process grew by %.0f KiB", processGrowth / 1024))
print(string.format("after 10,000 calls: Lua %+.1f KiB, process %+.0f KiB", luaGrowth, processGrowth / 1024))
