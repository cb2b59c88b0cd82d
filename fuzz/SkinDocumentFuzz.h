#pragma once

#include <cstddef>
#include <cstdint>

namespace OV {

// Reads the bytes as a skin document (after reading them as string tables, so that font translations may
// match the language) and builds the control tree of every top-level description of every skin with test
// controls registered under every class the skins name; then applies, clones and queries them. Answers 0; a
// fault shows as a crash or a sanitizer report. The fuzzer and the corpus replay of the test suite both call
// it.
int FuzzSkinDocument(const uint8_t* data, size_t size);

} // namespace OV
