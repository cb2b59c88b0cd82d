#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OV {

// Where the command line sends the program's diagnostic text: "-DEBUG_CONSOLE" opens the console,
// "-DEBUG_CONSOLE:port[:host]" sets a UDP target.
struct DebugOption {
    enum class Kind { None, Console, Udp };

    Kind kind = Kind::None;
    std::optional<std::string> host; // Udp only; none keeps the stored host
    int32_t port = 0;                // Udp only

    bool operator==(const DebugOption&) const = default;
};

// Reads the option from the UTF-8 command line (case-sensitive, anywhere in the line). The port is read as
// atoi reads it (blanks, a sign, digits), saturating at the int32 limits; a port of one character or none
// sets nothing.
DebugOption ParseDebugOption(std::string_view commandLine);

// Opens the console or sets the UDP target as the option says.
void ApplyDebugOption(const DebugOption& option);

} // namespace OV
