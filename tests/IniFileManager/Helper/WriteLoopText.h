#pragma once

#include <cstdint>
#include <string>

// The text that the writing helper stores in its round: long enough that a write takes a while, and different
// in every round, so that a torn or mixed value would show.
inline std::string WriteLoopText(int32_t round) {
    std::string text;
    while (text.size() < 4000)
        text += "round " + std::to_string(round) + "\n";
    return text;
}
