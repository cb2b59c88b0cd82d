#include "OVFramework/ControlBase/Look.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "tests/Support/Contrast.h"
#include "tests/Support/FirstSkinWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using TestSupport::FirstSkinWindow;

// The labels of the main control; each reads its texts from its own table.
const char16_t* const kLabels[] = {u"labelDeviceInformation",        u"labelFirmwareFileInformation",
                                   u"labelUpdateProcessInformation", u"labelDeviceCannotUpdateError",
                                   u"labelDeviceFirmwareVersion",    u"labelFileFirmwareVersion"};
const char16_t* const kButtons[] = {u"buttonUpdateFirmware", u"buttonScanForDevice",
                                    u"buttonManualDeviceReadyForUpdateButton", u"buttonReinitialize",
                                    u"buttonExit"};
const char16_t* const kBarLabels[] = {u"percentCompleteLabel", u"labelPercentComplete",
                                      u"timeRemainingLabel"};

std::string Name(const char16_t* name) {
    return WString(name).ToUTF8().GetBuffer();
}

// Every text the control may show: each string of its table, a version label's text with the widest version,
// the progress bar's longest figures.
std::vector<WString> TextsOf(LControl& control) {
    const std::string name = Name(control.GetName().GetBuffer());
    if (name == "percentCompleteLabel")
        return {u"100"};
    if (name == "timeRemainingLabel")
        return {u"23 Hours 59 Minutes 59 Seconds Remaining"};
    std::vector<WString> texts;
    Array<LStringTable::Entry> entries;
    control.GetStringTable()->GetAllStrings(entries);
    for (uint32_t index = 0; index < entries.GetCount(); ++index)
        texts.push_back(entries.GetItem(index)->second);
    if (name.find("Version") != std::string::npos) {
        std::u16string text = control.GetLocalizedString(u"LABEL").GetBuffer();
        text.replace(text.find(u"%s"), 2, u"255.255.255.255");
        texts = {WString(text.c_str())};
    }
    return texts;
}

class SkinTexts : public testing::Test {
protected:
    void SetUp() override {
        skin.Open();
        skin.ReadyToUpdate();
    }

    std::vector<LControl*> TextControls() {
        std::vector<LControl*> controls;
        for (const char16_t* name : kLabels)
            controls.push_back(&skin.Child(name));
        for (const char16_t* name : kButtons)
            controls.push_back(&skin.Child(name));
        for (const char16_t* name : kBarLabels)
            controls.push_back(&skin.Child(name));
        return controls;
    }

    FirstSkinWindow skin;
};

// Wrapped in Liberation Sans 8.25 (Arial's metrics), every line of every text lies inside its label's text
// box: none is cut at the bottom or the side.
TEST_F(SkinTexts, EveryTextFitsItsLabel) {
    int checked = 0;
    for (LControl* control : TextControls()) {
        const std::string name = Name(control->GetName().GetBuffer());
        for (const WString& text : TextsOf(*control)) {
            // Blanks draw nothing, and a label takes no room for them.
            if (text.Trim().IsEmpty())
                continue;
            control->SetText(text, true);
            for (uint32_t slot = 0; slot < control->GetLookCount(); ++slot) {
                const RCPtr<LLook>& look = control->GetLook(static_cast<int32_t>(slot));
                ASSERT_TRUE(look && look->GetLabel()) << name;
                LFontText& label = *look->GetLabel();
                const int32_t lines = label.Layout();
                for (int32_t line = 0; line < lines; ++line) {
                    const RectT<float> rect = label.GetLineRect(line);
                    EXPECT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= label.GetWidth() &&
                                rect.y + rect.height <= label.GetHeight())
                        << name << " line " << line << " of \"" << text.ToUTF8().GetBuffer()
                        << "\": " << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height
                        << " in " << label.GetWidth() << " x " << label.GetHeight();
                }
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 90);
}

using TestSupport::Contrast;

// The lowest contrast of the text colour with the painted pixels of the area (window coordinates).
double LowestContrast(const Platform::Graphics::Image& picture, const RectT<int32_t>& area, uint32_t text) {
    double lowest = 100;
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        for (int32_t x = area.x; x < area.x + area.width; ++x) {
            uint32_t pixel = 0;
            picture.GetPixel(x, y, pixel);
            lowest = std::min(lowest, Contrast(pixel, text));
        }
    }
    return lowest;
}

uint32_t TextColor(const LLook& look) {
    return look.GetDescriptor()->textForegroundPart->colorizer->color.ToARGB();
}

// Where the look's laid-out lines lie, in window coordinates.
RectT<int32_t> LinesArea(LControl& control, LLook& look) {
    LFontText& label = *look.GetLabel();
    const int32_t count = label.Layout();
    EXPECT_GT(count, 0);
    RectT<float> lines = label.GetLineRect(0);
    for (int32_t line = 1; line < count; ++line) {
        const RectT<float> next = label.GetLineRect(line);
        const float bottom = std::max(lines.y + lines.height, next.y + next.height);
        const float right = std::max(lines.x + lines.width, next.x + next.width);
        lines = {std::min(lines.x, next.x), std::min(lines.y, next.y), 0, 0};
        lines.width = right - lines.x;
        lines.height = bottom - lines.y;
    }
    const PointT<double> at = control.GetPositionInRoot();
    const PointT<int32_t> origin = look.GetLabelOrigin();
    return {static_cast<int32_t>(std::floor(at.x + origin.x + lines.x)),
            static_cast<int32_t>(std::floor(at.y + origin.y + lines.y)),
            static_cast<int32_t>(std::ceil(lines.width)) + 1,
            static_cast<int32_t>(std::ceil(lines.height)) + 1};
}

// Text reads well everywhere it may lie: at least 4.5:1 against what is painted under it, the labels over the
// background, the bar's labels over the empty track and over the full fill, the captions over every face of
// the buttons. Each area is painted without its text.
TEST_F(SkinTexts, TextContrastsWithWhatLiesUnderIt) {
    struct Sample {
        std::string what;
        double contrast;
    };
    std::vector<Sample> samples;
    auto measure = [&](LControl& control, int32_t slot, const std::string& what) {
        const RCPtr<LLook>& look = control.GetLook(slot);
        const std::vector<WString> texts = TextsOf(control);
        control.SetText(*std::max_element(
                            texts.begin(), texts.end(),
                            [](const WString& a, const WString& b) { return a.GetLength() < b.GetLength(); }),
                        true);
        const RectT<int32_t> area = LinesArea(control, *look);
        control.SetText(u"", true);
        skin.Paint();
        samples.push_back({what, LowestContrast(*skin.Picture(), area, TextColor(*look))});
    };
    // No other text lies in the areas.
    for (LControl* control : TextControls())
        control->SetText(u"", true);
    for (const char16_t* name : kLabels) {
        skin.Child(name).SetVisible(true);
        measure(skin.Child(name), 0, Name(name));
    }
    skin.Running();
    for (const char16_t* name : kBarLabels)
        skin.Child(name).SetText(u"", true);
    LControl& overlay = skin.Child(u"activeOverlay");
    for (const bool full : {false, true}) {
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        overlay.GetLayout()->GetAxisSpecs(0, position, size, docked);
        size.absolute = full ? 356 : 0;
        overlay.SetAxisLayoutRules(0, position, size, docked);
        for (const char16_t* name : kBarLabels) {
            skin.Child(name).SetVisible(true);
            measure(skin.Child(name), 0, Name(name) + (full ? " over the fill" : " over the track"));
        }
    }
    LControl& exit = skin.Child(u"buttonExit");
    exit.SetVisible(true);
    for (int32_t slot = 0; slot < static_cast<int32_t>(exit.GetLookCount()); ++slot) {
        exit.SelectLook(slot);
        measure(exit, slot, "button look " + std::to_string(slot));
    }
    ASSERT_EQ(samples.size(), 6u + 6u + 14u);
    for (const Sample& sample : samples)
        EXPECT_GE(sample.contrast, 4.5) << sample.what;
}

} // namespace
} // namespace OV
