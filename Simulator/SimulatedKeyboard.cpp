/*
 * Joins a keyboard model, which decides modes and replies, to a MIDI host and a callback thread. A
 * message goes from the host through Receive into the model under m_mutex; replies without delay
 * go out at once, later ones and restarts are posted to m_thread. Code that changes the mode takes
 * the old one first and passes it to AfterModeChange, which wakes waiters and starts a restart. A
 * restart runs in two posted steps, withdrawing the device and then presenting it again in
 * ComeBack.
 */
#include "Simulator/SimulatedKeyboard.h"

namespace Simulator {

SimulatedKeyboard::SimulatedKeyboard(Platform::Midi::DeviceHost& host, KeyboardSettings settings)
    : m_host(host), m_settings(settings), m_model(settings) {
    // A message can arrive before m_device is stored; Receive then posts even a reply without
    // delay, as there is no device to send it on yet.
    auto device = PresentDevice(m_settings.mode);
    std::lock_guard lock(m_mutex);
    m_device = std::move(device);
}

SimulatedKeyboard::~SimulatedKeyboard() {
    // The flag makes a late Receive or ComeBack give up. The device is taken out under the lock
    // but destroyed after it is released, because a receiver in progress may be waiting for
    // m_mutex and would never finish.
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    auto device = std::move(m_device);
    lock.unlock();
    device.reset(); // waits for a receiver in progress
}

std::unique_ptr<Platform::Midi::VirtualDevice> SimulatedKeyboard::PresentDevice(KeyboardMode mode) {
    auto receiver = [this](Bytes message) {
        Receive(message);
    };
    switch (mode) {
    case KeyboardMode::Normal:
    case KeyboardMode::AwaitingPowerCycle:
        return m_host.Present(m_settings.normalPort, receiver);
    case KeyboardMode::Update:
        return m_host.Present(m_settings.updatePort, receiver);
    case KeyboardMode::Off:
    case KeyboardMode::Restarting:
        break;
    }
    return nullptr;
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
    // The model changes mode before the new device is stored, so the mode alone is not enough. On
    // a timeout the answer is false.
    return m_modeChanged.wait_for(lock, timeout, [&] { return m_model.Mode() == mode && !m_presenting; });
}

void SimulatedKeyboard::PowerCycle() {
    m_thread.Post([this] {
        std::lock_guard lock(m_mutex);
        KeyboardMode before = m_model.Mode();
        m_model.PowerCycle();
        AfterModeChange(before, {});
    });
}

// Runs on the caller's thread, so the verdict is in the record when this returns, unlike
// PowerCycle, which is posted.
void SimulatedKeyboard::JudgeTransfer() {
    std::lock_guard lock(m_mutex);
    KeyboardMode before = m_model.Mode();
    m_model.JudgeNow();
    AfterModeChange(before, {});
}

KeyboardRecord SimulatedKeyboard::Record() const {
    std::lock_guard lock(m_mutex);
    return m_model.Record();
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

void SimulatedKeyboard::Receive(const Bytes& message) {
    // Taken before the lock, so that waiting for m_mutex does not count towards the gap between
    // chunks.
    auto at = KeyboardModel::Clock::now();
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return;
    KeyboardMode before = m_model.Mode();
    std::uint64_t chunksBefore = m_model.Chunks();
    auto replies = m_model.Receive(message, at);
    std::chrono::milliseconds lastReply{0};
    for (auto& reply : replies) {
        // The longest delay decides when a restart may withdraw the device: replies after 1 ms and
        // 5 ms give 5 ms.
        lastReply = std::max(lastReply, reply.delay);
        if (reply.delay.count() == 0 && m_device) {
            // Read before Send, so the time spent inside it does not make the reply look later.
            const auto sentAt = KeyboardModel::Clock::now();
            m_device->Send(reply.bytes);
            m_model.ReplySent(reply, sentAt);
        } else {
            auto delay = reply.delay;
            m_thread.Post([this, reply = std::move(reply)] { SendReply(reply); }, delay);
        }
    }
    if (m_model.Mode() == KeyboardMode::Off && m_device) {
        // Pulled like a cable: on a host that allows it, before the sender hears the message was delivered.
        std::shared_ptr<Platform::Midi::VirtualDevice> device = std::move(m_device);
        if (m_host.ReceiverMayWithdraw())
            device.reset();
        else
            m_thread.Post([device]() mutable { device.reset(); });
    }
    AfterModeChange(before, lastReply);
    // Only a message that added a chunk sets a check, and none is set while one is pending; that
    // one finds the newer chunk time itself.
    if (m_model.TransferRunning() && m_model.Chunks() != chunksBefore && !m_quietCheckDue)
        CheckQuietTimeAfter(m_settings.timings.quietTime);
}

void SimulatedKeyboard::CheckQuietTimeAfter(std::chrono::milliseconds delay) {
    m_quietCheckDue = true;
    m_thread.Post(
        [this] {
            std::lock_guard lock(m_mutex);
            m_quietCheckDue = false;
            // A transfer begun again with no chunk yet is not quiet: its first chunk sets the check.
            const auto lastChunkAt = m_model.LastChunkAt();
            if (!m_model.TransferRunning() || !lastChunkAt)
                return;
            // Chunks came meanwhile: the quiet time counts from the last of them.
            const auto quietUntil = *lastChunkAt + m_settings.timings.quietTime;
            const auto now = KeyboardModel::Clock::now();
            if (now < quietUntil) {
                // With a quiet time of 500 ms, a check set at 0 and a last chunk at 300, the check
                // runs at 500 and waits 300 more. Rounding up keeps a remainder of 0.4 ms from
                // becoming a delay of zero that wakes too early.
                CheckQuietTimeAfter(std::chrono::ceil<std::chrono::milliseconds>(quietUntil - now));
                return;
            }
            KeyboardMode before = m_model.Mode();
            m_model.QuietTimeElapsed(m_model.Epoch(), m_model.Chunks());
            AfterModeChange(before, {});
        },
        delay);
}

// Looks for the device when the reply is due, not when it was queued, so a reply that outlives a
// withdrawal is dropped and not recorded as sent.
void SimulatedKeyboard::SendReply(const KeyboardModel::Reply& reply) {
    std::lock_guard lock(m_mutex);
    if (!m_device)
        return; // gone: it never leaves
    const auto sentAt = KeyboardModel::Clock::now();
    m_device->Send(reply.bytes);
    m_model.ReplySent(reply, sentAt);
}

void SimulatedKeyboard::AfterModeChange(KeyboardMode before, std::chrono::milliseconds lastReply) {
    if (m_model.Mode() == before)
        return;
    m_modeChanged.notify_all();
    if (m_model.Mode() == KeyboardMode::Restarting)
        RestartAfter(lastReply);
}

void SimulatedKeyboard::RestartAfter(std::chrono::milliseconds delay) {
    // The device goes once the last reply has left, and comes back under its new name later.
    m_thread.Post(
        [this, epoch = m_model.Epoch()] {
            std::unique_lock lock(m_mutex);
            auto device = std::move(m_device);
            lock.unlock();
            device.reset();
            // The absence counts from here, however late this ran.
            m_thread.Post([this, epoch] { ComeBack(epoch); }, m_settings.timings.restartDelay);
        },
        delay);
}

void SimulatedKeyboard::ComeBack(std::uint64_t epoch) {
    std::unique_lock lock(m_mutex);
    if (m_stopping || !m_model.RestartDone(epoch))
        return;
    // Presenting needs the lock released, and this flag holds WaitForMode back meanwhile.
    m_presenting = true;
    KeyboardMode mode = m_model.Mode();
    lock.unlock();
    auto device = PresentDevice(mode);
    lock.lock();
    m_presenting = false;
    // The destructor may have run its first part while the lock was free. Storing the device now
    // would leave it behind after m_device was emptied.
    if (m_stopping) {
        // Unlocked by hand because device, declared after lock, would otherwise be destroyed
        // first, with m_mutex still held.
        lock.unlock();
        return; // the device goes here, without the lock
    }
    m_device = std::move(device);
    m_modeChanged.notify_all();
}

} // namespace Simulator
