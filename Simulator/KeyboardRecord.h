#pragma once

#include "Simulator/KeyboardSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Simulator {

// What the keyboard says of itself and of the host: how an updater is judged.
struct KeyboardRecord {
    KeyboardMode mode = KeyboardMode::Off;
    FirmwareVersion version;
    std::size_t blocks = 0;          // received whole since the last announce
    std::vector<std::uint8_t> image; // those blocks, in order
    bool installed = false;          // a transfer installed the new firmware since the keyboard started
    // How the last transfer stands: "none", "running", "installing" (complete; the restart installs it),
    // "installed", or "not installed: <why>".
    std::string transfer = "none";
    std::vector<std::string> violations; // every breach of the protocol by the host, in order

    // All of it in one line, as a program run writes it to standard error at its exit:
    // "simulated KD25: mode normal, version 1.0.0.6, 3 blocks received, installed, no violations".
    std::string Line() const;
};

// "off", "normal", "awaiting power cycle", "restarting" or "update".
std::string ModeName(KeyboardMode mode);

} // namespace Simulator
