#include "Platform/Shell/Resource.h"

#include "cmake/EmbeddedResourceTable.h"

namespace {

// Before main, so that every test and each of its threads finds the table; the lookup's table is constant
// initialized, so no other initializer can come too early for it.
[[maybe_unused]] const bool resourceTableGiven =
    (Platform::Shell::UseResourceTable(EmbeddedResources()), true);

} // namespace
