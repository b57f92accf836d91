-- GetMediaSize: a file's size in bytes; nothing when it cannot be opened.
local scratch = assert(arg and arg[1], "arg[1] (scratch folder) missing")

local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

local function size_of(path)
  local n = select('#', Tarnic.GetMediaSize(path))
  assert(n == 1, path .. ": " .. n .. " results")
  local size = Tarnic.GetMediaSize(path)
  assert(type(size) == "number", path .. ": " .. type(size))
  return size
end

local cases = { 0, 1, 5, 4096, 65537, 1000000 }
for _, n in ipairs(cases) do
  local path = scratch .. "\\tn_size_" .. n .. ".bin"
  write(path, string.rep("z", n))
  local got = size_of(path)
  assert(got == n, path .. ": size " .. got .. ", expected " .. n)
  os.remove(path)
end

-- Sparse files made by the wrapper, named by their size. Above 2^24 bytes the
-- size is the nearest 32-bit float, ties to even; above 4 GiB the whole size
-- counts, not its low 32 bits.
local sizes = assert(arg[4], "arg[4] (folder of sparse files) missing")
local sparse = {
  { 16777217,   16777216 },    -- a tie, to even
  { 4294967295, 4294967296 },  -- low part all ones, as GetFileSize's failure
  { 4294967296, 4294967296 },  -- 4 GiB, not 0
  { 4294967297, 4294967296 },  -- 4 GiB + 1, not 1
  { 4294967553, 4294967808 },  -- 4 GiB + 257, not 257: past the half, up
  { 5000000000, 5000000000 },  -- 9,765,625 * 512, a float exactly
  { 5000000300, 5000000512 },
}
for _, case in ipairs(sparse) do
  local size, nearest = case[1], case[2]
  local got = size_of(sizes .. "\\" .. string.format("%.0f", size))
  assert(got == nearest, string.format("%.0f bytes gave %.0f, expected %.0f", size, got, nearest))
end

-- A media name is not needed; any file counts.
local plain = scratch .. "\\tn_size_notes"
write(plain, "hello")
assert(size_of(plain) == 5)

-- Held open for writing elsewhere: read sharing is refused.
local held = assert(io.open(plain, "ab"))
assert(select('#', Tarnic.GetMediaSize(plain)) == 0, "file open for writing gave a size")
held:close()
assert(size_of(plain) == 5)
os.remove(plain)

assert(select('#', Tarnic.GetMediaSize(scratch .. "\\tn_no_such_file.mp3")) == 0,
       "missing file gave a size")
assert(select('#', Tarnic.GetMediaSize(scratch)) == 0, "folder gave a size")
assert(select('#', Tarnic.GetMediaSize()) == 0, "no argument gave a size")

-- Devices and pipes open like files and have no size: nothing, as for a
-- missing file (Win32 would call each a file of 0 bytes).
local devices = assert(arg[6], "arg[6] (folder of devices) missing")
for _, path in ipairs({ "COM1", "\\\\.\\COM1", "NUL", "nul.mp3", "CONIN$", "Z:\\dev\\ttyS0", "Z:\\dev\\ptmx",
                        "Z:\\dev\\zero", "Z:\\dev\\null", devices .. "\\fifo.mp3", devices .. "\\ptmx.mp3" }) do
  assert(select('#', Tarnic.GetMediaSize(path)) == 0, path .. " gave a size: " .. tostring((Tarnic.GetMediaSize(path))))
end
