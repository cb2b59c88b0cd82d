/*
 * Checks that without a sequencer on the machine the ALSA driver can still be created and lists
 * nothing, that opening index 0 reports a bad index, and that creating a device host gives null
 * instead of failing.
 */
#include "Platform/Midi/Alsa/AlsaDevices.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Platform::Midi {
namespace {

TEST(AlsaDriverTest, WithoutASequencerThereAreNoDevices) {
    if (std::filesystem::exists("/dev/snd/seq"))
        GTEST_SKIP() << "this machine has a sequencer; the ALSA tests run in the virtual machine";
    const std::unique_ptr<Driver> driver = CreateAlsaDriver();
    EXPECT_EQ(driver->InputCount(), 0u);
    EXPECT_EQ(driver->OutputCount(), 0u);
    EXPECT_EQ(CreateAlsaDeviceHost("Test"), nullptr);
    std::shared_ptr<Input> input;
    std::shared_ptr<Output> output;
    EXPECT_EQ(driver->OpenInput(0, nullptr, 0, input), Status::BadDeviceIndex);
    EXPECT_EQ(driver->OpenOutput(0, nullptr, 0, output), Status::BadDeviceIndex);
}

} // namespace
} // namespace Platform::Midi
