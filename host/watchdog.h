// A deadline for a test run, kept on a thread of its own: the scripting thread
// may be blocked inside DirectShow when it passes. The watchdog then writes
// "watchdog: still waiting for WHAT after N s" to standard error and ends the
// process with kWatchdogStatus.
#pragma once

// The host's exit status when the watchdog ended the run (the host's own
// statuses are 0, 1, 2 and kCrashStatus, 4).
constexpr int kWatchdogStatus = 3;

// The whole run must end within seconds of this call.
void StartWatchdog(double seconds);

// Names what the run is waiting for now; a later call replaces it. With
// seconds above 0, that wait must also end within them. A null what names
// nothing (the message then tells the run's own phase, as set by WatchdogPhase).
void WatchdogWaiting(const char* what, double seconds);

// What the host itself is doing, named when no script wait is named.
void WatchdogPhase(const char* phase);
