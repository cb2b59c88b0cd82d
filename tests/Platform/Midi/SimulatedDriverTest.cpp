/*
 * Pins down the behaviour of the in-memory MIDI driver: its device list, buffer handling, message
 * splitting, callbacks, switchable faults and shutdown. Test devices send bytes in, which the
 * driver's own thread turns into callbacks, and what a host sends out ends in the device's
 * receiver. Tests that only need whole messages use MidiHost; those about callbacks, queued
 * buffers or closing open an input themselves and pass their state as an integer instance. As
 * callbacks run on another thread, the tests wait on conditions, promises or latches before they
 * look at results.
 */
#include "Platform/Midi/SimulatedDriver.h"

#include "tests/Support/DeviceInbox.h"
#include "tests/Support/MidiHost.h"
#include "tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <thread>

namespace Platform::Midi {
namespace {

using TestSupport::Bytes;
using TestSupport::MidiHost;
using TestSupport::SysExMessage;
using namespace std::chrono_literals;

// The order of the members matters: they are destroyed in reverse, so the device goes before the
// inbox its receiver feeds, and the driver goes last.
class SimulatedDriverTest : public testing::Test {
protected:
    SimulatedDriver driver;
    TestSupport::DeviceInbox received;
    std::unique_ptr<VirtualDevice> device = driver.Present("Test Device 1", received.Receiver());
};

TEST_F(SimulatedDriverTest, ListsPresentedDevicesInOrderUntilTheyVanish) {
    auto second = driver.Present("KD25", {});
    ASSERT_EQ(driver.InputCount(), 2u);
    ASSERT_EQ(driver.OutputCount(), 2u);
    std::string name;
    EXPECT_EQ(driver.InputName(1, name), Status::Ok);
    EXPECT_EQ(name, "KD25");
    // With the first device gone the second moves from index 1 to index 0, and index 1 becomes
    // invalid.
    device.reset();
    EXPECT_EQ(driver.InputCount(), 1u);
    EXPECT_EQ(driver.OutputName(0, name), Status::Ok);
    EXPECT_EQ(name, "KD25");
    EXPECT_EQ(driver.InputName(1, name), Status::BadDeviceIndex);
    std::shared_ptr<Input> input;
    EXPECT_EQ(driver.OpenInput(1, nullptr, 0, input), Status::BadDeviceIndex);
}

TEST_F(SimulatedDriverTest, LongInputFillsBuffersByTheCompletionRule) {
    struct Case {
        std::size_t length;
        std::size_t pieceSize; // 0: the whole message at once
        std::vector<std::uint32_t> buffers;
    };
    // A message that ends exactly on a buffer boundary, such as 256 or 512 bytes, must not be
    // followed by an empty buffer. Pieces of 7 bytes do not line up with buffers of 256: 36 pieces
    // make 252 bytes, so the next one is split between two buffers. The buffer sizes must not
    // depend on the pieces.
    for (auto [length, pieceSize, buffers] :
         {Case{600, 0, {256, 256, 88}}, Case{256, 0, {256}}, Case{3, 0, {3}}, Case{512, 0, {256, 256}},
          Case{600, 1, {256, 256, 88}}, Case{600, 7, {256, 256, 88}}, Case{600, 256, {256, 256, 88}}}) {
        driver.Faults("Test Device 1").inputPieceSize = pieceSize;
        // A new host for each case starts with an empty list of buffer sizes.
        MidiHost host(driver);
        ASSERT_EQ(host.Open("Test Device"), Status::Ok);
        Bytes message = SysExMessage(length);
        device->Send(message);
        auto got = host.NextMessage();
        ASSERT_TRUE(got) << length << " bytes in pieces of " << pieceSize;
        EXPECT_EQ(*got, message);
        EXPECT_EQ(host.BufferSizes(), buffers) << length << " bytes in pieces of " << pieceSize;
    }
}

TEST_F(SimulatedDriverTest, ShortInputComesWithItsLengthAndATimeStamp) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // Lengths of 3, 2, 1 and 3 bytes, each of which has to be derived from the first byte.
    std::vector<Bytes> sent{{0x90, 0x3C, 0x64}, {0xC0, 0x05}, {0xFE}, {0xE0, 0x00, 0x40}};
    for (auto& message : sent)
        device->Send(message);
    for (auto& message : sent)
        EXPECT_EQ(host.NextMessage(), message);
    auto stamps = host.TimeStamps();
    ASSERT_EQ(stamps.size(), sent.size());
    // Equal stamps count as sorted, so messages within the same clock tick are fine.
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
}

TEST_F(SimulatedDriverTest, RealTimeBytesInsideASystemExclusiveMessageComeOnTheirOwn) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // F8 may occur inside another message. It is delivered at once and left out of the long
    // message, which is complete only at F7 and therefore comes second.
    device->Send({0xF0, 0x01, 0xF8, 0x02, 0xF7});
    EXPECT_EQ(host.NextMessage(), (Bytes{0xF8}));
    EXPECT_EQ(host.NextMessage(), (Bytes{0xF0, 0x01, 0x02, 0xF7}));
}

TEST_F(SimulatedDriverTest, AMessageBrokenOffByAStatusByteComesBackAsALongError) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // 90 ends the unfinished message: its buffer comes back as an error, the note is delivered,
    // and the next F0 starts afresh.
    device->Send({0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64, 0xF0, 0x40, 0xF7});
    EXPECT_EQ(host.NextMessage(), (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(host.NextMessage(), (Bytes{0xF0, 0x40, 0xF7}));
    EXPECT_EQ(host.LongErrors(), 1);
}

TEST_F(SimulatedDriverTest, StrayBytesAreReportedAsErrors) {
    // Written by the callback on the driver's thread and read by the test, hence the mutex.
    struct Errors {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::uintptr_t> bytes;
    } errors;
    // The lambda captures nothing and gets its state through the integer `instance`, which carries
    // the address of `errors`.
    auto callback = [](Input*, InputMessage message, std::uintptr_t instance, std::uintptr_t param1,
                       std::uintptr_t) {
        auto& errors = *reinterpret_cast<Errors*>(instance);
        if (message != InputMessage::Error)
            return;
        std::lock_guard lock(errors.mutex);
        errors.bytes.push_back(param1);
        errors.arrived.notify_all();
    };
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(0, callback, reinterpret_cast<std::uintptr_t>(&errors), input), Status::Ok);
    ASSERT_EQ(input->Start(), Status::Ok);
    // 3C is a data byte without a status before it, and F7 ends a message that was not begun. Each
    // is reported on its own, with the byte in the first parameter.
    device->Send({0x3C, 0xF7});
    std::unique_lock lock(errors.mutex);
    // The predicate is checked before waiting, so errors that arrived earlier are not missed.
    ASSERT_TRUE(errors.arrived.wait_for(lock, 5s, [&] { return errors.bytes.size() == 2; }));
    EXPECT_EQ(errors.bytes, (std::vector<std::uintptr_t>{0x3C, 0xF7}));
}

TEST_F(SimulatedDriverTest, FiftyMessagesArriveInTheirOrder) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // Odd numbers make long messages and even ones short messages. The two kinds reach the host
    // through different callbacks but must keep one common order. Numbers below 50 are valid data
    // bytes.
    for (std::uint8_t i = 0; i < 50; ++i)
        device->Send(i % 2 ? Bytes{0xF0, i, 0xF7} : Bytes{0x90, i, 0x40});
    for (std::uint8_t i = 0; i < 50; ++i)
        EXPECT_EQ(host.NextMessage(), (i % 2 ? Bytes{0xF0, i, 0xF7} : Bytes{0x90, i, 0x40}));
}

TEST_F(SimulatedDriverTest, SendsReachTheDeviceAndLongOnesAreDone) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // The last message is longer than an input buffer of 256 bytes, yet the device receives it in
    // one piece.
    std::vector<Bytes> sent{
        {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, {0x90, 0x3C, 0x64}, {0xC0, 0x05}, SysExMessage(600)};
    for (auto& message : sent)
        EXPECT_EQ(host.Send(message), Status::Ok);
    EXPECT_EQ(received.WaitFor(sent.size()), sent);
}

TEST(SimulatedDriverLatencyTest, MessagesTakeTheirTimeButKeepTheirOrder) {
    SimulatedDriver driver(std::chrono::milliseconds(5));
    TestSupport::DeviceInbox inbox;
    auto device = driver.Present("Slow", inbox.Receiver());
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Slow"), Status::Ok);
    // The long message stands between two short ones, so either kind overtaking the other would
    // show.
    std::vector<Bytes> sent{{0x90, 0x3C, 0x64}, SysExMessage(300), {0xC0, 0x05}};
    // Both directions are used in turn, since each has to keep its own order under the delay.
    for (auto& message : sent) {
        EXPECT_EQ(host.Send(message), Status::Ok);
        device->Send(message);
    }
    EXPECT_EQ(inbox.WaitFor(sent.size()), sent);
    for (auto& message : sent)
        EXPECT_EQ(host.NextMessage(), message);
}

TEST_F(SimulatedDriverTest, RefusesBadShortMessagesAndHeaders) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // The packed values below hold the first byte lowest: 0x408090 is 90 80 40, 0x80C0 is C0 80
    // and 0x8000F2 is F2 00 80, each with a data byte that has bit 7 set. 0x3C is no status byte,
    // and F0 has no short form.
    Output& output = *host.GetOutput();
    // The status byte must have bit 7 set, the data bytes it asks for must not.
    for (std::uint32_t packed : {0x3Cu, 0xF0u, 0x408090u, 0x80C0u, 0x80003Cu, 0x8000F2u})
        EXPECT_EQ(output.ShortMessage(packed), Status::InvalidParameter) << std::hex << packed;
    EXPECT_EQ(output.ShortMessage(0x800005C0u), Status::Ok); // the unused high byte does not count
    Bytes bytes{0xF0, 0xF7};
    Header header{bytes.data(), 2};
    EXPECT_EQ(output.LongMessage(header), Status::NotPrepared);
    // A default header describes no memory, so it is refused when it is prepared.
    Header empty;
    EXPECT_EQ(output.Prepare(empty), Status::InvalidParameter);
}

TEST_F(SimulatedDriverTest, HeadersAreCheckedAgainWhenQueuedOrSent) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    Input& input = *host.GetInput();
    Output& output = *host.GetOutput();
    std::array<std::uint8_t, 4> memory{0xF0, 0x01, 0x02, 0xF7};
    struct Case {
        const char* change;
        std::uint8_t* data;
        std::uint32_t bufferLength;
    };
    for (auto [change, data, bufferLength] :
         {Case{"no length", memory.data(), 0}, Case{"no data", nullptr, 1000},
          Case{"too long", memory.data(), kMaxBufferLength + 1}}) {
        // The header is prepared while it is valid and changed afterwards. It still counts as
        // prepared, so the refusals below come from the changed fields and not from a missing
        // Prepare.
        Header header{memory.data(), 4};
        ASSERT_EQ(input.Prepare(header), Status::Ok);
        header.data = data;
        header.bufferLength = bufferLength;
        EXPECT_EQ(input.AddBuffer(header), Status::InvalidParameter) << change;
        EXPECT_EQ(output.LongMessage(header), Status::InvalidParameter) << change;
        EXPECT_EQ(output.Prepare(header), Status::InvalidParameter) << change;
        // A refused header must not be marked as queued, or it could not be released without a
        // reset.
        EXPECT_FALSE(header.flags & kHeaderInQueue) << change;
    }
    // Nothing bad was queued: a message still fills the host's own buffers.
    device->Send(SysExMessage(16));
    EXPECT_EQ(host.NextMessage(), SysExMessage(16));
}

TEST_F(SimulatedDriverTest, KeepsTheRulesOfQueuedBuffers) {
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(
                  0, [](Input*, InputMessage, std::uintptr_t, std::uintptr_t, std::uintptr_t) {}, 0, input),
              Status::Ok);
    std::array<std::uint8_t, 256> memory;
    Header buffer{memory.data(), 256};
    EXPECT_EQ(input->AddBuffer(buffer), Status::NotPrepared);
    ASSERT_EQ(input->Prepare(buffer), Status::Ok);
    ASSERT_EQ(input->AddBuffer(buffer), Status::Ok);
    // While the buffer is queued the driver may write into it, so queuing it again, unpreparing it
    // and closing the input are all refused. The refused Close leaves the input open and usable.
    EXPECT_EQ(input->AddBuffer(buffer), Status::StillQueued);
    EXPECT_EQ(input->Unprepare(buffer), Status::StillQueued);
    EXPECT_EQ(input->Close(), Status::StillQueued);
    // Reset gives back a buffer that was not filled, even though the input was not started.
    EXPECT_EQ(input->Reset(), Status::Ok);
    EXPECT_TRUE(buffer.flags & kHeaderDone);
    EXPECT_EQ(input->Unprepare(buffer), Status::Ok);
    EXPECT_EQ(input->Close(), Status::Ok);
    // The shared pointer keeps the object alive after Close, so a late call gets a status.
    EXPECT_EQ(input->AddBuffer(buffer), Status::Closed);
}

TEST_F(SimulatedDriverTest, AMessageWithoutABufferIsLostWithoutHarmingTheNextOne) {
    struct Returned {
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<Bytes> buffers;
    } returned;
    auto callback = [](Input*, InputMessage message, std::uintptr_t instance, std::uintptr_t param1,
                       std::uintptr_t) {
        auto& returned = *reinterpret_cast<Returned*>(instance);
        std::lock_guard lock(returned.mutex);
        // A short message is recorded as an empty entry, which serves as a marker in the order of
        // events.
        if (message == InputMessage::Data) {
            returned.buffers.emplace_back();
        } else if (message == InputMessage::LongData) {
            auto& header = *reinterpret_cast<Header*>(param1);
            // The bytes are copied, because the same buffer is queued again later. bytesRecorded
            // tells how much of it was filled.
            returned.buffers.emplace_back(header.data, header.data + header.bytesRecorded);
        }
        returned.arrived.notify_all();
    };
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(0, callback, reinterpret_cast<std::uintptr_t>(&returned), input), Status::Ok);
    std::array<std::uint8_t, 256> memory;
    Header buffer{memory.data(), 256};
    input->Prepare(buffer);
    input->AddBuffer(buffer);
    input->Start();
    device->Send(SysExMessage(300)); // the only buffer is filled, the rest finds none
    device->Send({0xFE});            // comes back as an empty "buffer" once the message is through
    {
        // The lock is confined to this block, since the callback needs the same mutex for the
        // messages that follow.
        std::unique_lock lock(returned.mutex);
        ASSERT_TRUE(returned.arrived.wait_for(lock, 5s, [&] { return returned.buffers.size() == 2; }));
    }
    // The header is still prepared after it came back, so it can be queued again without another
    // Prepare.
    input->AddBuffer(buffer);
    device->Send({0xF0, 0x40, 0xF7});
    std::unique_lock lock(returned.mutex);
    ASSERT_TRUE(returned.arrived.wait_for(lock, 5s, [&] { return returned.buffers.size() == 3; }));
    // Of the 300 bytes 256 fit the buffer. The other 44 are lost and must not turn up in front of
    // the next message.
    EXPECT_EQ(returned.buffers[0].size(), 256u);
    EXPECT_EQ(returned.buffers[2], (Bytes{0xF0, 0x40, 0xF7}));
    // Reset can run the callback on this very thread, where locking the mutex a second time would
    // deadlock.
    lock.unlock();
    input->Reset();
    EXPECT_EQ(input->Close(), Status::Ok);
}

TEST_F(SimulatedDriverTest, StopGivesBackAPartlyFilledBufferAsAnError) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    device->Send({0xF0, 0x01, 0x02});
    device->Send({0x90, 0x3C, 0x64}); // once this is here, the unfinished message is in a buffer
    ASSERT_EQ(host.NextMessage(), (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(host.LongErrors(), 1); // the note broke it off
    device->Send({0xF0, 0x01, 0x02});
    // A real-time byte does not break a message off. Its arrival proves that the three bytes
    // before it have been handled and still wait in a buffer.
    device->Send({0xF8});
    ASSERT_EQ(host.NextMessage(), (Bytes{0xF8}));
    EXPECT_EQ(host.GetInput()->Stop(), Status::Ok);
    // The count is read without waiting: Stop has to give the buffer back before it returns.
    EXPECT_EQ(host.LongErrors(), 2);
}

TEST_F(SimulatedDriverTest, ACallbackMayCloseItsOwnInput) {
    struct State {
        // The memory has to be declared before the header, whose initializer takes its address.
        std::array<std::uint8_t, 256> memory{};
        Header buffer{memory.data(), 256};
        std::promise<Status> closed;
    } state;
    auto callback = [](Input* input, InputMessage message, std::uintptr_t instance, std::uintptr_t,
                       std::uintptr_t) {
        // The Reset below calls this callback again from within itself, with the returned buffer.
        // This check ends the nested call, which would otherwise reset, close and set the promise
        // a second time.
        if (message != InputMessage::Data)
            return;
        auto& state = *reinterpret_cast<State*>(instance);
        // Without the reset the queued buffer would make Close answer StillQueued.
        input->Reset();
        state.closed.set_value(input->Close());
    };
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(0, callback, reinterpret_cast<std::uintptr_t>(&state), input), Status::Ok);
    input->Prepare(state.buffer);
    input->AddBuffer(state.buffer);
    input->Start();
    device->Send({0xFE});
    EXPECT_EQ(state.closed.get_future().get(), Status::Ok);
    // Once a later message is through, the callback has returned and `state` may go.
    MidiHost later(driver);
    ASSERT_EQ(later.Open("Test"), Status::Ok);
    device->Send({0xF8});
    EXPECT_EQ(later.NextMessage(), (Bytes{0xF8}));
}

TEST_F(SimulatedDriverTest, ACallbackThatRaisesDoesNotKeepCloseWaiting) {
    std::array<std::uint8_t, 256> memory{};
    Header buffer{memory.data(), 256};
    auto callback = [](Input*, InputMessage message, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
        if (message == InputMessage::LongData)
            throw std::runtime_error("client failure");
    };
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(0, callback, 0, input), Status::Ok);
    input->Prepare(buffer);
    input->AddBuffer(buffer);
    // Reset runs the callback on the calling thread, so the exception surfaces here and not on the
    // driver's thread.
    EXPECT_THROW(input->Reset(), std::runtime_error); // the buffer comes back through the callback
    // Close waits for callbacks that are still running, so one left by an exception has to count
    // as finished. Closing on another thread shows a hang as a failed wait.
    auto closing = std::async(std::launch::async, [&] { return input->Close(); });
    ASSERT_EQ(closing.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(closing.get(), Status::Ok);
}

TEST_F(SimulatedDriverTest, WhatACallbackRaisesOnTheDriverThreadIsDroppedWithALine) {
    struct State {
        std::atomic<int> data{0};
        std::promise<void> second;
    } state;
    auto callback = [](Input*, InputMessage message, std::uintptr_t instance, std::uintptr_t,
                       std::uintptr_t) {
        auto& state = *reinterpret_cast<State*>(instance);
        if (message != InputMessage::Data)
            return;
        // The first message raises and the second fulfils the promise, which can be set only once;
        // exactly two messages are sent.
        if (++state.data == 1)
            throw std::bad_alloc();
        state.second.set_value();
    };
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(0, callback, reinterpret_cast<std::uintptr_t>(&state), input), Status::Ok);
    ASSERT_EQ(input->Start(), Status::Ok);
    // Capturing starts before the first message goes out, since the line is written on the
    // driver's thread.
    testing::internal::CaptureStderr();
    device->Send({0xFE});
    device->Send({0xF8});
    // The second message comes once the first one's failure is through: the driver thread goes on.
    ASSERT_EQ(state.second.get_future().wait_for(10s), std::future_status::ready);
    std::string written = TestSupport::CapturedStandardError();
    // One newline means one line for the one failure; the second message adds nothing.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_NE(written.find("bad_alloc"), std::string::npos) << written;
    EXPECT_EQ(input->Close(), Status::Ok);
}

TEST_F(SimulatedDriverTest, NoCallbackComesAfterStopReturns) {
    struct State {
        // Initialized on the test's thread, so that the callback can tell Reset's calls from those
        // of the driver's thread.
        std::thread::id testThread = std::this_thread::get_id();
        // The two latches fix the order: the callback reports that it is running, the test stops
        // the input, and only then may the callback go on.
        std::latch inCallback{1};
        std::latch stopped{1};
        std::atomic<bool> stopReturned{false};
        std::atomic<int> lateCallbacks{0};
        std::array<std::uint8_t, 256> memory{};
        Header buffer{memory.data(), 256};
    } state;
    auto callback = [](Input*, InputMessage message, std::uintptr_t instance, std::uintptr_t,
                       std::uintptr_t) {
        auto& state = *reinterpret_cast<State*>(instance);
        if (std::this_thread::get_id() == state.testThread)
            return; // the callbacks of reset
        // Counted before the callback is held, so the error that is being held does not count as
        // late itself.
        if (state.stopReturned)
            ++state.lateCallbacks;
        if (message == InputMessage::LongError) { // held until stop has returned
            state.inCallback.count_down();
            state.stopped.wait();
        }
    };
    std::shared_ptr<Input> input;
    ASSERT_EQ(driver.OpenInput(0, callback, reinterpret_cast<std::uintptr_t>(&state), input), Status::Ok);
    input->Prepare(state.buffer);
    input->AddBuffer(state.buffer);
    input->Start();
    // F6 breaks the message off (LongError), and would then be a message of its own.
    device->Send({0xF0, 0x01, 0xF6});
    state.inCallback.wait();
    // Stop must return while the callback is still held. If it waited for the callback, the test
    // would hang here.
    EXPECT_EQ(input->Stop(), Status::Ok);
    // The flag is set before the callback is let go; the other way round, a callback for F6 could
    // slip through uncounted.
    state.stopReturned = true;
    state.stopped.count_down();
    // The buffer came back with the error and is still prepared. Queued again, it gives Reset
    // something to return on the test's thread.
    input->AddBuffer(state.buffer);
    input->Reset();
    EXPECT_EQ(input->Close(), Status::Ok); // waits for the callback on the driver thread
    EXPECT_EQ(state.lateCallbacks, 0);
}

TEST_F(SimulatedDriverTest, OpenAndStartFailWhenSwitched) {
    // A reference to the device's live settings, so changes take effect with the next call.
    auto& faults = driver.Faults("Test Device 1");
    faults.openFails = true;
    std::shared_ptr<Input> input;
    std::shared_ptr<Output> output;
    EXPECT_EQ(driver.OpenInput(0, nullptr, 0, input), Status::OpenFailed);
    EXPECT_EQ(driver.OpenOutput(0, nullptr, 0, output), Status::OpenFailed);
    // A failed open leaves the caller's pointer empty.
    EXPECT_FALSE(input);
    faults.openFails = false;
    faults.startFails = true;
    MidiHost host(driver);
    // Opening the host also starts its input, so the failure to start surfaces here.
    EXPECT_EQ(host.Open("Test"), Status::StartFailed);
}

TEST_F(SimulatedDriverTest, UnreadableNamesAreReported) {
    driver.Faults("Test Device 1").nameUnreadable = true;
    std::string name = "unchanged";
    EXPECT_EQ(driver.InputName(0, name), Status::CapsUnreadable);
    EXPECT_EQ(driver.OutputName(0, name), Status::CapsUnreadable);
    // A failed query must not touch the caller's string.
    EXPECT_EQ(name, "unchanged");
}

TEST_F(SimulatedDriverTest, AWithheldDoneLeavesTheHeaderToReset) {
    driver.Faults("Test Device 1").doneNeverComes = true;
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // MidiHost resets the output when Done does not come, and then its header can be unprepared.
    EXPECT_EQ(host.Send(SysExMessage(9), 20ms), Status::SendFailed);
    EXPECT_EQ(received.WaitFor(1).size(), 1u); // delivered all the same
    // Closing succeeds only if no header is left queued, so this shows that the reset released it.
    EXPECT_EQ(host.GetOutput()->Close(), Status::Ok);
}

TEST_F(SimulatedDriverTest, ADeviceThatVanishesWhileOpenFailsSendsButDeliversWhatItSentBefore) {
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Test"), Status::Ok);
    // A second device holds the driver's thread, so that input sent before the vanishing is still queued.
    std::promise<void> release;
    // A shared future can be copied, so the receiver holds its own while the test keeps the
    // promise.
    std::shared_future<void> released = release.get_future().share();
    auto blocker = driver.Present("Blocker", [released](Bytes) { released.wait(); });
    MidiHost blocking(driver);
    ASSERT_EQ(blocking.Open("Blocker"), Status::Ok);
    // A short send returns without waiting for the receiver. The receiver now blocks the driver's
    // thread until `release` is set.
    ASSERT_EQ(blocking.Send({{0x90, 0x3C, 0x64}}), Status::Ok);
    device->Send({0xF0, 0x40, 0xF7});
    device.reset();
    // The refusal comes at once on the calling thread, although the driver's thread is still held.
    EXPECT_EQ(host.GetOutput()->ShortMessage(0x643C90), Status::DeviceGone);
    EXPECT_EQ(host.Send(SysExMessage(6)), Status::DeviceGone);
    // The thread has to be freed before the wait below, because the queued message is delivered by
    // it.
    release.set_value();
    EXPECT_EQ(host.NextMessage(), (Bytes{0xF0, 0x40, 0xF7}));
    EXPECT_EQ(host.Close(), Status::Ok); // closing a dead handle works
    // Only the blocker is still listed.
    EXPECT_EQ(driver.InputCount(), 1u);
}

TEST(SimulatedDriverDoneTest, WhatADeviceSendsWhileReceivingComesBeforeTheDone) {
    for (auto latency : {0ms, 5ms}) {
        SimulatedDriver driver(latency);
        // Declared before Present is called, because the receiver refers to this variable and
        // sends the echo through it.
        std::unique_ptr<VirtualDevice> device;
        device = driver.Present("Echo", [&device](Bytes message) { device->Send(std::move(message)); });
        MidiHost host(driver);
        ASSERT_EQ(host.Open("Echo"), Status::Ok);
        // Done and input share the driver's thread: a Done held for an echo queued behind it would wait in
        // vain.
        host.HoldDoneUntilReceived(1);
        EXPECT_EQ(host.Send(SysExMessage(9)), Status::Ok);
        EXPECT_FALSE(host.DoneHeldInVain()) << latency.count();
        // No time to wait is given: the echo must already be there when Send returns.
        EXPECT_EQ(host.NextMessage(0ms), SysExMessage(9));
    }
}

TEST_F(SimulatedDriverTest, AReceiverMayWithdrawItsOwnDeviceBeforeTheDone) {
    std::unique_ptr<VirtualDevice> unplugged;
    // The receiver destroys its own device in the middle of a delivery, so the done for that
    // message comes when the device is already gone.
    unplugged = driver.Present("Unplugged", [&unplugged](Bytes) { unplugged.reset(); });
    MidiHost host(driver);
    ASSERT_EQ(host.Open("Unplugged"), Status::Ok);
    EXPECT_EQ(host.Send(SysExMessage(9)), Status::Ok); // delivered, then gone
    EXPECT_EQ(host.Send(SysExMessage(9)), Status::DeviceGone);
    // What remains is the fixture's own device.
    EXPECT_EQ(driver.InputCount(), 1u);
    EXPECT_EQ(host.Close(), Status::Ok);
}

} // namespace
} // namespace Platform::Midi
