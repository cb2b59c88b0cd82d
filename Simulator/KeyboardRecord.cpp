/*
 * Turns a keyboard's mode and its collected results into plain text, changing nothing in the
 * record itself.
 */
#include "Simulator/KeyboardRecord.h"

namespace Simulator {

std::string ModeName(KeyboardMode mode) {
    switch (mode) {
    case KeyboardMode::Off:
        return "off";
    case KeyboardMode::Normal:
        return "normal";
    case KeyboardMode::AwaitingPowerCycle:
        return "awaiting power cycle";
    case KeyboardMode::Restarting:
        return "restarting";
    case KeyboardMode::Update:
        return "update";
    }
    // Reached only by a value that none of the cases lists.
    return "unknown";
}

std::string KeyboardRecord::Line() const {
    std::string line = "simulated KD25: mode " + ModeName(mode) + ", version " + version.ToString() + ", " +
                       std::to_string(blocks) + (blocks == 1 ? " block" : " blocks") + " received, " +
                       (installed ? "installed" : "not installed") + ", transfer " + transfer + ", ";
    if (violations.empty())
        return line + "no violations";
    // Only a count of exactly 1 takes the singular. Two entries a and b give "2 violations: a; b",
    // in the order they were recorded.
    line += std::to_string(violations.size()) + (violations.size() == 1 ? " violation: " : " violations: ");
    for (std::size_t i = 0; i < violations.size(); ++i)
        line += (i > 0 ? "; " : "") + violations[i];
    return line;
}

} // namespace Simulator
