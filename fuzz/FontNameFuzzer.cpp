/*
 * Hands each libFuzzer input unchanged to the font name-table check.
 */
#include "fuzz/FontNameTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return OV::FuzzFontNameTable(data, size);
}
