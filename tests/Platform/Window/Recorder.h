#pragma once

#include "Platform/Window/MessageLoop.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Platform::Window {

// A window's handler that keeps every message it gets, and may act on each.
struct Recorder final : MessageHandler {
    std::vector<Message> messages;
    std::function<void(const Message&)> then;

    void OnMessage(const Message& message) override {
        messages.push_back(message);
        if (then)
            then(message);
    }
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const Message& message : messages)
            ids.push_back(message.id);
        return ids;
    }
    bool Got(uint32_t id) const {
        return std::any_of(messages.begin(), messages.end(), [&](const Message& m) { return m.id == id; });
    }
};

} // namespace Platform::Window
