#pragma once

#include <cstddef>
#include <cstdint>

namespace OV {

// Reads the bytes as a font file's name tables, as the font renderer reads every file of the fonts folder,
// and checks what it found: every face names a family or a subfamily, its index within the file's fonts.
// Answers 0; a fault shows as a crash or a sanitizer report. The fuzzer and the corpus replay of the test
// suite both call it.
int FuzzFontNameTable(const uint8_t* data, size_t size);

} // namespace OV
