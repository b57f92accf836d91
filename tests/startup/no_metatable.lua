-- A host that gives no metatable leaves the global table only, and nothing is
-- said at start-up. New then gives no player (one would have no methods and
-- no collector, and its graph would live for ever), says why, and leaves
-- nothing behind: no graph, no texture.
assert(type(Velmora) == "table")
assert(debug.getregistry().Velmora == nil)
assert(#Host.Printed() == 0 and #Host.Reported() == 0)

for _ = 1, 3 do assert(select("#", Velmora.New()) == 0, "New gave a player without a metatable") end
local printed = Host.Printed()
assert(#printed == 3, #printed .. " messages")
for _, line in ipairs(printed) do
  assert(line == "Velmora: Cannot find the Velmora metatable.\n", line)
end
collectgarbage("collect")
assert(#Host.Graphs() == 0, #Host.Graphs() .. " graphs left behind")
assert(Host.WatchedObjects() == 0, Host.WatchedObjects() .. " DirectShow objects left behind")
assert(Surface.Textures() == 0, Surface.Textures() .. " textures left behind")
