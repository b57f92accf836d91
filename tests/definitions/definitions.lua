-- The editors' type definitions (types/MODULE.lua) against what the loaded
-- module registers: every function, method and value it gives scripts is
-- declared with a line of doc, and nothing else is. arg[1] is the module.
local module = assert(arg[1], "arg[1] (velmora or tarnic) missing")
local root = assert(arg[0]:match("^(.*\\)tests\\definitions\\[^\\]*$"), "no source folder in " .. arg[0])
local file = root .. "types\\" .. module .. ".lua"

-- Declarations, by the table they belong to: {[table] = {[name] = line}}.
local declared, problems = {}, {}
local function declare(owner, name, number)
  declared[owner] = declared[owner] or {}
  if declared[owner][name] then table.insert(problems, owner .. "." .. name .. " declared twice") end
  declared[owner][name] = number
end

local text = assert(io.open(file, "r"), "cannot open " .. file):read("*a")
assert(text:sub(1, 9) == "---@meta\n", file .. " does not start with ---@meta")
local documented = false
local number = 0
for line in (text .. "\n"):gmatch("([^\n]*)\n") do
  number = number + 1
  local owner, separator, name = line:match("^function ([%w_]+)([.:])([%w_]+)%(")
  local global, value = line:match("^([%u_][%u%d_]*) = (%d+)$")
  local field = line:match("^[%w_]+%.([%w_]+) = ")
  local declaration = owner or global or field
  if owner then
    declare(owner .. separator, name, number)
  elseif global then
    declare("_G", global, number)
    assert(_G[global] == tonumber(value), string.format("%s is %s, declared %s", global, tostring(_G[global]), value))
  elseif field then
    declare(line:match("^([%w_]+)%.") .. ".", field, number)
  end
  if declaration and not documented then
    table.insert(problems, string.format("line %d declares %s without a line of doc", number, name or declaration))
  end
  if line:match("^%-%-%-[^@]") then
    documented = true
  elseif not line:match("^%-%-%-@") then
    documented = false
  end
end

-- What the module registered, by the same keys.
local registered = {}
local function register(owner, t, only_functions)
  registered[owner] = registered[owner] or {}
  for name, value in pairs(t) do
    if not only_functions or type(value) == "function" then registered[owner][name] = true end
  end
end
if module == "velmora" then
  register("Velmora.", Velmora)
  local metatable = assert(debug.getregistry().Velmora, "no Velmora metatable")
  register("VelmoraPlayer:", metatable.__index)
  registered["_G"] = {}
else
  register("Tarnic.", Tarnic)
  registered["_G"] = {}
  for name in pairs(_G) do
    if name:match("^DRIVE_") then registered["_G"][name] = true end
  end
end

local count = 0
for owner, names in pairs(registered) do
  for name in pairs(names) do
    count = count + 1
    if not (declared[owner] and declared[owner][name]) then
      table.insert(problems, owner .. name .. " is registered but not declared")
    end
  end
end
for owner, names in pairs(declared) do
  for name, line in pairs(names) do
    if not (registered[owner] and registered[owner][name]) then
      table.insert(problems, string.format("%s%s (line %d) is declared but not registered", owner, name, line))
    end
  end
end
table.sort(problems)
assert(#problems == 0, file .. ":\n  " .. table.concat(problems, "\n  "))
assert(count > 5, "the module registered only " .. count .. " names")
print(string.format("%s: %d names registered and declared", file, count))
