#include "OVFramework/Threads/SystemEvent.h"
#include "OVFramework/Threads/WaitResult.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/FailingAllocation/FailingAllocation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV {
namespace {

struct FailedRegistration {
    uint32_t events;
    uint32_t failingAllocation; // counted from the start of the wait
};

class SystemEventRegistrationTest : public testing::TestWithParam<FailedRegistration> {};

// Memory running out while a wait registers with its events must neither end the wait with an error nor
// leave the waiter in an event's list, where a later Set would wake an object that no longer exists.
TEST_P(SystemEventRegistrationTest, WaitEndsCleanlyAndLeavesNothingRegistered) {
    std::vector<std::unique_ptr<SystemEvent>> owned;
    std::vector<SystemEvent*> events;
    for (uint32_t index = 0; index < GetParam().events; ++index) {
        owned.push_back(std::make_unique<SystemEvent>(true));
        events.push_back(owned.back().get());
    }
    std::optional<uint32_t> answer;
    {
        TestSupport::FailingAllocation failing(GetParam().failingAllocation);
        EXPECT_NO_THROW(answer = SystemEvent::WaitAny(events, 1));
    }
    EXPECT_FALSE(answer.has_value());

    // Every event still serves a new wait; none wakes the earlier waiter.
    for (uint32_t index = 0; index < GetParam().events; ++index) {
        const auto patience = static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(TestSupport::kPatience).count());
        auto waiting = std::async(std::launch::async,
                                  [&events, patience] { return SystemEvent::WaitAny(events, patience); });
        events[index]->Set();
        EXPECT_EQ(waiting.get(), index);
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, SystemEventRegistrationTest,
                         testing::Values(FailedRegistration{1, 1}, FailedRegistration{2, 1},
                                         FailedRegistration{2, 2}, FailedRegistration{3, 1},
                                         FailedRegistration{3, 2}, FailedRegistration{3, 3}),
                         [](const auto& info) {
                             return std::to_string(info.param.events) + "EventsAllocation" +
                                    std::to_string(info.param.failingAllocation);
                         });

} // namespace
} // namespace OV
