-- Crashes the host the way arg[1] names: "access" (a write through a null
-- pointer), "exception" (a C++ exception through Lua's frames) or "abort".
Host.Crash(arg[1])
error("the host did not crash")
