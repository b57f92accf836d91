-- FindMedia on Linux names that Win32 reads otherwise: every name it gives
-- leads back to the entry listed, and each case of odd-names.txt is listed
-- as its line says.
local folder = assert(arg and arg[7], "arg[7] (folder of odd names) missing")
local cases_file = assert(arg[8], "arg[8] (odd-names.txt) missing")

local REPLACEMENT = "\239\191\189"  -- U+FFFD in UTF-8

-- The cases, numbered as with-folders.sh numbers them.
local cases = {}
for line in io.lines(cases_file) do
  if not line:match("^#") then
    local expect, escaped = line:match("^(%S+) (.+)$")
    local name = escaped:gsub("\\x(%x%x)", function(hex) return string.char(tonumber(hex, 16)) end)
    local isFolder = name:sub(-1) == "/"
    cases[#cases + 1] = { expect = expect, name = isFolder and name:sub(1, -2) or name, folder = isFolder,
                          shown = escaped }
  end
end
assert(#cases > 0, "no cases in " .. cases_file)

local folders, media = Tarnic.FindMedia(folder)
assert(folders and media, "FindMedia gave nothing for the folder of odd names")

-- Each name given leads to one case's entry: a file of that case's size, or
-- a folder listing inside.mp3 of that size. The name each case went by.
local given = {}
local function follow(name, isFolder)
  local path = folder .. "\\" .. name
  assert(Tarnic.PathExists(path), string.format("%q is listed but PathExists is false", name))
  local file = path
  if isFolder then
    local inner_folders, inner = Tarnic.FindMedia(path)
    assert(inner and #inner == 1 and inner[1] == "inside.mp3" and #inner_folders == 0,
           string.format("folder %q does not list its inside.mp3", name))
    file = path .. "\\inside.mp3"
  end
  local size = Tarnic.GetMediaSize(file)
  local case = size and cases[size]
  assert(case and case.folder == isFolder, string.format("%q leads to no case (size %s)", name, tostring(size)))
  assert(not given[size], string.format("%q and %q lead to the same entry", name, tostring(given[size])))
  given[size] = name
end
for _, name in ipairs(folders) do follow(name, true) end
for _, name in ipairs(media) do follow(name, false) end

local pairs_given = 0
for number, case in ipairs(cases) do
  local name = given[number]
  local what = string.format("case %d (%s %s)", number, case.expect, case.shown)
  if case.expect == "own" then
    assert(name == case.name, what .. ": listed as " .. tostring(name))
  elseif case.expect == "fffd" then
    assert(name == case.name:gsub("[\128-\255]", REPLACEMENT), what .. ": listed as " .. tostring(name))
  elseif case.expect == "other" then
    assert(name and name ~= case.name, what .. ": listed as " .. tostring(name))
  elseif case.expect == "out" then
    assert(name == nil, what .. ": listed as " .. tostring(name))
  elseif case.expect == "pair" then
    if name then pairs_given = pairs_given + 1 end
  else
    error(what .. ": no such expectation")
  end
end
assert(pairs_given == 1, pairs_given .. " names for the pair of names that Wine reads alike")
print(string.format("find_media_names: %d folders and %d files listed, each leading back", #folders, #media))
