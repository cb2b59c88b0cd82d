#include "Simulator/KeyboardSettings.h"

#include <charconv>
#include <stdexcept>

namespace Simulator {

FirmwareVersion FirmwareVersion::Parse(std::string_view text) {
    FirmwareVersion version;
    const char* next = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < version.numbers.size(); ++i) {
        if (i > 0 && (next == end || *next++ != '.'))
            throw std::invalid_argument("firmware version \"" + std::string(text) + "\" is not four numbers");
        unsigned number = 0;
        auto [stop, error] = std::from_chars(next, end, number);
        if (error != std::errc() || number > 127)
            throw std::invalid_argument("firmware version \"" + std::string(text) +
                                        "\" needs numbers from 0 to 127");
        version.numbers[i] = static_cast<std::uint8_t>(number);
        next = stop;
    }
    if (next != end)
        throw std::invalid_argument("firmware version \"" + std::string(text) +
                                    "\" has more than four numbers");
    return version;
}

std::string FirmwareVersion::ToString() const {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        text += (i > 0 ? "." : "") + std::to_string(numbers[i]);
    return text;
}

KeyboardSettings KeyboardSettings::Parse(std::string_view text) {
    KeyboardSettings settings;
    auto colon = text.find(':');
    std::string_view mode = text.substr(0, colon);
    if (mode == "normal") {
        settings.mode = KeyboardMode::Normal;
    } else if (mode == "manual") {
        settings.mode = KeyboardMode::Normal;
        settings.manualRestart = true;
    } else if (mode == "update") {
        settings.mode = KeyboardMode::Update;
    } else if (mode == "off") {
        settings.mode = KeyboardMode::Off;
    } else {
        throw std::invalid_argument("simulated keyboard \"" + std::string(text) +
                                    "\": the mode must be normal, manual, update or off");
    }
    if (colon == std::string_view::npos)
        return settings;
    try {
        settings.version = FirmwareVersion::Parse(text.substr(colon + 1));
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument("simulated keyboard \"" + std::string(text) + "\": " + error.what());
    }
    return settings;
}

} // namespace Simulator
