/*
 * Checks outgoing messages and passes them to the driver's send hook. A long message is entered
 * under a fresh ticket before it is sent, and its header returns to the client through whichever
 * comes first, Complete or Reset; the map entry, removed under the mutex, ensures that only one of
 * them returns it. A failed send takes the entry back without a Done.
 */
#include "Platform/Midi/Output.h"

#include "Platform/Midi/ShortMessage.h"

namespace Platform::Midi {

Output::Output(OutputCallback callback, std::uintptr_t instance, OutputHooks hooks)
    : Handle(std::move(hooks.detach)), m_callback(callback), m_instance(instance),
      m_send(std::move(hooks.send)) {}

Status Output::ShortMessage(std::uint32_t packed) {
    auto status = static_cast<std::uint8_t>(packed & 0xFF);
    int length = ShortMessageLength(status);
    if (status < 0x80 || length == 0)
        return Status::InvalidParameter;
    std::vector<std::uint8_t> message{status};
    for (int i = 1; i < length; ++i) {
        // Data byte i sits in bits 8*i and up: 0x403C90 gives status 90, then 3C and 40.
        auto data = static_cast<std::uint8_t>(packed >> (8 * i));
        if (data >= 0x80) // the device would take it for the start of another message
            return Status::InvalidParameter;
        message.push_back(data);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Status::Closed;
        if (m_vanished)
            return Status::DeviceGone;
    }
    // Ticket 0 marks a message without a Done; long messages count from 1.
    return m_send(std::move(message), 0);
}

Status Output::LongMessage(Header& header) {
    if (!Usable(header))
        return Status::InvalidParameter;
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return Status::Closed;
        if (m_vanished)
            return Status::DeviceGone;
        if (!(header.flags & kHeaderPrepared))
            return Status::NotPrepared;
        if (header.flags & kHeaderInQueue)
            return Status::StillQueued;
        header.flags = (header.flags & ~kHeaderDone) | kHeaderInQueue;
        ticket = ++m_lastTicket;
        // Entered before the send, because the driver's thread may call Complete before m_send
        // returns.
        m_inFlight[ticket] = &header;
    }
    // The driver works on a copy, so a late delivery never touches the client's memory.
    Status status = m_send({header.data, header.data + header.bufferLength}, ticket);
    if (status != Status::Ok) {
        std::lock_guard lock(m_mutex);
        // If Reset has already returned the header, the client may be using it again, so its flags
        // are left alone.
        if (m_inFlight.erase(ticket) > 0)
            header.flags &= ~kHeaderInQueue;
    }
    return status;
}

Status Output::Reset() {
    Lock lock(m_mutex);
    if (m_closed)
        return Status::Closed;
    while (!m_inFlight.empty()) {
        // Looks up the front afresh each time, oldest ticket first, because GiveBack releases the
        // mutex and Complete may remove other entries meanwhile.
        Header* header = m_inFlight.begin()->second;
        m_inFlight.erase(m_inFlight.begin());
        GiveBack(lock, header);
    }
    return Status::Ok;
}

void Output::NotifyLifeCycle(bool opened) {
    m_callback(this, opened ? OutputMessage::Open : OutputMessage::Close, m_instance, 0, 0);
}

void Output::Complete(std::uint64_t ticket) {
    Lock lock(m_mutex);
    auto found = m_inFlight.find(ticket);
    if (found == m_inFlight.end()) // given back by reset already
        return;
    Header* header = found->second;
    m_inFlight.erase(found);
    GiveBack(lock, header);
}

void Output::GiveBack(Lock& lock, Header* header) {
    // The caller has already erased the map entry, so with InQueue cleared the Done callback may
    // unprepare the header or send it again.
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    m_callbacks.Run(lock, [&] {
        m_callback(this, OutputMessage::Done, m_instance, reinterpret_cast<std::uintptr_t>(header), 0);
    });
}

} // namespace Platform::Midi
