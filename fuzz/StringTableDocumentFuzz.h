#pragma once

#include <cstddef>
#include <cstdint>

namespace OV {

// Reads the bytes as both string-table documents through the loaders' path under a few languages, then walks
// every table the documents define for the application and the framework. Answers 0; a fault shows as a crash
// or a sanitizer report. The fuzzer and the corpus replay of the test suite both call it.
int FuzzStringTableDocument(const uint8_t* data, size_t size);

} // namespace OV
