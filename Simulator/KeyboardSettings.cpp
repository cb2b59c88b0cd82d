#include "Simulator/KeyboardSettings.h"

#include "Simulator/ImageFile.h"

#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>

namespace Simulator {

namespace {

// A whole text as one number of at most `most`, in base `base`; throws a message that the caller completes.
unsigned Number(std::string_view text, unsigned most, int base = 10) {
    unsigned number = 0;
    auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    // from_chars stops at the first character that is no digit, so the test of stop is what
    // refuses "12x". It accepts no plus sign or leading space, and reports a number too large for
    // unsigned as an error. The message gives the limit in decimal even for base 16.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || number > most)
        throw std::invalid_argument("\"" + std::string(text) + "\" is no number from 0 to " +
                                    std::to_string(most));
    return number;
}

bool Switch(std::string_view text) {
    // Only 0 and 1 pass; an empty value or "true" throws.
    return Number(text, 1) == 1;
}

std::chrono::milliseconds Milliseconds(std::string_view text) {
    // The limit is one hour.
    return std::chrono::milliseconds(Number(text, 3600000));
}

int Block(std::string_view text) {
    // The limit also keeps the cast to int in range. Blocks count from 0, so 0 selects the first
    // one.
    return static_cast<int>(Number(text, 1000000));
}

using Option = std::function<void(KeyboardSettings&, std::string_view value)>;

const std::map<std::string, Option, std::less<>>& Options() {
    // Built once, on first use. std::less<> lets SetOption search with a string_view without
    // making a string of it.
    static const std::map<std::string, Option, std::less<>> options{
        {"expect",
         [](auto& s, auto v) {
             // The file is read while the setting is parsed, so a bad path fails here and not
             // during a transfer. A path cannot contain a comma, since Parse splits there first.
             s.expectedImage = ReadImageFile(std::string(v));
         }},
        {"normalPort",
         [](auto& s, auto v) {
             s.normalPort = v;
         }},
        {"updatePort",
         [](auto& s, auto v) {
             s.updatePort = v;
         }},
        {"identityDevice",
         [](auto& s, auto v) {
             // Read as hexadecimal, so "10" means 16. The limit 7F is the largest value a MIDI
             // data byte can hold.
             s.identityDevice = static_cast<std::uint8_t>(Number(v, 0x7F, 16));
         }},
        {"replyDelay",
         [](auto& s, auto v) {
             s.timings.replyDelay = Milliseconds(v);
         }},
        {"restartDelay",
         [](auto& s, auto v) {
             s.timings.restartDelay = Milliseconds(v);
         }},
        {"quietTime",
         [](auto& s, auto v) {
             s.timings.quietTime = Milliseconds(v);
         }},
        {"noIdentityReply",
         [](auto& s, auto v) {
             s.faults.noIdentityReply = Switch(v);
         }},
        {"identityReplyDelay",
         [](auto& s, auto v) {
             s.faults.identityReplyDelay = Milliseconds(v);
         }},
        {"shortIdentityReply",
         [](auto& s, auto v) {
             s.faults.shortIdentityReply = Switch(v);
         }},
        {"identityReplyCut",
         [](auto& s, auto v) {
             s.faults.identityReplyCut = Switch(v);
         }},
        {"noEnteredReply",
         [](auto& s, auto v) {
             s.faults.noEnteredReply = Switch(v);
         }},
        {"noAnnounceAck",
         [](auto& s, auto v) {
             s.faults.noAnnounceAck = Switch(v);
         }},
        {"noAckAfterBlock",
         [](auto& s, auto v) {
             s.faults.noAckAfterBlock = Block(v);
         }},
        {"earlyAckInBlock",
         [](auto& s, auto v) {
             s.faults.earlyAckInBlock = Block(v);
         }},
        {"abortAfterBlock",
         [](auto& s, auto v) {
             s.faults.abortAfterBlock = Block(v);
         }},
        {"abortDuringBlock",
         [](auto& s, auto v) {
             s.faults.abortDuringBlock = Block(v);
         }},
        {"vanishAfterBlock",
         [](auto& s, auto v) {
             s.faults.vanishAfterBlock = Block(v);
         }},
        {"vanishDuringBlock",
         [](auto& s, auto v) {
             s.faults.vanishDuringBlock = Block(v);
         }},
        {"malformedAck",
         [](auto& s, auto v) {
             s.faults.malformedAck = Switch(v);
         }},
        {"ackCode",
         [](auto& s, auto v) {
             // Compared as text before the conversion, so "1a" and "040" are refused although
             // Number would take them.
             if (v != "40" && v != "1A")
                 throw std::invalid_argument("the acknowledgement code must be 40 or 1A");
             s.faults.ackCode = static_cast<std::uint8_t>(Number(v, 0x7F, 16));
         }},
        {"longMessageBeforeReplies",
         [](auto& s, auto v) {
             s.faults.longMessageBeforeReplies = Switch(v);
         }},
    };
    return options;
}

void SetOption(KeyboardSettings& settings, std::string_view option) {
    // Only the first equals sign separates; "expect=a=b.txt" has the value "a=b.txt".
    auto equals = option.find('=');
    if (equals == std::string_view::npos)
        throw std::invalid_argument("\"" + std::string(option) + "\" is no <name>=<value>");
    auto name = option.substr(0, equals);
    auto found = Options().find(name);
    if (found == Options().end())
        throw std::invalid_argument("\"" + std::string(name) + "\" is no setting of the keyboard");
    try {
        found->second(settings, option.substr(equals + 1));
    } catch (const std::invalid_argument& error) {
        // Thrown anew to put the option's name in front, because the converters know only the
        // value.
        throw std::invalid_argument(std::string(name) + ": " + error.what());
    }
}

} // namespace

FirmwareVersion FirmwareVersion::Parse(std::string_view text) {
    FirmwareVersion version;
    const char* next = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < version.numbers.size(); ++i) {
        // The test for the end comes before the read, and the increment steps over the dot. "1.0"
        // runs out at the third number and is refused here.
        if (i > 0 && (next == end || *next++ != '.'))
            throw std::invalid_argument("firmware version \"" + std::string(text) + "\" is not four numbers");
        unsigned number = 0;
        auto [stop, error] = std::from_chars(next, end, number);
        // An empty part, as in "1..0.6", gives an error from from_chars and so the same message as
        // a number above 127. The numbers travel as single bytes of the identity reply, where 127
        // is the most a MIDI data byte holds.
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
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += '.';
        // Appending the element itself would add a character with that code instead of its digits.
        text += std::to_string(numbers[i]);
    }
    return text;
}

KeyboardSettings KeyboardSettings::Parse(std::string_view text) {
    KeyboardSettings settings;
    auto comma = text.find(',');
    std::string_view head = text.substr(0, comma);
    auto colon = head.find(':');
    std::string_view mode = head.substr(0, colon);
    if (mode == "normal") {
        settings.mode = KeyboardMode::Normal;
    } else if (mode == "manual") {
        settings.mode = KeyboardMode::Normal;
        // The keyboard starts just as in normal mode. The difference shows when it is told to
        // enter update mode: it then waits for a power cycle instead of restarting by itself.
        settings.manualRestart = true;
    } else if (mode == "update") {
        settings.mode = KeyboardMode::Update;
    } else if (mode == "off") {
        settings.mode = KeyboardMode::Off;
    } else {
        throw std::invalid_argument("simulated keyboard \"" + std::string(text) +
                                    "\": the mode must be normal, manual, update or off");
    }
    try {
        if (colon != std::string_view::npos)
            settings.version = FirmwareVersion::Parse(head.substr(colon + 1));
        while (comma != std::string_view::npos) {
            auto next = text.find(',', comma + 1);
            // With commas at 6 and 22 the option starts at 7 and is 22 - 6 - 1 = 15 characters
            // long. A trailing comma yields an empty option, which SetOption refuses.
            SetOption(settings,
                      text.substr(comma + 1, next == std::string_view::npos ? next : next - comma - 1));
            comma = next;
        }
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument("simulated keyboard \"" + std::string(text) + "\": " + error.what());
    }
    return settings;
}

} // namespace Simulator
