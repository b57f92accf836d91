-- Renders one file again and again into the same player, as a script that
-- loads clips does, and prints how long each RenderFile took as the script
-- saw it. The module built for scripts/bench-load prints its steps beside.
-- arg[1]: the file; arg[2]: how many times.
local file, rounds = arg[1], tonumber(arg[2])
local p = Velmora.New()
for round = 1, rounds do
  local started = Host.Clock()
  p:RenderFile(file)
  print(string.format("total %.3f", (Host.Clock() - started) * 1000))
end
