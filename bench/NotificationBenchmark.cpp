// Posting notifications to a centre and draining them to a client, per notification: one thread that posts
// and then drains (the UI thread posting to itself), and one or several producer threads posting while the
// UI thread drains the centres without pause.
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationNames.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <utility>

namespace {

constexpr int kBatch = 64;

class CountingClient : public OV::LNotificationClient {
public:
    void Receive(const OV::RCPtr<OV::LNotificationDistributor>&,
                 const OV::RCPtr<OV::LNotification>&) override {
        ++delivered;
    }
    int64_t delivered = 0;
};

// The "application" centre with one client, recycling on.
class Channel {
public:
    Channel() {
        OV::LNotification::SetPoolingEnabled(true);
        m_client->Subscribe(center, OV::NID_FIRMWARE_UPDATE_PROGRESS, 0);
    }
    ~Channel() {
        while (manager->ProcessAll(false)) {
        }
        m_client = nullptr;
        center = nullptr;
        manager = nullptr;
        OV::LNotificationCenterManager::ReleaseInstance();
        OV::LNotification::SetPoolingEnabled(false);
    }

    // As the program's posters do: each notification goes into the queue with the poster's reference.
    void PostBatch() {
        for (int i = 0; i < kBatch; ++i) {
            OV::RCPtr<OV::LNotification> notification;
            center->Post(
                std::move(OV::LNotification::Create(notification, OV::NID_FIRMWARE_UPDATE_PROGRESS)));
        }
    }

    OV::RCPtr<OV::LNotificationCenterManager> manager = OV::LNotificationCenterManager::GetInstance();
    OV::RCPtr<OV::LNotificationCenter> center = OV::GetApplicationNotificationCenter();

private:
    OV::RCPtr<CountingClient> m_client{new CountingClient()};
};

void PostThenDrain(benchmark::State& state) {
    Channel channel;
    for (auto _ : state) {
        channel.PostBatch();
        channel.manager->ProcessAll(false);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // The goal: under 150 ns for one post and its delivery.
    state.counters["post_and_drain"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBatch),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(PostThenDrain);

// The benchmark's threads are the producers; a UI thread of its own drains until they are done.
Channel* channel = nullptr;
std::atomic<bool> producing{false};
std::thread ui;

void PostWhileDraining(benchmark::State& state) {
    if (state.thread_index() == 0) {
        channel = new Channel();
        producing.store(true);
        ui = std::thread([] {
            while (producing.load())
                channel->manager->ProcessAll(false);
        });
    }
    for (auto _ : state)
        channel->PostBatch();
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (state.thread_index() == 0) {
        producing.store(false);
        ui.join();
        delete channel;
    }
}
BENCHMARK(PostWhileDraining)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

} // namespace
