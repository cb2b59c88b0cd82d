/*
 * Writes each seed to its own file in a folder that must already exist and stops at the first
 * failed write; exit code 2 means wrong usage, 1 a failed write.
 */
#include "fuzz/FontNameSeeds.h"

#include <fstream>
#include <iostream>

// Writes the name-table fuzzer's seeds into the folder given.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: font_name_seeds <folder>\n";
        return 2;
    }
    for (const auto& [name, bytes] : OV::FontNameSeeds()) {
        std::ofstream file(std::string(argv[1]) + "/" + name, std::ios::binary);
        if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::cerr << "font_name_seeds: cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
