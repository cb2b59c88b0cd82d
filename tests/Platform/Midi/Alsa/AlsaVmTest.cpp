// Runs inside the virtual machine: the ALSA driver talks through the kernel sequencer to a simulated KD25
// that is another sequencer client of this process.
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "Platform/Midi/Alsa/AlsaDevices.h"
#include "Simulator/SimulatedKeyboard.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/DeviceInbox.h"
#include "tests/Support/ImageTransfer.h"
#include "tests/Support/MidiHost.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

namespace Platform::Midi {
namespace {

using namespace std::chrono_literals;
using namespace KeyboardMessages;
using Simulator::KeyboardMode;
using Simulator::SimulatedKeyboard;
using TestSupport::Bytes;
using TestSupport::MidiHost;

// Waits until a device whose name contains `name` is listed, or is no longer listed.
bool WaitForDevice(Driver& driver, const std::string& name, bool listed) {
    // Devices come and go asynchronously, so the list is polled every millisecond for about ten
    // seconds. Comparing has_value() with `listed` lets one loop wait for either an arrival or a
    // departure.
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(1ms))
        if (TestSupport::FindDevice(driver, name, true).has_value() == listed)
            return true;
    return false;
}

// Each test gets a new host and a new driver. The null check sits in SetUp because a fatal failure
// there keeps the test body from running, so the tests may use `host` unchecked.
class AlsaVmTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host, nullptr)
            << "no ALSA sequencer: run this program in scripts/alsa-vm/run-in-alsa-vm.sh";
    }

    // This is also the sequencer client name under which the intruder test looks for the device's
    // port.
    const std::unique_ptr<DeviceHost> host = CreateAlsaDeviceHost("Simulated KD25");
    const std::unique_ptr<Driver> driver = CreateAlsaDriver();
};

TEST_F(AlsaVmTest, LongInputFillsBuffersByTheCompletionRule) {
    std::unique_ptr<VirtualDevice> device = host->Present("Test Device", {});
    MidiHost midi(*driver);
    ASSERT_EQ(midi.Open("Test Device"), Status::Ok);
    // 600 bytes fill two buffers of 256 and leave 88 for a third; exactly 256 bytes fill one
    // buffer, and no empty one may follow.
    for (auto [length, buffers] : {std::pair{600u, std::vector<std::uint32_t>{256, 256, 88}},
                                   std::pair{256u, std::vector<std::uint32_t>{256}}}) {
        Bytes message = TestSupport::SysExMessage(length);
        device->Send(message);
        EXPECT_EQ(midi.NextMessage(), message);
    }
    // The sizes add up over both messages: 256, 256 and 88 from the first, 256 from the second.
    EXPECT_EQ(midi.BufferSizes(), (std::vector<std::uint32_t>{256, 256, 88, 256}));
}

// Signals interrupt the reader's wait now and then: it goes on reading, and closing still ends it.
TEST_F(AlsaVmTest, InterruptedWaitsNeitherStopTheReaderNorHangClosing) {
    struct sigaction action {};
    // The handler does nothing but has to exist, since the default action of SIGUSR1 ends the
    // process.
    action.sa_handler = [](int) {
    };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: poll returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    std::atomic<bool> signalling{true};
    std::thread signaller([&] {
        // Every thread of the process, the driver's reader among them.
        while (signalling.load()) {
            // The entries are named after thread ids. The result of the call is ignored, because a
            // thread may end between being listed and being signalled.
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
                tgkill(getpid(), std::stoi(task.path().filename()), SIGUSR1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    {
        // This test has a driver of its own, so that it can destroy it while the signals are still
        // coming.
        std::unique_ptr<Driver> interrupted = CreateAlsaDriver();
        std::unique_ptr<VirtualDevice> device = host->Present("Test Device", {});
        MidiHost midi(*interrupted);
        ASSERT_EQ(midi.Open("Test Device"), Status::Ok);
        // The note number counts up, so a lost, repeated or reordered message would show as a
        // mismatch.
        for (int message = 0; message < 20; ++message) {
            const Bytes note{0x90, static_cast<std::uint8_t>(message), 0x40};
            device->Send(note);
            EXPECT_EQ(midi.NextMessage(), note);
        }
        midi.Close();
        // The driver is destroyed on another thread, so that a hang turns into a failure after ten
        // seconds.
        auto closed = std::async(std::launch::async, [&] { interrupted.reset(); });
        EXPECT_TRUE(TestSupport::WaitFor(closed, 10s)) << "closing the driver hangs";
        // The future of std::async waits for its task when it is destroyed, so leaving this block
        // with a stuck reset would hang the test program as well.
        if (closed.wait_for(0s) != std::future_status::ready)
            std::_Exit(1); // the driver's reader is stuck; nothing can clean up after it
    }
    // The signalling thread must have ended before the old action is restored; a late signal could
    // otherwise meet the default action and kill the process.
    signalling.store(false);
    signaller.join();
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(AlsaVmTest, ShortMessagesGoBothWays) {
    TestSupport::DeviceInbox inbox;
    std::unique_ptr<VirtualDevice> device = host->Present("Test Device", inbox.Receiver());
    MidiHost midi(*driver);
    ASSERT_EQ(midi.Open("Test Device"), Status::Ok);
    // Messages of three and two bytes: the two-byte one must come through without a padding byte.
    std::vector<Bytes> messages{{0x90, 0x3C, 0x64}, {0xC0, 0x05}, {0xE0, 0x00, 0x40}};
    for (auto& message : messages) {
        device->Send(message);
        EXPECT_EQ(midi.NextMessage(), message);
        EXPECT_EQ(midi.Send(message), Status::Ok);
    }
    EXPECT_EQ(inbox.WaitFor(messages.size()), messages);
    // Only received messages are stamped here, one stamp for each message the device sent.
    EXPECT_EQ(midi.TimeStamps().size(), messages.size());
}

TEST_F(AlsaVmTest, ALongMessageIsSentWholeOrRefused) {
    TestSupport::DeviceInbox inbox;
    std::unique_ptr<VirtualDevice> device = host->Present("Test Device", inbox.Receiver());
    MidiHost midi(*driver);
    ASSERT_EQ(midi.Open("Test Device"), Status::Ok);
    // The raw output is used so that the test can see the status of LongMessage itself and do the
    // steps around it one by one.
    Output& output = *midi.GetOutput();
    struct Case {
        Bytes message;
        Status status;
    };
    // The note without its velocity and the bytes without a leading status byte are refused. The
    // nine bytes of the last case are split into 90 3C 64, 80 3C 00 and F0 01 F7.
    for (auto& [message, status] :
         {Case{{0x90, 0x3C, 0x64}, Status::Ok}, // a short message in a long one
          Case{{0x90, 0x3C}, Status::SendFailed}, Case{{0x3C, 0x64}, Status::SendFailed},
          Case{{0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00, 0xF0, 0x01, 0xF7}, Status::Ok}}) {
        // Elements of the braced list are const while a header needs writable memory, hence the
        // copy. It outlives the header, which only points into it.
        Bytes sent = message;
        Header header{sent.data(), static_cast<std::uint32_t>(sent.size())};
        ASSERT_EQ(output.Prepare(header), Status::Ok);
        EXPECT_EQ(output.LongMessage(header), status);
        // Reset hands the header back, so that Unprepare succeeds and `sent` may go out of scope
        // at the end of the round.
        output.Reset(); // the done message is not waited for here
        EXPECT_EQ(output.Unprepare(header), Status::Ok);
    }
    // One message comes from the first case and three from the last. Anything delivered from a
    // refused buffer would shift this list.
    EXPECT_EQ(
        inbox.WaitFor(4),
        (std::vector<Bytes>{{0x90, 0x3C, 0x64}, {0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}, {0xF0, 0x01, 0xF7}}));
}

// Another local sequencer client, which addresses ports directly instead of connecting to them.
class Intruder {
public:
    Intruder() {
        if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_OUTPUT, 0) == 0)
            m_port = snd_seq_create_simple_port(m_seq, "Intruder", SND_SEQ_PORT_CAP_READ,
                                                SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    }
    ~Intruder() {
        if (m_seq)
            snd_seq_close(m_seq);
    }
    // The object owns its sequencer handle, so a copy would close it twice.
    Intruder(const Intruder&) = delete;
    Intruder& operator=(const Intruder&) = delete;

    // The first port named `port` of a client named `client`.
    std::optional<snd_seq_addr_t> Find(const std::string& client, const std::string& port) {
        snd_seq_client_info_t* clientInfo = nullptr;
        snd_seq_port_info_t* portInfo = nullptr;
        // Both info blocks live on this function's stack and vanish on return, so the address is
        // returned as a copy.
        snd_seq_client_info_alloca(&clientInfo);
        snd_seq_port_info_alloca(&portInfo);
        // The query looks for the next client after the given number, so -1 starts with the first
        // one.
        snd_seq_client_info_set_client(clientInfo, -1);
        while (snd_seq_query_next_client(m_seq, clientInfo) == 0) {
            if (client != snd_seq_client_info_get_name(clientInfo))
                continue;
            snd_seq_port_info_set_client(portInfo, snd_seq_client_info_get_client(clientInfo));
            // Ports are numbered per client, so the search starts over at -1 for each client that
            // matches.
            snd_seq_port_info_set_port(portInfo, -1);
            while (snd_seq_query_next_port(m_seq, portInfo) == 0)
                if (port == snd_seq_port_info_get_name(portInfo))
                    return *snd_seq_port_info_get_addr(portInfo);
        }
        return std::nullopt;
    }

    // The event is taken by value, so the addressing filled in here does not reach the caller's
    // copy.
    bool Send(snd_seq_addr_t destination, snd_seq_event_t event) {
        snd_seq_ev_set_source(&event, m_port);
        snd_seq_ev_set_dest(&event, destination.client, destination.port);
        // Direct delivery goes around the sequencer's queues, and the direct output call below
        // sends without buffering, so the event is on its way when this returns.
        snd_seq_ev_set_direct(&event);
        return snd_seq_event_output_direct(m_seq, &event) >= 0;
    }

private:
    snd_seq_t* m_seq = nullptr;
    int m_port = -1;
};

// Neither notes nor news of a vanished device reach an input from any client but the connected device.
TEST_F(AlsaVmTest, AnInputTakesEventsOnlyFromItsDevice) {
    std::unique_ptr<VirtualDevice> device = host->Present("Test Device", {});
    MidiHost midi(*driver);
    ASSERT_EQ(midi.Open("Test Device"), Status::Ok);
    Intruder intruder;
    // The driver's input port is found by name and then addressed directly, without any
    // subscription.
    const std::optional<snd_seq_addr_t> input = intruder.Find("Flashwell", "Flashwell input");
    const std::optional<snd_seq_addr_t> source = intruder.Find("Simulated KD25", "Test Device");
    ASSERT_TRUE(input && source);

    snd_seq_event_t note{};
    // Note and velocity differ from those of the real note below, so a leaked event could not be
    // mistaken for it.
    snd_seq_ev_set_noteon(&note, 0, 0x01, 0x7F);
    snd_seq_event_t portExit{};
    // A forged announcement that names the port of the real device. If the driver believed it,
    // later sends would fail.
    portExit.type = SND_SEQ_EVENT_PORT_EXIT;
    portExit.data.addr = *source;
    ASSERT_TRUE(intruder.Send(*input, note));
    ASSERT_TRUE(intruder.Send(*input, portExit));

    const Bytes real{0x90, 0x3C, 0x64};
    device->Send(real);
    // Both forged events were sent before the real note, so one that got through as a message
    // would be returned here first.
    EXPECT_EQ(midi.NextMessage(), real);
    EXPECT_EQ(midi.Send(real), Status::Ok); // the device is not taken for gone
}

TEST_F(AlsaVmTest, ADeviceThatVanishesWhileOpenFailsSends) {
    auto device = host->Present("Test Device", {});
    MidiHost midi(*driver);
    ASSERT_EQ(midi.Open("Test Device"), Status::Ok);
    device.reset();
    ASSERT_TRUE(WaitForDevice(*driver, "Test Device", false));
    // Until the reader thread has seen the port leave, a send fails in the sequencer itself; after that
    // the handle knows its device is gone.
    Status status = Status::Ok;
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         status != Status::DeviceGone && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(1ms)) {
        status = midi.Send(kIdentityRequest);
        // This does not end the loop: sends are repeated until the reader thread has noticed, and
        // any status besides these three is recorded as a failure.
        EXPECT_TRUE(status == Status::Ok || status == Status::SendFailed || status == Status::DeviceGone);
    }
    EXPECT_EQ(status, Status::DeviceGone);
    EXPECT_EQ(midi.Close(), Status::Ok);
}

TEST_F(AlsaVmTest, UpdatesTheSimulatedKeyboardOverTheKernelSequencer) {
    Simulator::KeyboardSettings settings;
    settings.timings.restartDelay = 20ms;
    // This matches the four entries given to MakeImage below.
    settings.expectedBlocks = 4;
    // The sequencer's reader may hand two chunks over back to back that left 2 ms apart.
    settings.checkChunkGaps = false;
    SimulatedKeyboard keyboard(*host, settings);

    MidiHost normal(*driver);
    ASSERT_EQ(normal.Open(kNormalModePort), Status::Ok);
    ASSERT_EQ(normal.Send(kIdentityRequest), Status::Ok);
    auto identity = normal.NextMessage();
    ASSERT_TRUE(identity);
    // The length is checked before the slice below, which reads the bytes at offsets 11 to 14.
    ASSERT_EQ(identity->size(), kIdentityReplyLength);
    EXPECT_EQ((Bytes(identity->begin() + 11, identity->begin() + 15)), (Bytes{1, 0, 0, 5}));

    ASSERT_EQ(normal.Send(kEnterUpdateMode), Status::Ok);
    EXPECT_EQ(normal.NextMessage(), (Bytes{0xF0, kEnteredUpdateMode, 0xF7}));
    // The two ports belong to two modes, so both the departure of one and the arrival of the other
    // are awaited before the next open.
    normal.Close();
    ASSERT_TRUE(WaitForDevice(*driver, kNormalModePort, false));
    ASSERT_TRUE(WaitForDevice(*driver, kUpdateModePort, true));

    MidiHost updater(*driver);
    ASSERT_EQ(updater.Open(kUpdateModePort), Status::Ok);
    Bytes image = TestSupport::MakeImage({20, 21, 300, 5});
    EXPECT_EQ(TestSupport::SendImage(updater, image), "");
    // The keyboard goes back to normal mode after its restart delay; its image and violations are
    // read only after that.
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, 10s));
    EXPECT_EQ(keyboard.Image(), image);
    EXPECT_EQ(keyboard.Violations(), std::vector<std::string>{});
    updater.Close();

    ASSERT_TRUE(WaitForDevice(*driver, kNormalModePort, true));
    // The port has vanished and come back since `normal` was opened, so a new host is needed.
    MidiHost again(*driver);
    ASSERT_EQ(again.Open(kNormalModePort), Status::Ok);
    ASSERT_EQ(again.Send(kIdentityRequest), Status::Ok);
    identity = again.NextMessage();
    ASSERT_TRUE(identity);
    // The last of the four bytes was 5 before the update and is 6 after it.
    EXPECT_EQ((Bytes(identity->begin() + 11, identity->begin() + 15)), (Bytes{1, 0, 0, 6}));
}

} // namespace
} // namespace Platform::Midi
