-- FindMedia: folders and media files of a folder, as two arrays.
local scratch = assert(arg and arg[1], "arg[1] (scratch folder) missing")
local prepared = assert(arg[2], "arg[2] (prepared folder) missing")

local function set_of(list, what)
  assert(type(list) == "table", what .. " is " .. type(list))
  local n = 0
  for _ in pairs(list) do n = n + 1 end
  assert(n == #list, what .. ": keys not 1..n")
  local set = {}
  for i = 1, #list do
    assert(type(list[i]) == "string", what .. " entry " .. i)
    assert(not set[list[i]], what .. ": " .. list[i] .. " twice")
    set[list[i]] = true
  end
  return set, n
end

local function same_set(list, expected, what)
  local set, n = set_of(list, what)
  local want = 0
  for _, name in ipairs(expected) do
    want = want + 1
    assert(set[name], what .. ": missing " .. name)
  end
  assert(n == want, what .. ": " .. n .. " entries, expected " .. want ..
         " (" .. table.concat(list, ", ") .. ")")
end

local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

-- The prepared folder, one row per entry: the attributes set through Win32
-- first (0 for none), and the list the entry belongs in, if any. Case
-- matters, only the last dot counts, folders are never tested for an
-- extension, dot-names are left out, and so is anything hidden or system.
local HIDDEN, SYSTEM, READONLY = 2, 4, 1
local folder_case = {
  { "song.mp3",          0,               "media" },
  { "SONG.MP3",          0,               nil },
  { "clip.tar.ogg",      0,               "media" },
  { "notes",             0,               nil },
  { "song.mp3.bak",      0,               nil },
  { ".ogg",              0,               nil },
  { "readme.txt",        0,               nil },
  { "Music.avi",         0,               "folders" },
  { "sub",               0,               "folders" },
  { "hidden.mp3",        HIDDEN,          nil },
  { "system.wav",        SYSTEM,          nil },
  { "hidden_system.ogg", HIDDEN + SYSTEM, nil },
  { "hidden_folder",     HIDDEN,          nil },
  { "system_folder",     SYSTEM,          nil },
  { "readonly.flv",      READONLY,        "media" },
}

local function has(attributes, bit)
  return math.floor(attributes / bit) % 2 == 1
end

-- Attributes that Wine cannot keep here leave their rows unchecked, and the
-- test says so at its end.
local not_kept = {}
local expected = { folders = {}, media = {} }
local unchecked = {}
for _, row in ipairs(folder_case) do
  local name, attributes, list = row[1], row[2], row[3]
  local path = prepared .. "\\" .. name
  assert(Tarnic.PathExists(path), name .. " was not prepared")
  local checked = true
  if attributes ~= 0 then
    local kept = Host.SetFileAttributes(path, attributes)
    assert(kept, name .. ": SetFileAttributesA or GetFileAttributesA failed")
    for _, bit in ipairs({ HIDDEN, SYSTEM }) do
      if has(attributes, bit) and not has(kept, bit) then
        checked = false
        not_kept[#not_kept + 1] = string.format("%s (asked 0x%x, kept 0x%x)", name, attributes, kept)
      end
    end
  end
  if not checked then
    unchecked[name] = true
  elseif list then
    table.insert(expected[list], name)
  end
end

-- Entries whose attributes were not kept may be listed or not.
local function without_unchecked(list)
  local rest = {}
  for _, name in ipairs(list) do
    if not unchecked[name] then rest[#rest + 1] = name end
  end
  return rest
end

assert(select('#', Tarnic.FindMedia(prepared)) == 2, "prepared folder: not 2 results")
local folders, media = Tarnic.FindMedia(prepared)
set_of(folders, "folders")
set_of(media, "media")
same_set(without_unchecked(folders), expected.folders, "folders")
same_set(without_unchecked(media), expected.media, "media")

-- sub is empty: only "." and "..", so two empty tables.
assert(select('#', Tarnic.FindMedia(prepared .. "\\sub")) == 2, "empty folder: not 2 results")
local efolders, emedia = Tarnic.FindMedia(prepared .. "\\sub")
same_set(efolders, {}, "empty folder's folders")
same_set(emedia, {}, "empty folder's media")

-- Files written into the scratch folder; the folder may hold other files, so
-- check only what is written here.
local names = {
  ["tn_song.mp3"] = true, ["TN_SONG.MP3"] = false, ["tn_clip.tar.ogg"] = true,
  ["tn_notes"] = false, ["tn_song.mp3.bak"] = false, ["tn_readme.txt"] = false,
  ["tn_movie.flv"] = true, ["tn_tune.midi"] = true, ["tn_x.a"] = false,
}
for name in pairs(names) do write(scratch .. "\\" .. name, "x") end
write(scratch .. "\\.ogg", "x")

local sfolders, smedia = Tarnic.FindMedia(scratch)
local fset = set_of(sfolders, "scratch folders")
local mset = set_of(smedia, "scratch media")
for name, isMedia in pairs(names) do
  assert((mset[name] or false) == isMedia, "scratch: " .. name ..
         (isMedia and " missing from" or " wrongly in") .. " media")
  assert(not fset[name], "scratch: file " .. name .. " listed as a folder")
end
assert(not mset[".ogg"] and not fset[".ogg"], "dot-name listed")
for name in pairs(mset) do
  assert(string.sub(name, 1, 1) ~= ".", "dot-name " .. name .. " in media")
end
for name in pairs(fset) do
  assert(string.sub(name, 1, 1) ~= ".", "dot-name " .. name .. " in folders")
end
for name in pairs(names) do os.remove(scratch .. "\\" .. name) end
os.remove(scratch .. "\\.ogg")

-- No search, no result at all.
assert(select('#', Tarnic.FindMedia(scratch .. "\\tn_no_such_folder")) == 0,
       "missing folder gave results")
write(scratch .. "\\tn_plain_file.mp3", "x")
assert(select('#', Tarnic.FindMedia(scratch .. "\\tn_plain_file.mp3")) == 0,
       "a file searched as a folder gave results")
os.remove(scratch .. "\\tn_plain_file.mp3")
assert(select('#', Tarnic.FindMedia(scratch .. "\\" .. string.rep("a", 300))) == 0,
       "over-long path gave results")
assert(select('#', Tarnic.FindMedia()) == 0, "no argument gave results")

-- A folder of 10,000 files, made by the wrapper: every media file listed once.
local many = assert(arg[3], "arg[3] (folder of 10,000 files) missing")
local extensions = { "wav", "mp3", "ogg", "flv", "txt" }
local want = {}
for i = 1, 10000 do
  local extension = extensions[i % 5 + 1]
  if extension ~= "txt" then want[#want + 1] = string.format("f%05d.%s", i, extension) end
end
local mfolders, mmedia = Tarnic.FindMedia(many)
same_set(mfolders, {}, "10,000 files: folders")
same_set(mmedia, want, "10,000 files: media")

-- The same folder named by paths of any length: "\." steps, and "\sub\.."
-- for an odd number of characters.
local function padded(folder, length)
  local path = folder
  if (length - string.len(path)) % 2 == 1 then path = path .. "\\sub\\.." end
  path = path .. string.rep("\\.", (length - string.len(path)) / 2)
  assert(string.len(path) == length)
  return path
end
-- The pattern buffer holds 260 bytes: the folder, "\*" and the NUL. Cut to
-- fit, a longer path would still name a searchable folder, so only the length
-- tells these apart.
for _, case in ipairs({ { 200, 2 }, { 257, 2 }, { 258, 0 }, { 259, 0 }, { 400, 0 }, { 401, 0 } }) do
  local length, results = case[1], case[2]
  local path = padded(prepared, length)
  assert(select('#', Tarnic.FindMedia(path)) == results,
         length .. "-character path: " .. select('#', Tarnic.FindMedia(path)) ..
         " results, expected " .. results)
  if results == 2 then
    local pfolders, pmedia = Tarnic.FindMedia(path)
    same_set(without_unchecked(pfolders), expected.folders, length .. "-character path's folders")
    same_set(without_unchecked(pmedia), expected.media, length .. "-character path's media")
  end
end

if #not_kept > 0 then
  print("SKIP: Wine on this file system did not keep the hidden or system attribute of " ..
        table.concat(not_kept, ", ") .. "; those entries were not checked, all else passed")
end
