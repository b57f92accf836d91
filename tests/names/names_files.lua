-- Names in every language through the utility module: FindMedia gives them
-- in UTF-8, and every path argument takes them back, in UTF-8 or in the
-- ANSI code page's own bytes. Writes the media paths, as FindMedia gave
-- them, to found.txt for the player's round trip.
local work, tree = assert(arg[1], "arg[1] (work folder) missing"), assert(arg[2], "arg[2] (tree) missing")
local codepage, clip_size = assert(tonumber(arg[3])), assert(tonumber(arg[4]))

local function unhex(hex)
  if hex == "" then return nil end
  return (hex:gsub("%x%x", function(byte) return string.char(tonumber(byte, 16)) end))
end

-- Characters as Win32 counts them: UTF-16 units, two for an emoji.
local function characters(text)
  local n = 0
  for lead in text:gmatch("[^\128-\191]") do n = n + (lead:byte() >= 240 and 2 or 1) end
  return n
end

local function count(...) return select("#", ...) end

-- One row per name: the name in UTF-8, its bytes in this code page, and
-- its bytes in the other code page (Cyrillic or Western), which read here
-- as another name.
local cases = {}
for line in io.lines(work .. "\\cases.txt") do
  local name, ansi, foreign = line:match("^([^\t]*)\t([^\t]*)\t([^\t]*)$")
  cases[#cases + 1] = {name = name, ansi = unhex(ansi), foreign = unhex(foreign)}
end
assert(#cases >= 5, "cases.txt holds " .. #cases .. " rows")

local found = {}
local function note(kind, path) found[#found + 1] = kind .. "\t" .. path end

-- The tree lists every name as it is, and the long folder.
local folders, media = Tarnic.FindMedia(tree)
assert(folders and #media == 0, "FindMedia of the tree")
local listed, long_folder = {}, nil
for _, name in ipairs(folders) do
  listed[name] = true
  if (name:gsub("ж", "")) == "" then long_folder = name end
end
for _, case in ipairs(cases) do assert(listed[case.name], "FindMedia of the tree lacks " .. case.name) end
assert(long_folder and #folders == #cases + 1, "FindMedia of the tree: " .. table.concat(folders, ", "))

for _, case in ipairs(cases) do
  local folder = tree .. "\\" .. case.name
  assert(Tarnic.PathExists(folder) == true, case.name .. ": PathExists of the folder")
  local inner, files = Tarnic.FindMedia(folder)
  assert(inner and #inner == 0 and #files == 1 and files[1] == case.name .. ".mp4",
         case.name .. ": FindMedia gave " .. tostring(files and files[1]))
  local file = folder .. "\\" .. files[1]
  assert(Tarnic.PathExists(file) == true, case.name .. ": PathExists of the file")
  assert(Tarnic.GetMediaSize(file) == clip_size, case.name .. ": GetMediaSize " .. tostring(Tarnic.GetMediaSize(file)))
  note("play", file)

  -- Written in this code page's bytes, the same name opens.
  if case.ansi and case.ansi ~= case.name then
    local ansi_folder = tree .. "\\" .. case.ansi
    assert(Tarnic.PathExists(ansi_folder) == true, case.name .. ": PathExists in code page " .. codepage)
    local _, ansi_files = Tarnic.FindMedia(ansi_folder)
    assert(ansi_files and ansi_files[1] == case.name .. ".mp4", case.name .. ": FindMedia in code page " .. codepage)
    local ansi_file = ansi_folder .. "\\" .. case.ansi .. ".mp4"
    assert(Tarnic.GetMediaSize(ansi_file) == clip_size, case.name .. ": GetMediaSize in code page " .. codepage)
    note("play", ansi_file)
    print("names: " .. case.name .. " in code page " .. codepage .. " opens")
  end
  -- The other code page's bytes are neither UTF-8 nor a name here.
  if case.foreign and case.foreign ~= case.ansi then
    local other = tree .. "\\" .. case.foreign
    assert(Tarnic.PathExists(other) == false, case.name .. ": the other code page's bytes exist")
    assert(count(Tarnic.GetMediaSize(other .. "\\" .. case.foreign .. ".mp4")) == 0, case.name .. ": size of the other bytes")
    assert(count(Tarnic.FindMedia(other)) == 0, case.name .. ": FindMedia of the other bytes")
    note("refuse", other .. "\\" .. case.foreign .. ".mp4")
  end
  print("names: " .. case.name .. " held")
end

-- The limit counts characters: 259 of them (about 450 bytes) open, 260 do not.
local _, long_files = Tarnic.FindMedia(tree .. "\\" .. long_folder)
assert(long_files and #long_files == 2, "FindMedia of the long folder")
table.sort(long_files, function(a, b) return #a < #b end)
local path259 = tree .. "\\" .. long_folder .. "\\" .. long_files[1]
local path260 = tree .. "\\" .. long_folder .. "\\" .. long_files[2]
assert(characters(path259) == 259 and characters(path260) == 260 and #path259 > 400,
       "long paths of " .. characters(path259) .. " and " .. characters(path260) .. " characters")
assert(Tarnic.PathExists(path259) == true and Tarnic.GetMediaSize(path259) == clip_size, "the 259-character path")
assert(Tarnic.PathExists(path260) == false and count(Tarnic.GetMediaSize(path260)) == 0, "the 260-character path")
note("play", path259)
note("refuse", path260)
print("names: 259 characters held")

local out = assert(io.open(work .. "\\found.txt", "wb"))
out:write(table.concat(found, "\n"), "\n")
out:close()
