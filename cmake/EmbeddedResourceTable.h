#pragma once

// The table that ov_embed_resources (cmake/Project.cmake) generates: each entry is one embedded file, found
// by its type and name (UTF-8). The bytes stay in the program's read-only data for its whole run.

#include <cstddef>
#include <span>

struct EmbeddedResource {
    const char* type;
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
};

// The entries of the one table that the program links, in the order of the CMake call.
std::span<const EmbeddedResource> EmbeddedResources();
