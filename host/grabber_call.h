// A call into a player's Sample Grabber held on its way, for tests of what
// reaches the grabber's callback after the player is gone: DirectShow's
// grabber looks its callback up, then asks the sample its time, then calls
// the callback, with no lock between.
#pragma once

// Starts a call that hands the grabber of the newest watched graph a sample,
// as its upstream filter would, and returns once the call has looked the
// callback up. Needs the host to watch the classes. The problem when no
// graph has a grabber or a call is already held, else null.
const char* HoldGrabberCall();

// Lets the held call go on into the callback, waits for its end and lets go
// of the grabber.
void EndGrabberCall();
