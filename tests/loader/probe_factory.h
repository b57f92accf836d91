// The one interface name that probe_factory.dll answers; the interface is a
// text equal to that name.
#pragma once

#define PROBE_INTERFACE_VERSION "ProbeInterface001"
