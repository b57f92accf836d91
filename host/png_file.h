// Writing an RGBA image as a PNG file, for scripts that want to look at what
// was drawn.
#pragma once

#include <string>

// Writes the top-left width x height pixels of an RGBA image whose rows are
// stride bytes apart, top row first. False, with the reason in problem, when
// the file cannot be written.
bool WritePng(const std::string& path, const unsigned char* rgba, int width, int height, size_t stride,
              std::string& problem);
