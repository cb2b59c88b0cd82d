/*
 * Turns a service's captured-MIDI notifications into a queue that a test can read one message at a
 * time. Receive copies each matching notification into a plain struct and queues it under the
 * mutex; Next blocks on the condition variable and takes messages out in arrival order. Create
 * joins the two by subscribing the new client.
 */
#pragma once

#include "OVFramework/Midi/MidiCaptureNotificationData.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "tests/Support/Deadline/Deadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace OV {

// One "NID_MIDI_DATA_CAPTURED" as a client saw it.
struct CapturedMessage {
    std::vector<uint8_t> bytes;
    std::u16string port;
    uint32_t timeStamp = 0;
    std::thread::id thread;
};

// A client of a MIDI service that keeps what it is handed, on the service's worker, for the test thread.
class LCapturedMessages : public LNotificationClient {
public:
    // Runs on the worker after a message is kept.
    using Action =
        std::function<void(LCapturedMessages& self, const RCPtr<LNotificationDistributor>& sender)>;

    static RCPtr<LCapturedMessages> Create(const RCPtr<LNotificationDistributor>& service,
                                           Action action = {}) {
        RCPtr<LCapturedMessages> client(new LCapturedMessages(std::move(action)));
        // The action is set and an RCPtr owns the client by now, so a notification arriving at
        // once on another thread finds a complete object.
        client->Subscribe(service, u"NID_MIDI_DATA_CAPTURED", 0);
        return client;
    }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override {
        const auto data = DynamicRCPtrCast<LMidiCaptureNotificationData>(notification->GetData());
        if (notification->GetID() != NID_MIDI_DATA_CAPTURED || !data)
            return;
        CapturedMessage message;
        const auto* bytes = reinterpret_cast<const uint8_t*>(data->GetBytes().GetData());
        // Copies the range, so the kept message does not depend on the notification's lifetime.
        message.bytes.assign(bytes, bytes + data->GetBytes().GetCount());
        message.port = std::u16string(data->GetPortName().GetView());
        message.timeStamp = data->GetTimeStamp();
        message.thread = std::this_thread::get_id();
        {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(std::move(message));
            m_arrived.notify_all();
        }
        // Runs after the lock is released: an action that calls Next would otherwise deadlock on
        // the non-recursive mutex. The test thread may already have taken the message by then.
        if (m_action)
            m_action(*this, sender);
    }

    // The next message, or nothing once the tests' patience ran out.
    std::optional<CapturedMessage> Next() {
        std::unique_lock lock(m_mutex);
        // The predicate catches a message queued before the wait began and ignores spurious
        // wakeups.
        if (!m_arrived.wait_for(lock, TestSupport::kPatience, [&] { return !m_messages.empty(); }))
            return std::nullopt;
        CapturedMessage message = std::move(m_messages.front());
        m_messages.pop_front();
        return message;
    }

    // Consumes the whole message, so its port, time stamp and thread are lost. A message of zero
    // bytes gives an empty vector, a timeout gives nullopt.
    std::optional<std::vector<uint8_t>> NextBytes() {
        auto message = Next();
        return message ? std::optional(message->bytes) : std::nullopt;
    }

private:
    explicit LCapturedMessages(Action action) : m_action(std::move(action)) {}

    Action m_action;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<CapturedMessage> m_messages;
};

} // namespace OV
