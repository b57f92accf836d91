-- Shared by the player scripts: the media folder, waiting, and checks.
local M = {}

M.media = assert(arg and arg[1], "arg[1] (media folder) missing")

function M.path(name) return M.media .. "\\" .. name end

-- What the player reports for a file it did not render, and prints for a
-- command it gave up on (a platform call that never came back).
M.RENDER_FAILED = "Unable to render the specified file.  This may be due to a missing codec.\n"
M.ABANDONED =
  "Velmora: The platform did not finish with the graph within 10 seconds; the player goes on with a new one.\n"

-- Polls condition every poll_ms (default 50) until it holds or seconds pass.
function M.wait_for(seconds, condition, poll_ms)
  local deadline = Host.Clock() + seconds
  repeat
    if condition() then return true end
    Host.Sleep(poll_ms or 50)
  until Host.Clock() > deadline
  return condition()
end

-- Calls fn(...) as the host's watchdog's named wait: a call that has not
-- come back after seconds ends the run with a message that names it.
function M.within(seconds, what, fn, ...)
  Host.Waiting(what, seconds)
  local results = {fn(...)}
  Host.Waiting(nil)
  return unpack(results)
end

-- A function giving the entries of list() added since its last call.
local function since(list)
  local seen = 0
  return function()
    local all = list()
    local fresh = {}
    for i = seen + 1, #all do fresh[#fresh + 1] = all[i] end
    seen = #all
    return fresh
  end
end

-- Messages printed, and errors reported, since the last call.
M.new_messages = since(Host.Printed)
M.new_reports = since(Host.Reported)

function M.near(value, expected, slack, what)
  assert(type(value) == "number", what .. " is " .. type(value))
  assert(math.abs(value - expected) <= slack,
         string.format("%s: %.3f, expected %.3f within %.3f", what, value, expected, slack))
end

-- The colour at (x, y) of a texture, within a slack per channel.
function M.pixel_is(texture, x, y, rgb, slack, what)
  local r, g, b, a = Surface.Pixel(texture, x, y)
  assert(r, what .. ": no pixel at " .. x .. "," .. y)
  local ok = math.abs(r - rgb[1]) <= slack and math.abs(g - rgb[2]) <= slack and
             math.abs(b - rgb[3]) <= slack and a == 255
  assert(ok, string.format("%s at %d,%d: %d %d %d %d, expected %d %d %d 255",
                           what, x, y, r, g, b, a, rgb[1], rgb[2], rgb[3]))
end

-- The texture of the last draw, after drawing the player once.
function M.draw(player)
  player:RenderVideo(0, 0, 1024, 1024)
  local draws = Surface.Draws()
  assert(#draws > 0, "RenderVideo drew nothing")
  return draws[#draws].texture
end

-- The graphs of collected players that the module keeps for the next New:
-- emptied, and a few at most. With --watch, a graph beyond them, or one
-- still holding a filter, outlived its player; each kept graph holds its
-- graph manager, grabber and null renderer. `stuck` (default 0) graphs may
-- still hold their filters: those of loads the player gave up on, left to
-- a platform call that has not come back.
-- Collection returns at once and the players' threads empty their graphs
-- after: this waits until they are done.
M.POOLED_GRAPHS = 64
function M.only_pooled_graphs(what, stuck)
  stuck = stuck or 0
  local function holding(graphs)
    local count = 0
    for _, graph in ipairs(graphs) do if #graph > 0 then count = count + 1 end end
    return count
  end
  -- What is judged is the last look of the wait: a collected player's load
  -- can still begin after it (a load waits for closing graphs first), and a
  -- look taken then would catch it half-built.
  local graphs, objects
  M.wait_for(10, function()
    graphs, objects = Host.Graphs(), Host.WatchedObjects()
    return holding(graphs) <= stuck and objects == 3 * #graphs
  end)
  assert(#graphs <= M.POOLED_GRAPHS + stuck, string.format("%s: %d graphs outlived their players", what, #graphs))
  if holding(graphs) > stuck then
    local held = {}
    for i, graph in ipairs(graphs) do
      if #graph > 0 then held[#held + 1] = string.format("graph %d with %s", i, table.concat(graph, ", ")) end
    end
    error(string.format("%s: %d graphs outlived their players holding filters (%d loads given up): %s",
                        what, #held, stuck, table.concat(held, "; ")), 2)
  end
  assert(objects == 3 * #graphs, string.format("%s: %d DirectShow objects for %d kept graphs", what, objects, #graphs))
end

M.RED, M.LIME, M.BLUE, M.WHITE = {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}

return M
