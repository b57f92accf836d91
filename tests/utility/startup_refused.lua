-- Start-up when the host refuses one operation (arg[1]): what is still made.
-- Refusals end with start-up, so the functions that exist work.
local refused = assert(arg and arg[1], "arg[1] (the refused operation) missing")
assert(Host.OpenResult == 0, "gmod_open gave " .. tostring(Host.OpenResult))

local functions = {
  "GetGameExe", "FindMedia", "FindDrives", "GetMediaSize",
  "PerformanceStart", "PerformanceEnd", "PathExists",
}
-- FindGlobal refused: Tarnic is made but never filled. CreateTable refused:
-- the functions are there, MediaTypes is not.
local expect = {
  FindGlobal = { functions = false },
  CreateTable = { functions = true },
}
local case = assert(expect[refused], "no case for " .. refused)

assert(type(Tarnic) == "table", "Tarnic is " .. type(Tarnic))
assert(Tarnic.MediaTypes == nil, "MediaTypes made")
for _, name in ipairs(functions) do
  local want = case.functions and "function" or "nil"
  assert(type(Tarnic[name]) == want, name .. " is " .. type(Tarnic[name]) .. ", expected " .. want)
end
local fields = 0
for _ in pairs(Tarnic) do fields = fields + 1 end
assert(fields == (case.functions and #functions or 0), "Tarnic has " .. fields .. " fields")

-- The drive-type globals are set whatever was refused.
assert(DRIVE_UNKNOWN == 0 and DRIVE_FIXED == 3 and DRIVE_RAMDISK == 6, "drive globals missing")

if case.functions then
  assert(type(Tarnic.GetGameExe()) == "string")
  assert(select('#', Tarnic.FindDrives()) == 1, "FindDrives after start-up")
end
assert(#Host.Printed() == 0 and #Host.Reported() == 0, "start-up printed or reported")
