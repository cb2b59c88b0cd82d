/*
 * Reads the debug output choice from a command line and puts it into effect. ParseDebugOption only
 * searches the text and returns a kind, a port and an optional host; ApplyDebugOption then hands
 * these to DebugOutput, so parsing alone changes nothing. The option is found anywhere in the
 * line, and its case must match.
 */
#include "OVFramework/System/DebugOption.h"

#include "OVFramework/System/DebugOutput.h"

#include <limits>

namespace OV {

namespace {

constexpr std::string_view kConsole = "-DEBUG_CONSOLE";
constexpr std::string_view kUdp = "-DEBUG_CONSOLE:";

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number atoi reads at the start of text, held at the int32 limits instead of overflowing.
int32_t ReadSaturatedInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsAsciiSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                   : int64_t{std::numeric_limits<int32_t>::max()};
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Clamping after each digit keeps the value small enough for the next multiplication,
        // however many digits follow. 99999999999 gives 2147483647, and with a minus sign
        // -2147483648.
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

} // namespace

DebugOption ParseDebugOption(std::string_view commandLine) {
    if (commandLine.find(kConsole) == std::string_view::npos)
        return {};
    const size_t option = commandLine.find(kUdp);
    if (option == std::string_view::npos)
        return {DebugOption::Kind::Console, std::nullopt, 0};
    const size_t start = option + kUdp.size();
    const size_t end = std::min(commandLine.find(' ', start), commandLine.size());
    // The first colon after the port ends it, even one past the blank (the port then stops at the blank).
    size_t colon = commandLine.find(':', start);
    if (colon == std::string_view::npos)
        colon = end;
    if (colon - start < 2)
        return {};
    DebugOption udp{DebugOption::Kind::Udp, std::nullopt,
                    ReadSaturatedInt(commandLine.substr(start, colon - start))};
    // "-DEBUG_CONSOLE:5000:box" gives port 5000 and host "box". Without a second colon, or with
    // one past the blank, the test fails and the host stays unset, which ApplyDebugOption passes
    // on as null.
    if (colon + 1 < end)
        udp.host = std::string(commandLine.substr(colon + 1, end - colon - 1));
    return udp;
}

void ApplyDebugOption(const DebugOption& option) {
    switch (option.kind) {
    case DebugOption::Kind::Console:
        DebugOutput::OpenConsole();
        break;
    case DebugOption::Kind::Udp:
        DebugOutput::SetUdpTarget(option.host ? option.host->c_str() : nullptr, option.port);
        break;
    case DebugOption::Kind::None:
        break;
    }
}

} // namespace OV
