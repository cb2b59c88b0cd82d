/*
 * A MIDI program's side of a connection, for tests: it opens the input and the output of one
 * device, sends messages and collects what arrives. The driver reports through OnInput and
 * OnOutput, which find the host by the instance value, and these pass messages and the end of a
 * send to the waiting callers through m_arrived. m_mutex guards all that the callbacks share with
 * the callers. It must not be held across a Reset, whose callbacks take it too. Open comes before
 * Send, and Close takes the buffers back before the devices go.
 */
#include "tests/Support/MidiHost.h"

#include "Platform/Midi/ShortMessage.h"

#include <algorithm>

namespace TestSupport {

using namespace Platform::Midi;

// The name may be a part of the device's name, and the lowest matching index wins. A device whose
// name can't be read is passed over.
std::optional<unsigned> FindDevice(Driver& driver, const std::string& name, bool input) {
    unsigned count = input ? driver.InputCount() : driver.OutputCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string found;
        Status status = input ? driver.InputName(i, found) : driver.OutputName(i, found);
        if (status == Status::Ok && found.find(name) != std::string::npos)
            return i;
    }
    return std::nullopt;
}

MidiHost::MidiHost(Driver& driver) : m_driver(driver) {}

MidiHost::~MidiHost() {
    Close();
}

Status MidiHost::Open(const std::string& name) {
    auto in = FindDevice(m_driver, name, true);
    auto out = FindDevice(m_driver, name, false);
    if (!in || !out)
        return Status::BadDeviceIndex;
    // The driver hands this address back to the callbacks, so the host must stay where it is while
    // a device is open.
    auto instance = reinterpret_cast<std::uintptr_t>(this);
    if (Status status = m_driver.OpenInput(*in, &MidiHost::OnInput, instance, m_input); status != Status::Ok)
        return status;
    // The buffers are handed over before Start, so that a long message arriving at once has
    // somewhere to go.
    for (std::size_t i = 0; i < m_headers.size(); ++i) {
        m_headers[i] = {m_memory[i].data(), static_cast<std::uint32_t>(m_memory[i].size()), 0, i, 0};
        m_input->Prepare(m_headers[i]);
        m_input->AddBuffer(m_headers[i]);
    }
    if (Status status = m_input->Start(); status != Status::Ok) {
        Close();
        return status;
    }
    return m_driver.OpenOutput(*out, &MidiHost::OnOutput, instance, m_output);
}

Status MidiHost::Close() {
    {
        // Raised before Reset, so that OnInput doesn't queue again the buffers that come back from
        // then on. The lock ends with this block because OnInput needs it.
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    Status status = Status::Ok;
    if (m_input) {
        m_input->Reset();
        for (auto& header : m_headers)
            m_input->Unprepare(header);
        status = m_input->Close();
        m_input.reset();
    }
    if (m_output) {
        m_output->Reset();
        // The output is closed whatever the input's result was, but the first failure is the one
        // returned. With both pointers reset, a second Close, such as the destructor's, does
        // nothing and returns Ok.
        if (Status closed = m_output->Close(); status == Status::Ok)
            status = closed;
        m_output.reset();
    }
    return status;
}

Status MidiHost::Send(std::span<const std::uint8_t> message, std::chrono::milliseconds doneTimeout) {
    if (!m_output)
        return Status::Closed;
    // Anything that doesn't begin with F0 goes out as a short message, its first byte lowest: 90
    // 3C 64 becomes 0x643C90. Bytes after the third are dropped.
    if (message.empty() || message[0] != 0xF0) {
        std::uint32_t packed = 0;
        for (std::size_t i = 0; i < message.size() && i < 3; ++i)
            packed |= std::uint32_t{message[i]} << (8 * i);
        return m_output->ShortMessage(packed);
    }
    // The header needs writable memory, which must outlive the driver's use of it; both stay on
    // this call until Unprepare.
    Bytes copy(message.begin(), message.end());
    Header header{copy.data(), static_cast<std::uint32_t>(copy.size()),
                  static_cast<std::uint32_t>(copy.size())};
    {
        // Cleared before LongMessage, since Done may come before that call returns and would
        // otherwise be wiped out. There is one flag for the host, so one long message may be under
        // way at a time.
        std::lock_guard lock(m_mutex);
        m_done = false;
    }
    m_output->Prepare(header);
    Status status = m_output->LongMessage(header);
    if (status == Status::Ok) {
        std::unique_lock lock(m_mutex);
        if (!m_arrived.wait_for(lock, doneTimeout, [&] { return m_done; })) {
            // Reset may report the header through OnOutput, which would wait for this lock.
            lock.unlock();
            m_output->Reset(); // takes the header back before its memory goes
            status = Status::SendFailed;
        }
    }
    m_output->Unprepare(header);
    return status;
}

// Takes the oldest message. A timeout of zero just looks, and a message that is already queued is
// returned without waiting.
std::optional<Bytes> MidiHost::NextMessage(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    if (!m_arrived.wait_for(lock, timeout, [&] { return !m_messages.empty(); }))
        return std::nullopt;
    Bytes message = std::move(m_messages.front());
    m_messages.pop_front();
    return message;
}

// The count is of all messages received since the host was made, also those taken by NextMessage:
// after three, a count of 4 waits for the next one. It stays in force for later sends.
void MidiHost::HoldDoneUntilReceived(std::size_t count) {
    std::lock_guard lock(m_mutex);
    m_holdDoneUntil = count;
}

bool MidiHost::DoneHeldInVain() const {
    std::lock_guard lock(m_mutex);
    return m_doneHeldInVain;
}

std::vector<std::uint32_t> MidiHost::BufferSizes() const {
    std::lock_guard lock(m_mutex);
    return m_bufferSizes;
}

// Filled by short messages alone, so its entries don't line up with those of NextMessage once long
// ones arrive.
std::vector<std::uint32_t> MidiHost::TimeStamps() const {
    std::lock_guard lock(m_mutex);
    return m_timeStamps;
}

int MidiHost::LongErrors() const {
    std::lock_guard lock(m_mutex);
    return m_longErrors;
}

void MidiHost::OnInput(Input* handle, InputMessage message, std::uintptr_t instance, std::uintptr_t param1,
                       std::uintptr_t param2) {
    auto& host = *reinterpret_cast<MidiHost*>(instance);
    switch (message) {
    case InputMessage::Data: {
        Bytes bytes;
        // At least the status byte is kept, even when no length is known for it. The bytes come
        // out lowest first, the reverse of the packing in Send.
        int length = std::max(1, ShortMessageLength(static_cast<std::uint8_t>(param1)));
        for (int i = 0; i < length; ++i)
            bytes.push_back(static_cast<std::uint8_t>(param1 >> (8 * i)));
        std::lock_guard lock(host.m_mutex);
        host.m_timeStamps.push_back(static_cast<std::uint32_t>(param2));
        host.m_messages.push_back(std::move(bytes));
        ++host.m_receivedCount;
        host.m_arrived.notify_all();
        return;
    }
    case InputMessage::LongData:
        host.LongData(*reinterpret_cast<Header*>(param1));
        break;
    // The part gathered so far can't be completed any more, but the buffer still goes back to the
    // driver below.
    case InputMessage::LongError: {
        std::lock_guard lock(host.m_mutex);
        ++host.m_longErrors;
        host.m_pending.clear();
        break;
    }
    default:
        return;
    }
    // Long data and long errors get here, as both carry a buffer to return. The check and
    // AddBuffer share one lock, so Close can't raise m_closing between them.
    std::lock_guard lock(host.m_mutex);
    if (!host.m_closing) {
        auto& header = *reinterpret_cast<Header*>(param1);
        handle->AddBuffer(header);
    }
}

void MidiHost::LongData(Header& header) {
    std::lock_guard lock(m_mutex);
    // A buffer that comes back empty carries no message, and its first byte would be an old one.
    if (header.bytesRecorded == 0)
        return;
    m_bufferSizes.push_back(header.bytesRecorded);
    if (header.data[0] == 0xF0)
        m_pending.clear(); // a new message: whatever was gathered before is a broken one
    m_pending.insert(m_pending.end(), header.data, header.data + header.bytesRecorded);
    // A buffer that is full and doesn't end in F7 is taken as a piece, and the next one is
    // appended. With buffers of 16 bytes, a message of 20 comes as 16 and 4 and is queued once,
    // after the second.
    bool complete =
        header.bytesRecorded < header.bufferLength || header.data[header.bytesRecorded - 1] == 0xF7;
    if (complete) {
        m_messages.push_back(std::move(m_pending));
        m_pending.clear();
        ++m_receivedCount;
        m_arrived.notify_all();
    }
}

void MidiHost::OnOutput(Output*, OutputMessage message, std::uintptr_t instance, std::uintptr_t,
                        std::uintptr_t) {
    if (message != OutputMessage::Done)
        return;
    auto& host = *reinterpret_cast<MidiHost*>(instance);
    std::unique_lock lock(host.m_mutex);
    // Keeps the driver in its callback until enough has been received, to show that input arrives
    // meanwhile; the wait lets go of the lock so that OnInput can count. After 5 seconds it gives
    // up and notes that, and Done is still passed on to Send.
    if (host.m_holdDoneUntil && !host.m_arrived.wait_for(lock, std::chrono::seconds(5), [&] {
            return host.m_receivedCount >= *host.m_holdDoneUntil;
        }))
        host.m_doneHeldInVain = true;
    host.m_done = true;
    host.m_arrived.notify_all();
}

} // namespace TestSupport
