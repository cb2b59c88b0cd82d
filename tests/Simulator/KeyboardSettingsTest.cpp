/*
 * Checks the text form of a simulated keyboard's settings: a mode, an optional version after a
 * colon, then name=value items separated by commas. KeyboardSettings::Parse turns such a text into
 * settings, and its expect item names an image file of hexadecimal digits, the format that
 * ReadImageFile is tested for here. Bad input must throw std::invalid_argument with a message that
 * names the text or the file.
 */
#include "Simulator/KeyboardSettings.h"

#include "Simulator/ImageFile.h"
#include "tests/Support/TemporaryFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Simulator {
namespace {

using TestSupport::TemporaryFile;

// "manual" is no mode of its own: it gives Normal with manualRestart set. A missing version falls
// back to 1.0.0.5. A version part may go up to 127; the next test has 128 refused.
TEST(KeyboardSettingsTest, ReadsModeAndVersion) {
    struct Case {
        const char* text;
        KeyboardMode mode;
        bool manual;
        FirmwareVersion version;
    };
    for (auto [text, mode, manual, version] :
         {Case{"normal:1.0.0.5", KeyboardMode::Normal, false, {{1, 0, 0, 5}}},
          Case{"normal", KeyboardMode::Normal, false, {{1, 0, 0, 5}}},
          Case{"manual:2.3.4.127", KeyboardMode::Normal, true, {{2, 3, 4, 127}}},
          Case{"update", KeyboardMode::Update, false, {{1, 0, 0, 5}}},
          Case{"off", KeyboardMode::Off, false, {{1, 0, 0, 5}}}}) {
        auto settings = KeyboardSettings::Parse(text);
        EXPECT_EQ(settings.mode, mode) << text;
        EXPECT_EQ(settings.manualRestart, manual) << text;
        EXPECT_EQ(settings.version, version) << text;
    }
}

TEST(KeyboardSettingsTest, RefusesBadTextsNamingThem) {
    // Mode names are case-sensitive, on/off switches take 0 or 1, and a block number cannot be
    // negative, so the unset value -1 cannot be written out. identityDevice is read as
    // hexadecimal, which puts 80 one past the highest value, 7F. In the last text only the empty
    // item between the two commas is wrong.
    for (const char* text : {"",
                             "fast",
                             "normal:",
                             "normal:1.0.0",
                             "normal:1.0.0.5.1",
                             "normal:1.0.0.128",
                             "normal:1.0.0.x",
                             "normal:1..0.5",
                             "Normal:1.0.0.5",
                             "update,",
                             "update,noAckAfterBlock",
                             "update,noAckAfterBlock=",
                             "update,noAckAfterBlock=-1",
                             "update,noAckAfterBlock=1x",
                             "update,noAnnounceAck=2",
                             "update,quiet=5",
                             "update,ackCode=41",
                             "update,identityDevice=80",
                             "update,expect=/no/such/image.led",
                             "update:1.0.0.5,replyDelay=1,,quietTime=5"}) {
        try {
            KeyboardSettings::Parse(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& error) {
            // An empty text is found in any message, so for that row only the type of the
            // exception is tested.
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
        }
    }
}

TEST(KeyboardSettingsTest, TakesTheExpectedImageAndTheSwitchesByName) {
    // The 46 digits make 23 bytes: the length 00 14, twenty payload bytes 00 to 13 and a final 00.
    // Byte 12 is written `0a`, since an image file may use lower-case digits although a chunk sent
    // to the keyboard may not.
    TemporaryFile image("expected.led", "0014000102030405060708090a0B0C0D0E0F1011121300");
    auto settings = KeyboardSettings::Parse(
        "update:1.0.0.12,expect=" + image.Path() +
        ",noAckAfterBlock=1,earlyAckInBlock=2,abortAfterBlock=3,abortDuringBlock=4,vanishAfterBlock=5,"
        "vanishDuringBlock=6,noIdentityReply=1,shortIdentityReply=1,identityReplyCut=1,noEnteredReply=1,"
        "noAnnounceAck=1,malformedAck=1,longMessageBeforeReplies=1,identityReplyDelay=2500,ackCode=1A,"
        "replyDelay=3,restartDelay=4,quietTime=5,identityDevice=7F,normalPort=KD25 MIDI 1,"
        "updatePort=KDSeries Updater MIDI 1");
    EXPECT_EQ(settings.mode, KeyboardMode::Update);
    EXPECT_EQ(settings.version, (FirmwareVersion{{1, 0, 0, 12}}));
    ASSERT_EQ(settings.expectedImage.size(), 23u);
    EXPECT_EQ(settings.expectedImage[11], 0x09);
    EXPECT_EQ(settings.expectedImage[12], 0x0A);
    const KeyboardFaults& f = settings.faults;
    // The six block switches have six different values, so two names mixed up in the parser would
    // show.
    EXPECT_EQ((std::vector<int>{f.noAckAfterBlock, f.earlyAckInBlock, f.abortAfterBlock, f.abortDuringBlock,
                                f.vanishAfterBlock, f.vanishDuringBlock}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(f.noIdentityReply && f.shortIdentityReply && f.identityReplyCut && f.noEnteredReply &&
                f.noAnnounceAck && f.malformedAck && f.longMessageBeforeReplies);
    EXPECT_EQ(f.identityReplyDelay, std::chrono::milliseconds(2500));
    EXPECT_EQ(f.ackCode, 0x1A);
    EXPECT_EQ(settings.timings.replyDelay, std::chrono::milliseconds(3));
    EXPECT_EQ(settings.timings.restartDelay, std::chrono::milliseconds(4));
    EXPECT_EQ(settings.timings.quietTime, std::chrono::milliseconds(5));
    EXPECT_EQ(settings.identityDevice, 0x7F);
    EXPECT_EQ(settings.normalPort, "KD25 MIDI 1");
    EXPECT_EQ(settings.updatePort, "KDSeries Updater MIDI 1");
    // Switches can be set off again, and the defaults stay where nothing is named.
    settings = KeyboardSettings::Parse("manual,malformedAck=1,malformedAck=0");
    // Items apply from left to right, so the later one wins.
    EXPECT_FALSE(settings.faults.malformedAck);
    EXPECT_TRUE(settings.manualRestart);
    EXPECT_EQ(settings.faults.noAckAfterBlock, -1);
    EXPECT_EQ(settings.normalPort, "KD25");
}

TEST(KeyboardSettingsTest, RefusesImageFilesOutsideTheirFormat) {
    struct Case {
        const char* text;
        const char* why;
    };
    // The length is checked before the digits: "000141\n" has 7 characters and is refused as odd,
    // not for its newline. Offsets count characters from 0, so the space in "00 141" is at 2.
    for (auto [text, why] : {Case{"", "is empty"}, Case{"00014", "odd length"},
                             Case{"0G0141", "no hexadecimal digit at offset 1"},
                             Case{"000141\n", "odd length"}, Case{"00 141", "at offset 2"}}) {
        TemporaryFile image("bad.led", text);
        try {
            ReadImageFile(image.Path());
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(why), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(image.Path()), std::string::npos) << error.what();
        }
    }
}

TEST(KeyboardSettingsTest, WritesVersionsAsTheyAreRead) {
    EXPECT_EQ(FirmwareVersion::Parse("1.0.0.6").ToString(), "1.0.0.6");
}

} // namespace
} // namespace Simulator
