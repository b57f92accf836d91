-- Damaged copies of real files of one format (arg[2]; make-media.sh makes
-- them): bits flipped in the headers, runs spliced in, files cut. Whatever
-- the platform makes of each, the player renders it, runs, draws, seeks,
-- stops and is collected without a crash, and no call waits for good: each
-- is bounded here, and a hang ends the run naming the call and the file.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")
local kind = assert(arg[2], "arg[2] (a format) missing")

-- Where Wine's RenderFile can wait for ever, on both Wines: Matroska and
-- AVI files cut short, like the headers-only Matroska file of the README.
-- The player does not see them coming. The MKV, cut inside its first
-- cluster (whole headers, not the first block), hung every time; the WebM,
-- cut inside its tracks (its Vorbis headers), and the AVI, cut inside its
-- headers (no media list), were refused at once in most runs and hung in
-- some (WebM 2 of 6, AVI 2 of 8), when the other Wine's tests ran beside;
-- the MP4 with its index's bits flipped hung Wine 10 in 1 run of 5. The
-- player gives such a load up after its bound: they come last, since the
-- graph left to the hang stays alive with its filters.
local HANGS = {
  ["damaged-cut-header.mkv"] = true,
  ["damaged-cut-header.webm"] = true,
  ["damaged-cut-header.avi"] = true,
  ["damaged-flipped-2.mp4"] = true,
}
local ABANDONED =
  "Velmora: The platform did not finish with the graph within 10 seconds; the player goes on with a new one.\n"

local function play(name)
  local p = Velmora.New()
  t.within(60, "RenderFile(" .. name .. ")", p.RenderFile, p, t.path(name))
  local rendered = p:HasFilters()
  if rendered then
    t.within(20, "RunGraph of " .. name, p.RunGraph, p)
    for _ = 1, 5 do
      t.within(20, "RenderVideo of " .. name, p.RenderVideo, p, 0, 0, 1024, 1024)
      Host.Sleep(100)
    end
    local duration = t.within(20, "GetDuration of " .. name, p.GetDuration, p)
    t.within(30, "a seek in " .. name, p.SetCurrentPosition, p, duration / 2)
    t.within(20, "RenderVideo after a seek in " .. name, p.RenderVideo, p, 0, 0, 1024, 1024)
    t.within(30, "StopGraph of " .. name, p.StopGraph, p)
  end
  t.new_messages()
  t.new_reports()
  p = nil
  t.within(30, "collecting the player of " .. name, collectgarbage, "collect")
  t.within(30, "collecting the player of " .. name, collectgarbage, "collect")
  t.only_pooled_graphs(name)
  print("damaged: " .. name .. (rendered and " rendered and played" or " refused"))
end

-- A file that may hang the platform: RenderFile comes back within its bound
-- either way, and a load given up leaves the player empty.
local function give_up(name)
  local p = Velmora.New()
  t.within(60, "RenderFile(" .. name .. ")", p.RenderFile, p, t.path(name))
  local hung = false
  for _, text in ipairs(t.new_messages()) do hung = hung or text == ABANDONED end
  t.new_reports()
  if hung then assert(not p:HasFilters(), name .. ": a load given up left a file") end
  print("damaged: " .. name .. (hung and " hung the platform; the load was given up" or
                                p:HasFilters() and " rendered" or " refused"))
end

local names = {}
for _, damage in ipairs({"flipped-1", "flipped-2", "spliced", "inserted", "cut-header", "cut-half"}) do
  names[#names + 1] = "damaged-" .. damage .. "." .. kind
end
for _, name in ipairs(names) do
  if not HANGS[name] then play(name) end
end
for _, name in ipairs(names) do
  if HANGS[name] then give_up(name) end
end
