#include "Simulator/SimulatedKeyboard.h"

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"

namespace Simulator {

SimulatedKeyboard::SimulatedKeyboard(Platform::Midi::DeviceHost& host, KeyboardSettings settings)
    : m_host(host), m_timings(settings.timings), m_model(settings) {
    std::lock_guard lock(m_mutex);
    PresentDevice();
}

SimulatedKeyboard::~SimulatedKeyboard() {
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    auto device = std::move(m_device);
    lock.unlock();
    device.reset(); // waits for a receiver in progress, which only posts to our thread
}

void SimulatedKeyboard::PresentDevice() {
    const char* name = nullptr;
    switch (m_model.Mode()) {
    case KeyboardMode::Normal:
    case KeyboardMode::AwaitingPowerCycle:
        name = KeyboardMessages::kNormalModePort;
        break;
    case KeyboardMode::Update:
        name = KeyboardMessages::kUpdateModePort;
        break;
    default:
        m_device.reset();
        return;
    }
    m_device = m_host.Present(name, [this](Bytes message) {
        auto at = KeyboardModel::Clock::now();
        m_thread.Post([this, message = std::move(message), at] { Handle(message, at); });
    });
}

KeyboardMode SimulatedKeyboard::Mode() const {
    std::lock_guard lock(m_mutex);
    return m_model.Mode();
}

FirmwareVersion SimulatedKeyboard::Version() const {
    std::lock_guard lock(m_mutex);
    return m_model.Version();
}

bool SimulatedKeyboard::WaitForMode(KeyboardMode mode, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_modeChanged.wait_for(lock, timeout, [&] { return m_model.Mode() == mode; });
}

void SimulatedKeyboard::PowerCycle() {
    m_thread.Post([this] {
        std::lock_guard lock(m_mutex);
        m_model.PowerCycle();
        if (m_model.Mode() == KeyboardMode::Restarting)
            RestartAfter({});
    });
}

std::vector<SimulatedKeyboard::Bytes> SimulatedKeyboard::Received() const {
    std::lock_guard lock(m_mutex);
    return m_model.Received();
}

std::vector<std::string> SimulatedKeyboard::Violations() const {
    std::lock_guard lock(m_mutex);
    return m_model.Violations();
}

SimulatedKeyboard::Bytes SimulatedKeyboard::Image() const {
    std::lock_guard lock(m_mutex);
    return m_model.Image();
}

std::size_t SimulatedKeyboard::Blocks() const {
    std::lock_guard lock(m_mutex);
    return m_model.Blocks();
}

void SimulatedKeyboard::Handle(const Bytes& message, KeyboardModel::Clock::time_point at) {
    std::lock_guard lock(m_mutex);
    KeyboardMode before = m_model.Mode();
    auto replies = m_model.Receive(message, at);
    std::chrono::milliseconds lastReply{0};
    for (auto& reply : replies) {
        lastReply = std::max(lastReply, reply.delay);
        m_thread.Post(
            [this, bytes = std::move(reply.bytes)] {
                std::lock_guard lock(m_mutex);
                if (m_device)
                    m_device->Send(bytes);
                m_model.ReplySent(bytes);
            },
            reply.delay);
    }
    if (m_model.Mode() != before) {
        m_modeChanged.notify_all();
        if (m_model.Mode() == KeyboardMode::Restarting)
            RestartAfter(lastReply);
        return;
    }
    if (m_model.Mode() == KeyboardMode::Update && m_model.EndsByQuietTime() && m_model.Blocks() > 0) {
        auto chunks = m_model.Chunks();
        m_thread.Post(
            [this, chunks] {
                std::lock_guard lock(m_mutex);
                m_model.QuietTimeElapsed(chunks);
                if (m_model.Mode() == KeyboardMode::Restarting)
                    RestartAfter({});
            },
            m_timings.quietTime);
    }
}

void SimulatedKeyboard::RestartAfter(std::chrono::milliseconds delay) {
    m_modeChanged.notify_all();
    // The device goes once the last reply has left, and comes back under its new name later.
    m_thread.Post(
        [this] {
            std::lock_guard lock(m_mutex);
            m_device.reset();
        },
        delay);
    m_thread.Post(
        [this] {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            m_model.RestartDone();
            PresentDevice();
            m_modeChanged.notify_all();
        },
        delay + m_timings.restartDelay);
}

} // namespace Simulator
