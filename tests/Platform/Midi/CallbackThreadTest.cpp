#include "Platform/Midi/CallbackThread.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace Platform::Midi {
namespace {

TEST(CallbackThreadTest, RunsJobsByDueTimeThenInPostingOrder) {
    std::vector<int> order; // only touched on the thread
    std::promise<void> done;
    {
        CallbackThread thread;
        std::promise<void> release;
        auto released = release.get_future();
        thread.Post([&] { released.wait(); }); // holds the thread until everything is posted
        // The delay outlasts any stall of a loaded machine between the posts, so that due times decide.
        thread.Post([&] { order.push_back(3); }, std::chrono::milliseconds(500));
        thread.Post([&] { order.push_back(1); });
        thread.Post([&] { order.push_back(2); });
        thread.Post([&] { done.set_value(); }, std::chrono::milliseconds(500));
        release.set_value();
        done.get_future().wait();
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace Platform::Midi
