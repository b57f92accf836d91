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
-- some (WebM 2 of 6, AVI 2 of 8), when the other Wine's tests ran beside.
local HANGS = {
  ["damaged-cut-header.mkv"] = "RenderFile never returns (Wine's parser waits for the streams' formats)",
  ["damaged-cut-header.webm"] = "RenderFile can hang (Wine's parser waits for the streams' formats)",
  ["damaged-cut-header.avi"] = "RenderFile can hang (Wine's parser waits for the streams' formats)",
  ["damaged-flipped-2.mp4"] = "RenderFile hung on Wine 10 in 1 run of 5 (not yet traced)",
}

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

for _, damage in ipairs({"flipped-1", "flipped-2", "spliced", "inserted", "cut-header", "cut-half"}) do
  local name = "damaged-" .. damage .. "." .. kind
  if HANGS[name] then
    print("SKIP: " .. name .. ": " .. HANGS[name])
  else
    play(name)
  end
end
