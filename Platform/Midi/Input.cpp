/*
 * Turns the driver's byte stream into client callbacks. Receive hands the bytes to Parse one at a
 * time: short messages collect in a small array, while system-exclusive bytes go straight into the
 * front queued buffer. Data, error and buffer callbacks pass through Notify, which releases the
 * mutex while the client runs, so any state may have changed afterwards and its result tells
 * whether to go on. A client queues prepared buffers with AddBuffer and calls Start; Stop or Reset
 * ends reception.
 */
#include "Platform/Midi/Input.h"

#include "Platform/Midi/ShortMessage.h"

#include <utility>

namespace Platform::Midi {

Input::Input(InputCallback callback, std::uintptr_t instance, InputHooks hooks)
    : Handle(std::move(hooks.detach)), m_callback(callback), m_instance(instance),
      m_startHook(std::move(hooks.start)) {}

Status Input::AddBuffer(Header& header) {
    if (!Usable(header))
        return Status::InvalidParameter;
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return Status::Closed;
    if (!(header.flags & kHeaderPrepared))
        return Status::NotPrepared;
    if (header.flags & kHeaderInQueue)
        return Status::StillQueued;
    // From here until HandBack the header belongs to the input, and a second AddBuffer or an
    // Unprepare is refused with StillQueued.
    header.flags = (header.flags & ~kHeaderDone) | kHeaderInQueue;
    header.bytesRecorded = 0;
    m_queue.push_back(&header);
    return Status::Ok;
}

Status Input::Start() {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return Status::Closed;
    if (m_vanished)
        return Status::DeviceGone;
    if (m_started)
        return Status::Ok;
    // The hook runs with the mutex held, so it must not call back into this input. When it
    // refuses, the input stays stopped and Start can be tried again.
    if (m_startHook && !m_startHook())
        return Status::StartFailed;
    m_started = true;
    m_startTime = std::chrono::steady_clock::now();
    return Status::Ok;
}

Status Input::Stop() {
    Lock lock(m_mutex);
    if (m_closed)
        return Status::Closed;
    // Cleared before the callback below releases the mutex, so that a Receive on the driver's
    // thread takes no further byte.
    m_started = false;
    if (!m_queue.empty() && m_queue.front()->bytesRecorded > 0)
        GiveBack(lock, InputMessage::LongError);
    m_inSysEx = false;
    m_shortCount = 0;
    return Status::Ok;
}

Status Input::Reset() {
    Lock lock(m_mutex);
    if (m_closed)
        return Status::Closed;
    m_started = false;
    m_inSysEx = false;
    // Only the buffers queued now: a callback that requeues its buffer must not keep the reset going.
    auto returning = std::exchange(m_queue, {});
    for (Header* header : returning)
        HandBack(lock, header, header->bytesRecorded > 0 ? InputMessage::LongError : InputMessage::LongData);
    m_shortCount = 0;
    return Status::Ok;
}

void Input::NotifyLifeCycle(bool opened) {
    m_callback(this, opened ? InputMessage::Open : InputMessage::Close, m_instance, 0, 0);
}

void Input::Receive(std::span<const std::uint8_t> bytes) {
    Lock lock(m_mutex);
    for (std::uint8_t byte : bytes) {
        // Checked for every byte, because a callback made for the previous one may have let
        // another thread stop or close the input.
        if (!Receiving())
            return;
        Parse(lock, byte);
    }
}

bool Input::Receiving() const {
    return m_started && !m_closed && !m_vanished;
}

void Input::Parse(Lock& lock, std::uint8_t byte) {
    if (byte >= 0xF8) { // real-time bytes may come anywhere, even inside a system-exclusive message
        // Leaves the short message being collected untouched: 90 3C F8 40 reports F8 first and
        // then the whole 90 3C 40.
        Notify(lock, InputMessage::Data, byte, TimeStamp());
        return;
    }
    if (byte == 0xF7 && m_inSysEx) {
        if (!AppendSysEx(lock, byte))
            return;
        m_inSysEx = false;
        // A buffer that the F7 filled was already returned by AppendSysEx, and the next one holds
        // 0 bytes. With 4-byte buffers, F0 01 02 F7 comes back once; with 3-byte buffers, F0 01 02
        // comes back first and F7 alone in the next.
        if (!m_queue.empty() && m_queue.front()->bytesRecorded > 0)
            GiveBack(lock, InputMessage::LongData);
        return;
    }
    if (byte >= 0x80) {
        if (m_inSysEx) { // any other status byte breaks the message off
            m_inSysEx = false;
            if (!m_queue.empty() && m_queue.front()->bytesRecorded > 0 &&
                !GiveBack(lock, InputMessage::LongError))
                return;
        }
        // A new status byte silently discards a short message that is still incomplete.
        m_shortCount = 0;
        if (byte == 0xF0) {
            m_inSysEx = true;
            m_sysExLost = false;
            AppendSysEx(lock, byte);
            return;
        }
        m_shortLength = ShortMessageLength(byte);
        if (m_shortLength == 0) { // an F7 without a message before it
            Notify(lock, InputMessage::Error, byte, TimeStamp());
            return;
        }
        m_shortBytes[m_shortCount++] = byte;
    } else if (m_inSysEx) {
        AppendSysEx(lock, byte);
        return;
    } else if (m_shortCount == 0) { // a data byte without a status byte
        Notify(lock, InputMessage::Error, byte, TimeStamp());
        return;
    } else {
        m_shortBytes[m_shortCount++] = byte;
    }
    if (m_shortCount == m_shortLength) {
        std::uint32_t packed = PackShortMessage({m_shortBytes.begin(), m_shortBytes.begin() + m_shortCount});
        // Reset before the callback releases the mutex. The next message needs its own status
        // byte, since a data byte at count 0 is reported as Error.
        m_shortCount = 0;
        Notify(lock, InputMessage::Data, packed, TimeStamp());
    }
}

bool Input::AppendSysEx(Lock& lock, std::uint8_t byte) {
    if (m_sysExLost)
        return true;
    if (m_queue.empty()) {
        // Stays set until the next F0, so a buffer queued in the middle of a message never
        // receives just its tail.
        m_sysExLost = true;
        return true;
    }
    Header& header = *m_queue.front();
    header.data[header.bytesRecorded++] = byte;
    if (header.bytesRecorded >= header.bufferLength)
        return GiveBack(lock, InputMessage::LongData);
    return true;
}

bool Input::GiveBack(Lock& lock, InputMessage message) {
    Header* header = m_queue.front();
    // Removed before the client hears of it, so the callback can queue the same header again at
    // the back.
    m_queue.pop_front();
    return HandBack(lock, header, message);
}

bool Input::HandBack(Lock& lock, Header* header, InputMessage message) {
    // The flags change before the callback, since AddBuffer refuses a header that is still marked
    // as queued.
    header->flags = (header->flags & ~kHeaderInQueue) | kHeaderDone;
    return Notify(lock, message, reinterpret_cast<std::uintptr_t>(header), TimeStamp());
}

bool Input::Notify(Lock& lock, InputMessage message, std::uintptr_t param1, std::uintptr_t param2) {
    m_callbacks.Run(lock, [&] { m_callback(this, message, m_instance, param1, param2); });
    return Receiving();
}

// Milliseconds since the last successful Start that found the input stopped; the 32-bit value
// wraps to 0 after about 49.7 days.
std::uint32_t Input::TimeStamp() const {
    auto elapsed = std::chrono::steady_clock::now() - m_startTime;
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace Platform::Midi
