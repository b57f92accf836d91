-- The host's own functions refuse arguments that would hang or mislead a
-- test: each row calls one and expects Lua's "bad argument" error, with
-- the argument's position and the reason.
local SLEEP = "milliseconds must be from 0 to 4294967294"
local SECONDS = "seconds must be a finite number, 0 or more"
local rows = {
  {"Sleep", 1, SLEEP, -1}, {"Sleep", 1, SLEEP, -0.5}, {"Sleep", 1, SLEEP, 0 / 0},
  {"Sleep", 1, SLEEP, math.huge}, {"Sleep", 1, SLEEP, 4294967295},
  {"Sleep", 1, "number expected, got no value"},
  {"Waiting", 2, SECONDS, "a wait", -1}, {"Waiting", 2, SECONDS, "a wait", 0 / 0},
  {"Waiting", 2, SECONDS, "a wait", math.huge},
  {"Waiting", 1, "string expected, got table", {}},
}
for _, row in ipairs(rows) do
  local call = row[1] .. "(" .. tostring(row[4]) .. ", " .. tostring(row[5]) .. ")"
  local ok, message = pcall(Host[row[1]], unpack(row, 4, table.maxn(row)))
  assert(not ok, call .. " was taken")
  local expected = "bad argument #" .. row[2] .. " to '"
  assert(message:find(expected, 1, true) and message:find("(" .. row[3] .. ")", 1, true), call .. ": " .. message)
end

-- What they take: a sleep of 0, a wait named and cleared.
Host.Sleep(0)
Host.Waiting("nothing in particular", 30)
Host.Waiting(nil)
