-- Sleeps for 60 s, which a watchdog must cut short: arg[1] names the wait
-- (unnamed without it), arg[2] gives that wait its own seconds.
if arg[1] then Host.Waiting(arg[1], tonumber(arg[2])) end
Host.Sleep(60000)
error("the watchdog let a 60 s sleep end")
