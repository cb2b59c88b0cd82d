#include "Simulator/KeyboardSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Simulator {
namespace {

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
    for (const char* text : {"", "fast", "normal:", "normal:1.0.0", "normal:1.0.0.5.1", "normal:1.0.0.128",
                             "normal:1.0.0.x", "normal:1..0.5", "Normal:1.0.0.5"}) {
        try {
            KeyboardSettings::Parse(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(text), std::string::npos) << error.what();
        }
    }
}

TEST(KeyboardSettingsTest, WritesVersionsAsTheyAreRead) {
    EXPECT_EQ(FirmwareVersion::Parse("1.0.0.6").ToString(), "1.0.0.6");
}

} // namespace
} // namespace Simulator
