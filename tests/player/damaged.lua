-- Damaged copies of real files of one format (arg[2]; make-media.sh makes
-- them): bits flipped in the headers, runs spliced in, files cut. Whatever
-- the platform makes of each, the player renders it, runs, draws, seeks,
-- stops and is collected without a crash, and no call waits for good: each
-- is bounded here, and a hang ends the run naming the call and the file.
local t = dofile((arg[0]:gsub("[^\\]+$", "")) .. "common.lua")
local kind = assert(arg[2], "arg[2] (a format) missing")

-- Wine's RenderFile can wait for ever on a damaged file: on both Wines,
-- Matroska and AVI files cut short (the MKV cut inside its first cluster
-- hung every time), and on Wine 10 any file whose demuxer fails while the
-- decoder is being plugged. GStreamer's decodebin drops an error posted by
-- an element while it sets that element's state, and Wine 10's parser then
-- waits for the stream's caps with no eye on its end of stream. That is a
-- race: damaged-flipped-1.webm was refused at once in 10 runs of 10 on an
-- idle machine and hung 1 load in 4 with a core busy. The player gives
-- such a load up after its bound and the graph left to the hang stays alive
-- with its filters: the file counts as given up, and its graph as stuck.
local given_up = 0

local function play(name)
  local p = Velmora.New()
  t.within(60, "RenderFile(" .. name .. ")", p.RenderFile, p, t.path(name))
  local hung = false
  for _, text in ipairs(t.new_messages()) do hung = hung or text == t.ABANDONED end
  local rendered = p:HasFilters()
  if hung then
    assert(not rendered, name .. ": a load given up left a file")
    given_up = given_up + 1
  elseif rendered then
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
  t.only_pooled_graphs(name, given_up)
  print("damaged: " .. name .. (hung and " hung the platform; the load was given up" or
                                rendered and " rendered and played" or " refused"))
end

for _, damage in ipairs({"flipped-1", "flipped-2", "spliced", "inserted", "cut-header", "cut-half"}) do
  play("damaged-" .. damage .. "." .. kind)
end
