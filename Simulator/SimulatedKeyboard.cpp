#include "Simulator/SimulatedKeyboard.h"

#include "FirmwareUpdater/Engine/KeyboardMessages.h"

namespace Simulator {

SimulatedKeyboard::SimulatedKeyboard(Platform::Midi::DeviceHost& host, KeyboardSettings settings)
    : host_(host), timings_(settings.timings), countsBlocks_(settings.expectedBlocks > 0), model_(settings) {
    std::lock_guard lock(mutex_);
    presentDevice();
}

SimulatedKeyboard::~SimulatedKeyboard() {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    auto device = std::move(device_);
    lock.unlock();
    device.reset(); // waits for a receiver in progress, which only posts to our thread
}

void SimulatedKeyboard::presentDevice() {
    const char* name = nullptr;
    switch (model_.mode()) {
    case KeyboardMode::Normal:
    case KeyboardMode::AwaitingPowerCycle:
        name = KeyboardMessages::kNormalModePort;
        break;
    case KeyboardMode::Update:
        name = KeyboardMessages::kUpdateModePort;
        break;
    default:
        device_.reset();
        return;
    }
    device_ = host_.present(name, [this](Bytes message) {
        auto at = KeyboardModel::Clock::now();
        thread_.post([this, message = std::move(message), at] { handle(message, at); });
    });
}

KeyboardMode SimulatedKeyboard::mode() const {
    std::lock_guard lock(mutex_);
    return model_.mode();
}

FirmwareVersion SimulatedKeyboard::version() const {
    std::lock_guard lock(mutex_);
    return model_.version();
}

bool SimulatedKeyboard::waitForMode(KeyboardMode mode, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return modeChanged_.wait_for(lock, timeout, [&] { return model_.mode() == mode; });
}

void SimulatedKeyboard::powerCycle() {
    thread_.post([this] {
        std::lock_guard lock(mutex_);
        model_.powerCycle();
        if (model_.mode() == KeyboardMode::Restarting)
            restartAfter({});
    });
}

std::vector<SimulatedKeyboard::Bytes> SimulatedKeyboard::received() const {
    std::lock_guard lock(mutex_);
    return model_.received();
}

std::vector<std::string> SimulatedKeyboard::violations() const {
    std::lock_guard lock(mutex_);
    return model_.violations();
}

SimulatedKeyboard::Bytes SimulatedKeyboard::image() const {
    std::lock_guard lock(mutex_);
    return model_.image();
}

std::size_t SimulatedKeyboard::blocks() const {
    std::lock_guard lock(mutex_);
    return model_.blocks();
}

void SimulatedKeyboard::handle(const Bytes& message, KeyboardModel::Clock::time_point at) {
    std::lock_guard lock(mutex_);
    KeyboardMode before = model_.mode();
    auto replies = model_.receive(message, at);
    std::chrono::milliseconds lastReply{0};
    for (auto& reply : replies) {
        lastReply = std::max(lastReply, reply.delay);
        thread_.post(
            [this, bytes = std::move(reply.bytes)] {
                std::lock_guard lock(mutex_);
                if (device_)
                    device_->send(bytes);
                model_.replySent(bytes);
            },
            reply.delay);
    }
    if (model_.mode() != before) {
        modeChanged_.notify_all();
        if (model_.mode() == KeyboardMode::Restarting)
            restartAfter(lastReply);
        return;
    }
    if (model_.mode() == KeyboardMode::Update && !countsBlocks_ && model_.blocks() > 0) {
        auto chunks = model_.chunks();
        thread_.post(
            [this, chunks] {
                std::lock_guard lock(mutex_);
                model_.quietTimeElapsed(chunks);
                if (model_.mode() == KeyboardMode::Restarting)
                    restartAfter({});
            },
            timings_.quietTime);
    }
}

void SimulatedKeyboard::restartAfter(std::chrono::milliseconds delay) {
    modeChanged_.notify_all();
    // The device goes once the last reply has left, and comes back under its new name later.
    thread_.post(
        [this] {
            std::lock_guard lock(mutex_);
            device_.reset();
        },
        delay);
    thread_.post(
        [this] {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            model_.restartDone();
            presentDevice();
            modeChanged_.notify_all();
        },
        delay + timings_.restartDelay);
}

} // namespace Simulator
