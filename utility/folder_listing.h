// A folder's entries as FindMedia gives them, each under a name that leads
// back to it.
#pragma once

#include <string>
#include <vector>

struct Listing {
    std::vector<std::string> folders;
    std::vector<std::string> media;
};

// Lists the folder a script named (its path converted), as a search of the
// path, a separator and "*" would; false when it cannot be searched. Hidden and system entries and dot-names are left
// out, and so is an entry that no name leads back to. May throw std::bad_alloc.
bool ListFolder(const wchar_t* given, Listing& listing);
