/*
 * Checks how text streamed into the narrow and wide debug output leaves the process on standard
 * error. A test starts a capture, writes, and then takes the pieces in the order they arrived, so
 * buffered text shows as a quiet capture and a flush as one piece. The fixture switches the UDP
 * target off before each test, because that target is process-wide state and would draw the text
 * away from standard error. The tests of exit and console run their writes in a child process and
 * compare what it left behind.
 */
#include "OVFramework/System/DebugOutput.h"

#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OV {
namespace {

class DebugOutputTest : public ::testing::Test {
protected:
    // Port -1 lies outside the UDP range, which keeps the text on standard error.
    void SetUp() override { DebugOutput::SetUdpTarget("", -1); }
};

TEST_F(DebugOutputTest, AFlushedLineReachesStandardErrorAsOnePiece) {
    StandardErrorCapture capture;
    DebugOutput::Narrow() << "Probe " << 42 << ':';
    // Nothing may leave before a flush, so the text of both statements later arrives joined as one
    // piece.
    EXPECT_TRUE(capture.IsQuiet());
    DebugOutput::Narrow() << " no device" << std::endl;
    EXPECT_EQ(capture.NextPiece(), "Probe 42: no device\n");
    EXPECT_TRUE(capture.IsQuiet());
}

TEST_F(DebugOutputTest, BulkWritesFlushEvery1023Characters) {
    StandardErrorCapture capture;
    DebugOutput::Narrow() << std::string(3000, 'n');
    // 3000 is 2 * 1023 + 954: two full pieces leave during the write itself, and the last 954
    // characters wait for the flush.
    EXPECT_EQ(capture.NextPiece(), std::string(1023, 'n'));
    EXPECT_EQ(capture.NextPiece(), std::string(1023, 'n'));
    EXPECT_TRUE(capture.IsQuiet());
    DebugOutput::Narrow() << std::flush;
    EXPECT_EQ(capture.NextPiece(), std::string(954, 'n'));

    // The limit counts characters, not bytes. U+00FC takes two bytes in UTF-8, so a full wide
    // piece arrives as 2046 bytes and the rest as 1908.
    std::string umlauts;
    for (int count = 0; count < 1023; ++count)
        umlauts += "\xC3\xBC";
    DebugOutput::Wide() << std::wstring(3000, L'\u00FC');
    EXPECT_EQ(capture.NextPiece(), umlauts);
    EXPECT_EQ(capture.NextPiece(), umlauts);
    DebugOutput::Wide() << std::flush;
    EXPECT_EQ(capture.NextPiece()->size(), 954u * 2);
}

TEST_F(DebugOutputTest, WideTextLeavesAsUTF8) {
    StandardErrorCapture capture;
    // The surrogate pair of U+1F3B9 must become one four-byte sequence, while each lone surrogate,
    // in a WString or as a single wchar_t, becomes the replacement character EF BF BD.
    DebugOutput::Wide() << L"Gr\u00FC\u00DFe \u20AC \U0001F600 " << WString(u"\U0001F3B9|\xD800|\xDC00")
                        << static_cast<wchar_t>(0xD800) << std::endl;
    EXPECT_EQ(capture.NextPiece(),
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xF0\x9F\x8E\xB9|\xEF\xBF\xBD|\xEF\xBF\xBD"
              "\xEF\xBF\xBD\n");
}

TEST_F(DebugOutputTest, LinesOfManyThreadsNeverMix) {
    constexpr int kThreads = 6;
    constexpr int kLines = 150;
    StandardErrorCapture capture;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
        writers.emplace_back([thread] {
            for (int line = 0; line < kLines; ++line) {
                // Odd threads write wide and even ones narrow, so the two streams also compete
                // with each other. The newline and the flush belong to the same statement as the
                // text, which makes one line one piece.
                if (thread % 2)
                    DebugOutput::Wide() << L"thread " << thread << L" line " << line << L'\n' << std::flush;
                else
                    DebugOutput::Narrow() << "thread " << thread << " line " << line << '\n' << std::flush;
            }
        });
    }
    std::set<std::string> expected;
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int line = 0; line < kLines; ++line)
            expected.insert("thread " + std::to_string(thread) + " line " + std::to_string(line) + "\n");
    }
    std::set<std::string> received;
    for (int piece = 0; piece < kThreads * kLines; ++piece) {
        const std::optional<std::string> text = capture.NextPiece();
        if (!text) {
            ADD_FAILURE() << "only " << piece << " lines arrived";
            break;
        }
        // The order between threads is open, so a piece is looked up in a set; a mixed line would
        // match no entry.
        EXPECT_TRUE(expected.count(*text)) << *text;
        received.insert(*text);
    }
    for (std::thread& writer : writers)
        writer.join();
    // A line that came twice would use up one of the 900 reads, and another line would then be
    // missing here.
    EXPECT_EQ(received, expected);
}

// The operand takes a lock that another thread holds while it writes a line: with the stream's lock held
// during the operand's evaluation the two would wait for each other for ever.
TEST_F(DebugOutputTest, AnOperandThatTakesALockDoesNotWaitForTheStream) {
    StandardErrorCapture capture;
    std::mutex other;
    std::promise<void> holding;
    std::promise<void> operandStarted;
    std::thread holder([&] {
        const std::lock_guard guard(other);
        holding.set_value();
        // Waiting for the operand to start places the write below in the time when the main thread
        // is in the middle of its own output statement.
        operandStarted.get_future().wait_for(std::chrono::seconds(10));
        DebugOutput::Narrow() << "holder" << std::endl;
    });
    // The holder must own the mutex before the operand runs. Otherwise the operand could take it
    // first and the two locks would never be contended.
    EXPECT_EQ(holding.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Waits at most until the lock could not be had, so that a deadlock fails the test instead of hanging it.
    const auto operand = [&] {
        operandStarted.set_value();
        std::unique_lock guard(other, std::defer_lock);
        TestSupport::WaitUntil([&] { return guard.try_lock(); }, std::chrono::seconds(5));
        return guard.owns_lock() ? "got the lock" : "stream locked while the operand ran";
    };
    DebugOutput::Narrow() << "operand " << operand() << std::endl;
    holder.join();
    // The mutex becomes free only after the holder's flush, so this line is out before the operand
    // returns. The text "operand " streamed earlier must not join it.
    EXPECT_EQ(capture.NextPiece(), "holder\n");
    EXPECT_EQ(capture.NextPiece(), "operand got the lock\n");
}

TEST_F(DebugOutputTest, TextStillBufferedAtExitIsFlushed) {
    // In this style the child runs the test binary anew instead of continuing from a bare fork, so
    // it starts with streams of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the static destructors and exit handlers, where the pending text must get
    // out, the narrow text before the wide. The last argument is a pattern searched for in the
    // child's standard error.
    EXPECT_EXIT(
        {
            DebugOutput::Narrow() << "narrow tail ";
            DebugOutput::Wide() << L"wide tail \u00FC";
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "narrow tail wide tail \xC3\xBC");
}

TEST_F(DebugOutputTest, TheConsoleWritesEveryCharacterAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _exit skips the flush at exit: only unbuffered text gets out.
    EXPECT_EXIT(
        {
            DebugOutput::OpenConsole();
            DebugOutput::Narrow() << "console " << 'n';
            DebugOutput::Wide() << L" w\u00FC" << L'!';
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "console n w\xC3\xBC!");
}

} // namespace
} // namespace OV
