-- Surface.SavePNG writes what the surface holds. For each file saved here a
-- NAME.pixels listing beside it gives the size and pixels that Surface.Pixel
-- reports; check-png.py decodes the files and compares.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "..\\player\\common.lua")
local out = assert(arg[2], "arg[2] (output folder) missing")
local function file(name) return out .. "\\" .. name end

-- The first frame of the raw quadrants video, drawn: exact colours.
local p = Velmora.New()
p:RenderFile(t.path("quadrants-322x240.avi"))
p:PauseGraph()
local texture
assert(t.wait_for(15, function()
  texture = t.draw(p)
  return Surface.Pixel(texture, 80, 60) == 255
end), "the first frame never arrived")
for _, probe in ipairs({{80, 60, t.RED}, {240, 60, t.LIME}, {80, 180, t.BLUE}, {240, 180, t.WHITE}}) do
  t.pixel_is(texture, probe[1], probe[2], probe[3], 0, "drawn frame")
end
p:StopGraph()

-- Each case: file name, the size asked for (nil: the whole texture), the
-- size of the file, and the step between listed pixels (the last row and
-- column are always listed).
local saved = {
  {"frame", 322, 240, 322, 240, 1},
  {"whole", nil, nil, 1024, 1024, 7},
  {"corner", 1, 1, 1, 1, 1},
  {"strip", 1024, 2, 1024, 2, 1},
}
local function listed(last, step)
  local values = {}
  for v = 0, last, step do values[#values + 1] = v end
  if values[#values] ~= last then values[#values + 1] = last end
  return values
end
for _, case in ipairs(saved) do
  local name, w, h, fw, fh, step = unpack(case)
  local ok, problem = Surface.SavePNG(texture, file(name .. ".png"), w, h)
  assert(ok == true and problem == nil, name .. ": " .. tostring(problem))
  local lines = {fw .. " " .. fh}
  for _, y in ipairs(listed(fh - 1, step)) do
    for _, x in ipairs(listed(fw - 1, step)) do
      lines[#lines + 1] = table.concat({x, y, Surface.Pixel(texture, x, y)}, " ")
    end
  end
  local listing = assert(io.open(file(name .. ".pixels"), "w"))
  listing:write(table.concat(lines, "\n"), "\n")
  listing:close()
end

-- Failures give nil and the reason, and write nothing.
local fresh = Velmora.New()  -- its texture has had no pixels yet
local refused = {
  {99, file("unknown.png"), nil, nil, "no texture 99"},
  {0, file("zero.png"), nil, nil, "no texture 0"},
  {Surface.Textures(), file("empty.png"), nil, nil, "texture " .. Surface.Textures() .. " has no pixels"},
  {texture, file("wide.png"), 1025, 10, "cannot save 1025x10 pixels of a 1024x1024 texture"},
  {texture, file("tall.png"), 10, 1025, "cannot save 10x1025 pixels of a 1024x1024 texture"},
  {texture, file("none.png"), 0, 10, "cannot save 0x10 pixels of a 1024x1024 texture"},
  {texture, file("missing\\frame.png"), nil, nil, "cannot write " .. file("missing\\frame.png") .. ": "},
  {texture, t.path("folder.avi"), nil, nil, "cannot write " .. t.path("folder.avi") .. ": "},
}
for _, case in ipairs(refused) do
  local id, path, w, h, expected = unpack(case)
  local ok, problem = Surface.SavePNG(id, path, w, h)
  assert(ok == nil and type(problem) == "string", path .. ": " .. tostring(ok))
  -- A file system's reason follows the path.
  assert(problem:sub(1, #expected) == expected and (expected:sub(-2) ~= ": " or #problem > #expected),
         path .. ": '" .. problem .. "', expected '" .. expected .. "'")
  if path ~= t.path("folder.avi") then assert(not io.open(path), path .. " was written") end
end
assert(fresh and #t.new_messages() == 0, tostring(Host.Printed()[1]))
