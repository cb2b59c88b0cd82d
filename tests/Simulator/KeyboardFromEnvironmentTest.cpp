#include "Simulator/KeyboardFromEnvironment.h"

#include "Platform/Midi/SystemDriver.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Simulator {
namespace {

// The system driver is chosen once per process, so one test walks through the choice.
TEST(KeyboardFromEnvironmentTest, TheSimulatedDriverCarriesTheConfiguredKeyboard) {
    InstallKeyboardFromEnvironment();
    setenv("FLASHWELL_MIDI", "wireless", 1);
    EXPECT_THROW(Platform::Midi::SystemDriver(), std::invalid_argument);

    setenv("FLASHWELL_MIDI", "simulated", 1);
    setenv("FLASHWELL_SIM_KEYBOARD", "update:1.0.0.5", 1);
    auto& driver = Platform::Midi::SystemDriver();
    ASSERT_EQ(driver.InputCount(), 1u);
    std::string name;
    EXPECT_EQ(driver.InputName(0, name), Platform::Midi::Status::Ok);
    EXPECT_EQ(name, "KDSeries Updater");
    EXPECT_EQ(&Platform::Midi::SystemDriver(), &driver);
}

} // namespace
} // namespace Simulator
