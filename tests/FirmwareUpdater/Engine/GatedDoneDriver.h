#pragma once

#include "Platform/Midi/Driver.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace OV::Testing {

// A driver that passes everything to another one, except that while a gate is set, the Done of each long
// message goes to the sender only after the gate has let it through. The gate runs on a thread of its own,
// so the driver's thread goes on delivering meanwhile. Dones are counted from the setting of the gate.
class GatedDoneDriver final : public Platform::Midi::Driver {
public:
    // Returns when the Done of that number (from 0) may go.
    using Gate = std::function<void(unsigned done)>;

    explicit GatedDoneDriver(Platform::Midi::Driver& inner);
    ~GatedDoneDriver() override;

    void SetGate(Gate gate);

    unsigned InputCount() override { return m_inner.InputCount(); }
    Platform::Midi::Status InputName(unsigned index, std::string& name) override {
        return m_inner.InputName(index, name);
    }
    unsigned OutputCount() override { return m_inner.OutputCount(); }
    Platform::Midi::Status OutputName(unsigned index, std::string& name) override {
        return m_inner.OutputName(index, name);
    }
    Platform::Midi::Status OpenInput(unsigned index, Platform::Midi::InputCallback callback,
                                     std::uintptr_t instance,
                                     std::shared_ptr<Platform::Midi::Input>& input) override {
        return m_inner.OpenInput(index, callback, instance, input);
    }
    Platform::Midi::Status OpenOutput(unsigned index, Platform::Midi::OutputCallback callback,
                                      std::uintptr_t instance,
                                      std::shared_ptr<Platform::Midi::Output>& output) override;

private:
    struct Sender {
        GatedDoneDriver* driver;
        Platform::Midi::OutputCallback callback;
        std::uintptr_t instance;
    };
    struct HeldDone {
        const Sender* sender;
        Platform::Midi::Output* handle;
        std::uintptr_t param1;
        unsigned number;
    };

    static void OnOutput(Platform::Midi::Output* handle, Platform::Midi::OutputMessage message,
                         std::uintptr_t instance, std::uintptr_t param1, std::uintptr_t param2);
    void Run();

    Platform::Midi::Driver& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_held;
    std::list<Sender> m_senders; // stable addresses, the callbacks' instance words
    Gate m_gate;
    unsigned m_dones = 0;
    std::deque<HeldDone> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace OV::Testing
