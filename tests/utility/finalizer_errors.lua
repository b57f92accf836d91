-- A Lua error raised by a host call inside a handler (here a finalizer that
-- raises, run by an allocation) jumps past the handler's C++ destructors.
-- Every handler closes its handles before such a call: 20 raised calls of
-- each leave the process's handle count where it was.
local prepared = assert(arg and arg[2], "arg[2] (prepared folder) missing")
local sizes = assert(arg[4], "arg[4] (folder of sparse files) missing")

-- Leaves one raising finalizer pending, to run at the next allocation: the
-- first of two raises out of the collection, which then stops until restarted.
local function arm()
  for _ = 1, 2 do
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = function() error("finalizer raised") end
  end
  pcall(collectgarbage)
  collectgarbage("restart")
end

-- Runs what is still pending, so that it raises here and not later.
local function drain()
  repeat until pcall(collectgarbage)
end

-- Each row: the handler and its arguments, and whether it allocates (and so
-- meets the raise) after its Win32 work.
local cases = {
  { "FindMedia",    true,  prepared },
  { "FindDrives",   true },
  { "GetGameExe",   true },
  { "GetMediaSize", false, sizes .. "\\16777217" },
  { "PathExists",   false, prepared },
}
for _, case in ipairs(cases) do
  local name, raises = case[1], case[2]
  drain()
  local before = Host.ProcessStats().handles
  for round = 1, 20 do
    arm()
    local ok, message = pcall(Tarnic[name], unpack(case, 3))
    if raises then
      assert(not ok and tostring(message):find("finalizer raised", 1, true),
             name .. " round " .. round .. ": " .. tostring(message))
    end
    drain()
  end
  local grown = Host.ProcessStats().handles - before
  assert(grown <= 2, name .. ": " .. grown .. " handles more after 20 raised calls")
  print("finalizer_errors: " .. name .. " held (" .. grown .. " handles more)")
end
