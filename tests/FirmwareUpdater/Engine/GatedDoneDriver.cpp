/*
 * Puts itself between an inner driver and the senders by opening each output with OnOutput as the
 * callback and the address of a Sender record as the instance word. OnOutput uses that record to
 * find the original callback, and either forwards the message at once or queues it for Run. The
 * mutex guards the gate, the count, the queue and the stop flag, and is never held during a gate
 * or a sender's callback.
 */
#include "tests/FirmwareUpdater/Engine/GatedDoneDriver.h"

namespace OV::Testing {

using namespace Platform::Midi;

GatedDoneDriver::GatedDoneDriver(Driver& inner) : m_inner(inner), m_thread([this] { Run(); }) {}

GatedDoneDriver::~GatedDoneDriver() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_held.notify_all();
    m_thread.join();
}

void GatedDoneDriver::SetGate(Gate gate) {
    std::lock_guard lock(m_mutex);
    m_gate = std::move(gate);
    m_dones = 0;
}

Status GatedDoneDriver::OpenOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                                   std::shared_ptr<Output>& output) {
    const Sender* sender;
    {
        std::lock_guard lock(m_mutex);
        sender = &m_senders.emplace_back(Sender{this, callback, instance});
    }
    return m_inner.OpenOutput(index, &OnOutput, reinterpret_cast<std::uintptr_t>(sender), output);
}

void GatedDoneDriver::OnOutput(Output* handle, OutputMessage message, std::uintptr_t instance,
                               std::uintptr_t param1, std::uintptr_t param2) {
    const auto* sender = reinterpret_cast<const Sender*>(instance);
    GatedDoneDriver& self = *sender->driver;
    if (message == OutputMessage::Done) {
        std::lock_guard lock(self.m_mutex);
        if (self.m_gate) {
            self.m_queue.push_back({sender, handle, param1, self.m_dones++});
            self.m_held.notify_all();
            return;
        }
    }
    sender->callback(handle, message, sender->instance, param1, param2);
}

void GatedDoneDriver::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Stopping ends the loop only once the queue is empty, so Dones still held are delivered
        // before the destructor's join returns.
        m_held.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        const HeldDone done = m_queue.front();
        m_queue.pop_front();
        // The gate is read at delivery: a Done queued under an earlier gate passes through the
        // current one, or straight on if there is none.
        const Gate gate = m_gate;
        lock.unlock();
        if (gate)
            gate(done.number);
        done.sender->callback(done.handle, OutputMessage::Done, done.sender->instance, done.param1, 0);
        lock.lock();
    }
}

} // namespace OV::Testing
