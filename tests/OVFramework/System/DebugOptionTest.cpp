/*
 * Runs ParseDebugOption over whole command lines and compares the kind, host and port it returns
 * with the expected ones. The cases cover a missing option, the plain console form, and the form
 * with a port and an optional host.
 */
#include "OVFramework/System/DebugOption.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using OV::DebugOption;
using Kind = OV::DebugOption::Kind;

struct DebugOptionCase {
    const char* commandLine;
    DebugOption expected;
};

const DebugOption kNone{};
const DebugOption kConsole{Kind::Console, std::nullopt, 0};

// A host left out stays unset, which is not equal to an empty string: a colon with nothing after
// it must give this too.
DebugOption Udp(int32_t port, std::optional<std::string> host = std::nullopt) {
    return {Kind::Udp, std::move(host), port};
}

TEST(DebugOptionTest, ReadsTheOptionAsTheCommandLineGivesIt) {
    // Case matters, so the lower-case spelling gives no option. An empty port gives none either,
    // but letters read as 0 and still select Udp, and +4000x is read up to the x as 4000.
    const DebugOptionCase cases[] = {
        {"/opt/flashwell/flashwell", kNone},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE", kConsole},
        {"/opt/flashwell/flashwell -debug_console", kNone},
        {"/opt/flashwell/flashwell -debug_console:5000", kNone},
        {"/opt/flashwell/flashwell -SILENT -DEBUG_CONSOLE -START_UPDATE_AUTOMATICALLY", kConsole},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5000", Udp(5000)},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5000:myhost", Udp(5000, "myhost")},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5:h", kNone},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:", kNone},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5000 -SILENT", Udp(5000)},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5000:myhost -SILENT", Udp(5000, "myhost")},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5000:", Udp(5000)},
        // The first colon ends the port even past the blank; the host then stays unset.
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:5000 -X:y", Udp(5000)},
        // The port is read as atoi reads it, held at the int32 limits, so the debug output refuses it.
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:99999999999", Udp(std::numeric_limits<int32_t>::max())},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:-99999999999", Udp(std::numeric_limits<int32_t>::min())},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:abc", Udp(0)},
        {"/opt/flashwell/flashwell -DEBUG_CONSOLE:+4000x:host", Udp(4000, "host")},
    };
    for (const DebugOptionCase& testCase : cases) {
        // All cases share the expectations below, so the trace tells which command line failed.
        SCOPED_TRACE(testCase.commandLine);
        const DebugOption option = OV::ParseDebugOption(testCase.commandLine);
        EXPECT_EQ(option.kind, testCase.expected.kind);
        EXPECT_EQ(option.host, testCase.expected.host);
        EXPECT_EQ(option.port, testCase.expected.port);
    }
}

} // namespace
