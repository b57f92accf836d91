-- Missing and non-string arguments: the host's ArgString gives null for
-- anything but a string or a number, and no function fails on that. A number
-- is read as its text.
local scratch = assert(arg and arg[1], "arg[1] (scratch folder) missing")

-- Each case: its label, how many arguments, and the argument.
local odd = {
  { "nothing", 0 },
  { "nil", 1, nil },
  { "a table", 1, {} },
  { "true", 1, true },
  { "a function", 1, print },
  { "a coroutine", 1, coroutine.create(function() end) },
  { "a userdata", 1, newproxy() },
  { "a number", 1, 4417 },
  { "an empty string", 1, "" },
  { "a missing path", 1, scratch .. "\\tn_none" },
}

-- Each function: what it gives for these arguments. GetGameExe and FindDrives
-- read none, so they give what they give without.
local exe = Tarnic.GetGameExe()
local drives = #Tarnic.FindDrives()
local functions = {
  -- An empty string gives the pattern "\*": the current drive's root, a real folder.
  { "FindMedia", function(n, _, label) return n == (label == "an empty string" and 2 or 0) end },
  { "GetMediaSize", function(n) return n == 0 end },
  { "PathExists", function(n, r) return n == 1 and r == false end },
  { "GetGameExe", function(n, r) return n == 1 and r == exe end },
  { "FindDrives", function(n, r) return n == 1 and #r == drives end },
  { "PerformanceStart", function(n) return n == 0 end },
  { "PerformanceEnd", function(n, r) return n == 1 and type(r) == "number" and r >= 0 end },
}

for _, f in ipairs(functions) do
  local name, expect = f[1], f[2]
  for _, case in ipairs(odd) do
    local n, results = (function(...) return select('#', ...), { ... } end)(
      pcall(Tarnic[name], unpack(case, 3, 2 + case[2])))
    assert(results[1], name .. "(" .. case[1] .. ") raised " .. tostring(results[2]))
    assert(expect(n - 1, results[2], case[1]), name .. "(" .. case[1] .. ") gave " .. n - 1 ..
           " results: " .. tostring(results[2]))
  end
end

-- A number names a path by its text: here a file in the current folder.
local numbered = "4417"
local f = assert(io.open(numbered, "wb"))
f:write("twelve")
f:close()
assert(Tarnic.PathExists(4417) == true, "PathExists(4417)")
assert(Tarnic.GetMediaSize(4417) == 6, "GetMediaSize(4417)")
os.remove(numbered)
assert(Tarnic.PathExists(4417) == false, "PathExists(4417) after removal")

-- None of this printed a message or raised an error through the host.
assert(#Host.Printed() == 0, "printed: " .. table.concat(Host.Printed(), " | "))
assert(#Host.Reported() == 0, "reported: " .. table.concat(Host.Reported(), " | "))
