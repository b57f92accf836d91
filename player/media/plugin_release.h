// The release a GStreamer plugin's file states: its plugin description
// holds the release ("1.26.2") beside the name of its source package
// ("gst-libav"), and the compiler keeps such strings together, in an order
// of its own.
#pragma once

#include <cstddef>
#include <cstdint>

struct PluginRelease {
    int major = 0;
    int minor = 0;
    int micro = 0;

    bool Known() const { return major > 0; }

    bool AtLeast(int wantMajor, int wantMinor) const
    {
        return major > wantMajor || (major == wantMajor && minor >= wantMinor);
    }
};

// The release among the strings within a few dozen bytes of each place the
// file holds `package` as a whole string: unknown (0.0.0) when none is
// there, or when two places or two strings disagree.
PluginRelease ReleaseBesidePackage(const uint8_t* bytes, size_t size, const char* package);
