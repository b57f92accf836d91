// A crash ends the run with a status of its own, so that it is never taken
// for the script's error, a failed start or the watchdog.
#pragma once

// The host's exit status when the process crashed.
constexpr int kCrashStatus = 4;

// From now on an unhandled exception (an access violation among them), a C++
// exception that nothing catches and abort() each write
// "velmora_host: crashed: WHAT" to standard error and end the process with
// kCrashStatus.
void EndCrashesWithTheirStatus();
